// The "cursor" device: the mouse pointer in pixels of the window's drawable area,
// also while it lies outside the window.
#include <cstdlib>

#include "platform/sdl_input.h"

static int cursor_succeed(vemo_device *device) { return 1; }
static void cursor_nothing(vemo_device *device) {}
static void cursor_destroy(vemo_device *device) { free(device); }

static int32_t cursor_read_axis(vemo_device *device, int32_t axis) {
  int x, y;
  SDL_GetGlobalMouseState(&x, &y);
  vemo_window *window = device->window;
  vemo_mutex_lock(window->window_mutex);
  int32_t value = axis == 0 ? x - window->screen_x : y - window->screen_y;
  vemo_mutex_unlock(window->window_mutex);
  return value;
}

vemo_device *sdl_cursor_device_create(vemo_window *window) {
  vemo_device *device = (vemo_device *)malloc(sizeof *device);
  if (!device) return nullptr;
  *device = {nullptr, window, "cursor", vemo_device_code(window, "cursor"), 0, 0, 0, 2,
             cursor_succeed, cursor_succeed, cursor_nothing, cursor_read_axis,
             cursor_nothing, cursor_destroy};
  return device;
}
