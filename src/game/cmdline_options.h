// The option table the parsing loop walks, in the order the options are tested.
#pragma once

#include <cstdint>

#include "game/game_options.h"

enum cmdline_option_kind {
  cmdline_flag,   // the name alone
  cmdline_value,  // the name and a value, as two arguments or as name=value
};

// What applying an option's value came to.
enum cmdline_apply_result {
  cmdline_applied,    // the effect is done; the loop goes on
  cmdline_bad_arg,    // "Bad arg for <name>\n" and exit with 1
  cmdline_open_home,  // stop parsing and exit with 0
};

struct cmdline_option {
  const char *name;  // the argument as typed, "--" included
  int32_t kind;      // cmdline_option_kind
  // value is null for a flag, and for a value option given last without its value.
  int (*apply)(const char *value, game_options *options);  // a cmdline_apply_result
};

extern const cmdline_option cmdline_options[];
extern const int32_t cmdline_option_count;
