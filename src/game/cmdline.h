// The command line: options that override settings for one run and select the
// special modes, and the one file argument, the demo to play.
#pragma once

#include <cstdint>

#include "game/game_options.h"

struct cmdline_cursor {
  int32_t left;           // arguments not yet consumed
  char **next;            // the next argument
  int32_t options_ended;  // 1 once "--" was seen: every argument is a file argument
};

// What main does after parsing.
enum cmdline_outcome {
  cmdline_ok = 0,        // go on starting up
  cmdline_failed = 1,    // the message is on standard error; exit with 1
  cmdline_exit_now = 2,  // "--open-home": exit with 0 before any window opens
};

// Tests the next argument against one option. With value null it is a flag option;
// otherwise *value gets the option's value, or null when the option was the last
// argument. 1 when the argument matched and was consumed.
int cmdline_match_option(cmdline_cursor *cursor, const char *name, const char **value);

// Parses argv (the program name first, skipped) into the globals and options.
// "--open-home" gives cmdline_exit_now without opening anything.
int cmdline_parse(int argc, char **argv, game_options *options);
// cmdline_parse, then for cmdline_exit_now the home folder is created and opened in
// the file browser.
int cmdline_read(int argc, char **argv, game_options *options);
