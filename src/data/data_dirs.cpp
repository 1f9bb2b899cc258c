// The data folders: folder 0 is the home folder (where user files and "@" writes
// land), folder 1 the game data named by QZ_HOME or the program's own folder.
#include <limits.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "data/data_dirs.h"
#include "data/util.h"

extern char **environ;

static int dirs_built;
static char *dirs[3];  // null-terminated

char *path_join(const char *first, const char *second) {
  if (!first || !second) return nullptr;
  size_t a = strlen(first), b = strlen(second);
  char *out = (char *)malloc(a + b + 1);
  if (!out) return nullptr;
  size_t n = 0;
  for (const char *part : {first, second})
    for (const char *p = part; *p; p++) {
      char c = *p == '\\' ? '/' : *p;
      if (c == '/' && n > 0 && out[n - 1] == '/') continue;
      out[n++] = c;
    }
  out[n] = '\0';
  return out;
}

// The user's data folder plus "Tarvex/", or "" when it cannot be determined.
static std::string home_folder(void) {
  const char *xdg = getenv("XDG_DATA_HOME");
  if (xdg && xdg[0] == '/') return std::string(xdg) + "/Tarvex/";
  const char *home = getenv("HOME");
  if (home && home[0] == '/') return std::string(home) + "/.local/share/Tarvex/";
  return "";
}

// QZ_HOME, else the folder holding the program file.
static std::string game_data_folder(void) {
  const char *qz = getenv("QZ_HOME");
  if (qz) return std::string(qz) + "/";
  char exe[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
  if (n <= 0 || n >= (ssize_t)sizeof exe - 1) return "";
  exe[n] = '\0';
  char *slash = strrchr(exe, '/');
  if (!slash) return "";
  slash[1] = '\0';
  return exe;
}

static void dirs_build(void) {
  int count = 0;
  for (const std::string &folder : {home_folder(), game_data_folder()}) {
    if (folder.empty()) continue;
    char *joined = path_join(folder.c_str(), "/");
    if (joined) dirs[count++] = joined;
  }
  dirs[count] = nullptr;
  dirs_built = 1;
}

const char *data_dir(int i) {
  if (!dirs_built) dirs_build();
  if (i < 0 || i > 1) return nullptr;
  for (int k = 0; k < i; k++)
    if (!dirs[k]) return nullptr;
  return dirs[i];
}

int path_make_folders(const char *path) {
  size_t length = strlen(path);
  if (length >= 1024) return 0;
  char folder[1024];
  for (size_t i = 1; i <= length; i++) {
    if (path[i] != '/' || path[i - 1] == '/') continue;
    memcpy(folder, path, i);
    folder[i] = '\0';
    if (mkdir(folder, 0755) != 0 && errno != EEXIST) return 0;
  }
  return 1;
}

void home_dir_open_in_shell(void) {
  const char *home = data_dir(0);
  if (!home || !path_make_folders(home)) return;
  std::string folder = home;
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  // An argument vector, never a shell line: the path may hold any character.
  char program[] = "xdg-open";
  char *argv[] = {program, folder.data(), nullptr};
  pid_t pid;
  if (posix_spawnp(&pid, program, nullptr, nullptr, argv, environ) == 0) waitpid(pid, nullptr, 0);
}
