// The console ring: every player message goes to the log, into the ring of the
// last 1000 lines and onto the screen for 2 seconds.
#include "data/console.h"

#include <cstring>

#include "platform/vemo.h"

console_ring console_lines;
double game_clock;

void console_print(const char *message) {
  size_t length = strlen(message);
  vemo_log(length && message[length - 1] == '\n' ? "%s" : "%s\n", message);
  char *line = console_lines.lines[console_lines.write_index];
  memset(line, 0, console_line_size);
  memcpy(line, message, length < console_line_size - 1 ? length : console_line_size - 1);
  console_lines.write_index = (console_lines.write_index + 1) % console_line_count;
  if (console_lines.overlay_count < console_overlay_max) console_lines.overlay_count++;
  console_lines.overlay_expiry = game_clock + 2.0;
}
