// The command-line cursor, option matching and the parsing loop over the option
// table; the options' effects are in cmdline_options.cpp.
#include "game/cmdline.h"

#include <cstdio>
#include <cstring>

#include "data/data_dirs.h"
#include "game/cmdline_options.h"
#include "sim/demo.h"

static void cmdline_consume(cmdline_cursor *cursor) {
  cursor->left--;
  cursor->next++;
}

int cmdline_match_option(cmdline_cursor *cursor, const char *name, const char **value) {
  if (cursor->left <= 0 || cursor->options_ended) return 0;
  const char *argument = cursor->next[0];
  if (!value) {
    if (strcmp(argument, name) != 0) return 0;
    cmdline_consume(cursor);
    return 1;
  }
  if (strcmp(argument, "--") == 0) {
    cursor->options_ended = 1;
    cmdline_consume(cursor);
    return 0;
  }
  if (strcmp(argument, name) == 0) {
    cmdline_consume(cursor);
    *value = nullptr;
    if (cursor->left > 0) {
      *value = cursor->next[0];
      cmdline_consume(cursor);
    }
    return 1;
  }
  size_t length = strlen(name);
  if (strncmp(argument, name, length) == 0 && argument[length] == '=') {
    *value = argument + length + 1;
    cmdline_consume(cursor);
    return 1;
  }
  return 0;
}

// The first option of the table that matches the next argument, applied; -1 when
// none matched (the argument, if any is left, is then a file argument).
static int cmdline_apply_next(cmdline_cursor *cursor, game_options *options) {
  for (int32_t i = 0; i < cmdline_option_count; i++) {
    const cmdline_option *option = &cmdline_options[i];
    const char *value = nullptr;
    if (!cmdline_match_option(cursor, option->name,
                              option->kind == cmdline_value ? &value : nullptr))
      continue;
    int result = option->apply(value, options);
    if (result == cmdline_bad_arg) fprintf(stderr, "Bad arg for %s\n", option->name);
    return result;
  }
  return -1;
}

int cmdline_parse(int argc, char **argv, game_options *options) {
  if (argc < 1) return cmdline_ok;
  cmdline_cursor cursor = {argc - 1, argv + 1, 0};
  int have_file = 0;
  while (cursor.left > 0) {
    int result = cmdline_apply_next(&cursor, options);
    if (result == cmdline_bad_arg) return cmdline_failed;
    if (result == cmdline_open_home) return cmdline_exit_now;
    if (result == cmdline_applied) continue;
    // A trailing "--" was consumed by the matching and leaves nothing.
    if (cursor.left <= 0) break;
    const char *argument = cursor.next[0];
    if (argument[0] == '-' && !cursor.options_ended) {
      fprintf(stderr, "bad option '%s'\n", argument);
      return cmdline_failed;
    }
    if (have_file) {
      fprintf(stderr, "Too many files!\n");
      return cmdline_failed;
    }
    have_file = 1;
    demo_play_path = argument;
    cmdline_consume(&cursor);
  }
  return cmdline_ok;
}

int cmdline_read(int argc, char **argv, game_options *options) {
  int outcome = cmdline_parse(argc, argv, options);
  if (outcome == cmdline_exit_now) home_dir_open_in_shell();
  return outcome;
}
