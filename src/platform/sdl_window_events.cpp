// The window's events on the thread that owns it: size, visibility and position kept
// under the window mutex, input handed to the translation, and the layer's own
// requests (close, go fullscreen, go windowed). A mode switch first sets the busy
// flag under the window mutex, so it waits for the frame being drawn to end and no
// frame begins until the switch is over.
#include <sched.h>

#include <cstdint>

#include "platform/sdl_input.h"
#include "platform/sdl_window.h"

uint32_t sdl_window_request_event;

int sdl_window_request(vemo_window *window, int32_t request, int32_t width, int32_t height) {
  SDL_Event event = {};
  event.type = sdl_window_request_event;
  event.user.windowID = window->sdl_window_id;
  event.user.code = request;
  event.user.data1 = window;
  event.user.data2 = (void *)(intptr_t)(((uint32_t)width & 0xFFFF) << 16 | ((uint32_t)height & 0xFFFF));
  return SDL_PushEvent(&event) == 1;
}

int vemo_window_set_mode(vemo_window *window, int32_t width, int32_t height, int32_t flags) {
  sdl_window_request(window, flags & VEMO_OPEN_FULLSCREEN ? SDL_WINDOW_REQUEST_FULLSCREEN : SDL_WINDOW_REQUEST_WINDOWED,
                     width, height);
  return 1;
}

void sdl_window_note_state(vemo_window *window) {
  int width, height, x, y;
  if (window->gl_wanted)
    SDL_GL_GetDrawableSize(window->native, &width, &height);
  else
    SDL_GetWindowSize(window->native, &width, &height);
  SDL_GetWindowPosition(window->native, &x, &y);
  uint32_t state = SDL_GetWindowFlags(window->native);
  vemo_mutex_lock(window->window_mutex);
  window->client_width = width;
  window->client_height = height;
  window->drawable = (state & (SDL_WINDOW_HIDDEN | SDL_WINDOW_MINIMIZED)) == 0;
  window->screen_x = x;
  window->screen_y = y;
  vemo_mutex_unlock(window->window_mutex);
}

static void busy_set(vemo_window *window, int32_t busy) {
  vemo_mutex_lock(window->window_mutex);
  window->busy = busy;
  vemo_mutex_unlock(window->window_mutex);
}

static void flag_set(vemo_window *window, int32_t flag, int on) {
  if (on)
    __atomic_or_fetch(&window->flags, flag, __ATOMIC_RELAXED);
  else
    __atomic_and_fetch(&window->flags, ~flag, __ATOMIC_RELAXED);
}

// The display mode is switched with only its size given; the depth stays. A failed
// switch is not reported: the window still goes fullscreen at the chosen size.
void sdl_window_fullscreen_enter(vemo_window *window, int32_t width, int32_t height) {
  flag_set(window, VEMO_WINDOW_FULLSCREEN_NOW, 0);
  int32_t desktop_width, desktop_height;
  sdl_desktop_size(&desktop_width, &desktop_height);
  if (width && height)
    vemo_display_mode_choose(vemo_display_modes(), width, height, desktop_width, desktop_height,
                             &window->fullscreen_width, &window->fullscreen_height);
  else
    window->fullscreen_width = desktop_width, window->fullscreen_height = desktop_height;
  SDL_DisplayMode mode = {0, window->fullscreen_width, window->fullscreen_height, 0, nullptr};
  SDL_SetWindowDisplayMode(window->native, &mode);
  SDL_SetWindowFullscreen(window->native, SDL_WINDOW_FULLSCREEN);
  flag_set(window, VEMO_WINDOW_FULLSCREEN_NOW, 1);
}

static void windowed_enter(vemo_window *window, int32_t width, int32_t height) {
  flag_set(window, VEMO_WINDOW_FULLSCREEN_NOW, 0);
  if (!(window->flags & VEMO_WINDOW_MAY_FULLSCREEN)) return;
  if (width == 0 || height == 0) sdl_desktop_size(&width, &height);
  SDL_SetWindowFullscreen(window->native, 0);
  SDL_SetWindowResizable(window->native, SDL_TRUE);
  SDL_SetWindowSize(window->native, width, height);
  SDL_SetWindowPosition(window->native, 0, 0);
  SDL_ShowWindow(window->native);
}

static void request_handle(vemo_window *window, const SDL_UserEvent *request) {
  if (request->data1 != window) return;
  uint32_t size = (uint32_t)(uintptr_t)request->data2;
  int32_t width = (int32_t)(size >> 16), height = (int32_t)(size & 0xFFFF);
  switch (request->code) {
    case SDL_WINDOW_REQUEST_CLOSE:
      __atomic_store_n(&window->close_flag, 1, __ATOMIC_RELEASE);
      break;
    case SDL_WINDOW_REQUEST_FULLSCREEN:
      if (!(window->flags & VEMO_WINDOW_MAY_FULLSCREEN)) break;
      busy_set(window, 1);
      sdl_window_fullscreen_enter(window, width, height);
      busy_set(window, 0);
      break;
    case SDL_WINDOW_REQUEST_WINDOWED:
      busy_set(window, 1);
      windowed_enter(window, width, height);
      busy_set(window, 0);
      break;
  }
}

void sdl_window_handle_event(vemo_window *window, const SDL_Event *event) {
  if (event->type == sdl_window_request_event) {
    request_handle(window, &event->user);
    return;
  }
  if (event->type == SDL_WINDOWEVENT && event->window.windowID == window->sdl_window_id) {
    sdl_window_note_state(window);
    if (event->window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
      vemo_log("WM_SIZE message %dx%d\n", window->client_width, window->client_height);
  }
  sdl_event_translate(window, event);
}

void vemo_window_dispatch(vemo_window *window) {
  if (__atomic_load_n(&window->flags, __ATOMIC_RELAXED) & VEMO_WINDOW_THREADED) {
    sched_yield();
    return;
  }
  SDL_Event event;
  while (SDL_PollEvent(&event)) sdl_window_handle_event(window, &event);
}
