// Renaming of user files, where "@name" means name inside the home folder. Unlike
// POSIX rename, an existing target is never replaced: callers rotate files and rely
// on a taken name refusing the move.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "data/data_dirs.h"
#include "data/vfile.h"

enum { rename_path_max = 511 };

// The path a name stands for, newly allocated, or null when it is refused.
static char *rename_path(const char *name) {
  char *path;
  if (name[0] == '@') {
    if (!vfile_data_name_allowed(name + 1)) return nullptr;
    path = path_join(data_dir(0), name + 1);
  } else {
    path = strdup(name);
  }
  if (path && strlen(path) > rename_path_max) {
    free(path);
    return nullptr;
  }
  return path;
}

// Where the file system cannot rename without replacing, a hard link claims the
// new name only when it is free.
static int rename_no_replace(const char *from, const char *to) {
  if (renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0) return 1;
  if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) return 0;
  if (link(from, to) != 0) return 0;
  if (unlink(from) == 0) return 1;
  unlink(to);
  return 0;
}

int home_rename(const char *old_name, const char *new_name) {
  char *from = rename_path(old_name), *to = rename_path(new_name);
  int renamed = from && to && rename_no_replace(from, to);
  free(from);
  free(to);
  return renamed;
}
