// The log file: chosen by the first line logged in the process, every line stamped
// with the millisecond clock and flushed at once so nothing is lost at exit.
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/vemo.h"

static int log_started;       // 0 until the first vemo_log call
static FILE *log_file;        // the open log, or null when none was named or it failed
static const char *last_error = "Unknown";

static const char naming_prefix[] = "VEMO_LOGFILE=";

static void log_open(const char *path) {
  const char *mode = "w";
  if (path[0] == '>' && path[1] == '>') {
    path += 2;
    mode = "a";
  } else if (path[0] == '>') {
    path += 1;
  }
  log_file = fopen(path, mode);
  log_started = 1;
  vemo_log("Logfile \"%s\" opened\n", path);
  vemo_log("%s\n", VEMO_BANNER);
}

void vemo_log_stamp(char *out, size_t size, int32_t s, int32_t us) {
  snprintf(out, size, "[%d:%02d:%02d.%02d] ", s / 3600, (s / 60) % 60, s % 60, us / 10000);
}

static void log_write_line(const char *format, va_list args) {
  int32_t s = 0, us = 0;
  vemo_time(&s, &us);
  char stamp[48];
  vemo_log_stamp(stamp, sizeof stamp, s, us);
  fputs(stamp, log_file);
  vfprintf(log_file, format, args);
  fflush(log_file);
}

void vemo_log(const char *format, ...) {
  if (!log_started) {
    const char *env = getenv("VEMO_LOGFILE");
    int naming = strncmp(format, naming_prefix, sizeof naming_prefix - 1) == 0;
    const char *path = env;
    if (!path && naming) path = format + sizeof naming_prefix - 1;
    if (path) {
      log_open(path);
    } else {
      log_started = 1;
    }
    if (naming) return;
  }
  if (!log_file) return;
  va_list args;
  va_start(args, format);
  log_write_line(format, args);
  va_end(args);
}

void vemo_error(const char *text) {
  vemo_log("Error: %s\n", text);
  last_error = text;
}

const char *vemo_last_error(void) { return last_error; }
