// The start-up data check: makes the home folder, points the log at its
// "lastlog.txt", and finds a data folder whose "zzzz.vrk" is this build's game data.
#include <cstdio>
#include <cstdlib>

#include "data/data_dirs.h"
#include "data/rmd160.h"
#include "platform/vemo.h"

enum {
  check_length = 1048576,  // bytes of "zzzz.vrk" that identify the game data
  check_read = 256,        // bytes per read
};

// The first check_length bytes of the file (all of it when shorter) match the digest.
static int archive_matches(const char *path, const char *expected_hex) {
  FILE *file = fopen(path, "rb");
  if (!file) return 0;
  rmd160_ctx ctx;
  rmd160_init(&ctx);
  unsigned char chunk[check_read];
  size_t total = 0, n;
  while (total < check_length && (n = fread(chunk, 1, sizeof chunk, file)) > 0) {
    rmd160_update(&ctx, chunk, n);
    total += n;
  }
  fclose(file);
  rmd160_final(&ctx);
  return digest_equals_hex(expected_hex, ctx.digest);
}

int startup_check_data_against(const char *expected_hex) {
  for (int i = 0; const char *folder = data_dir(i); i++) {
    char *path = path_join(folder, "zzzz.vrk");
    int matches = path && archive_matches(path, expected_hex);
    free(path);
    if (matches) return 1;
  }
  return 0;
}

int startup_check_data(void) {
  if (const char *home = data_dir(0)) {
    path_make_folders(home);
    char naming[1024];
    snprintf(naming, sizeof naming, "VEMO_LOGFILE=%slastlog.txt", home);
    // As the run's first log line the naming line is taken literally, not as a format.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-security"
    vemo_log(naming);
#pragma GCC diagnostic pop
  }
  return startup_check_data_against(startup_data_digest);
}
