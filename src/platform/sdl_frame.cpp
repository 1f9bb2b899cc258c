// The frame lock: the game draws only between vemo_frame_begin and vemo_frame_end,
// holding the window mutex, so a resize or mode switch never lands mid-frame.
#include "platform/sdl_window.h"

vemo_frame_rect *vemo_frame_begin(vemo_window *window) {
  if (!window->gl_context) return nullptr;
  if (!vemo_mutex_lock(window->window_mutex)) return nullptr;
  // The owning thread asks SDL itself; a message thread keeps the state for others.
  if (window->owning_thread == SDL_ThreadID()) sdl_window_note_state(window);
  if (window->busy || !window->drawable) {
    vemo_mutex_unlock(window->window_mutex);
    return nullptr;
  }
  window->frame = {nullptr, window->client_width, window->client_height, 0, 0};
  return &window->frame;
}

int vemo_frame_end(vemo_window *window) {
  if (!window->gl_context) return 0;
  SDL_GL_SwapWindow(window->native);
  vemo_mutex_unlock(window->window_mutex);
  return 1;
}
