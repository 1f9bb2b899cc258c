// The console message ring and its on-screen overlay of the newest lines.
#pragma once

#include <cstdint>

enum { console_line_count = 1000, console_line_size = 128, console_overlay_max = 5 };

struct console_ring {
  char lines[console_line_count][console_line_size];  // each at most 127 characters and a NUL
  int write_index;                                     // next line to fill, 0..999
  int overlay_count;                                   // newest lines shown on screen, 0..5
  double overlay_expiry;                               // game_clock seconds until which they show
};

extern console_ring console_lines;
// Game-time clock in seconds, advanced once per frame by the frame loop.
extern double game_clock;
// Diagnostic verbosity: 0, 1 ("--debug"), 2 ("--super-debug").
extern int32_t log_verbose;

void console_print(const char *message);
