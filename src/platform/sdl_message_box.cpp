// The fatal-error dialog: SDL's simple message box, or standard error when no
// display can show one.
#include <SDL.h>

#include <cstdarg>
#include <cstdio>

#include "platform/vemo.h"

void vemo_message_box(const char *title, const char *format, ...) {
  char text[1024];
  va_list args;
  va_start(args, format);
  vsnprintf(text, sizeof text, format, args);
  va_end(args);
  if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title, text, nullptr) != 0)
    fprintf(stderr, "%s: %s\n", title, text);
}
