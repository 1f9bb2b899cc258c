// Display modes as SDL reports them for the first display; the desktop mode stands
// for the mode the system was set to before the game changed anything.
#include <SDL.h>

#include <cstdlib>

#include "platform/sdl_window.h"

static vemo_display_mode_found mode_found(const SDL_DisplayMode &mode) {
  int32_t bits = (int32_t)SDL_BITSPERPIXEL(mode.format);
  // Padded 24-bit pixels are what other systems call 32-bit modes.
  if (bits == 24 && SDL_BYTESPERPIXEL(mode.format) == 4) bits = 32;
  return {mode.w, mode.h, bits, mode.refresh_rate};
}

const vemo_display_mode *vemo_display_modes(void) {
  static vemo_display_mode *list;
  if (list) return list;
  // Listing needs video; a window's own thread starts video again when it opens.
  int started = !SDL_WasInit(SDL_INIT_VIDEO) && SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
  int video = SDL_WasInit(SDL_INIT_VIDEO) != 0;
  int count = video ? SDL_GetNumDisplayModes(0) : 0;
  if (count < 0) count = 0;
  vemo_display_mode *rows = (vemo_display_mode *)malloc(((size_t)count + 2) * sizeof *rows);
  vemo_display_mode_found *found = (vemo_display_mode_found *)malloc(((size_t)count + 1) * sizeof *found);
  if (rows && found) {
    SDL_DisplayMode mode;
    vemo_display_mode_found registry = {};
    int have_registry = video && SDL_GetDesktopDisplayMode(0, &mode) == 0;
    if (have_registry) registry = mode_found(mode);
    int32_t n = 0;
    for (int i = 0; i < count; i++)
      if (SDL_GetDisplayMode(0, i, &mode) == 0) found[n++] = mode_found(mode);
    vemo_display_modes_fill(rows, have_registry ? &registry : nullptr, found, n);
    list = rows;
  } else {
    free(rows);
  }
  free(found);
  if (started) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  return list;
}

void sdl_desktop_size(int32_t *width, int32_t *height) {
  SDL_DisplayMode mode;
  if (SDL_WasInit(SDL_INIT_VIDEO) && SDL_GetDesktopDisplayMode(0, &mode) == 0) {
    *width = mode.w;
    *height = mode.h;
  } else {
    *width = 640;
    *height = 480;
  }
}
