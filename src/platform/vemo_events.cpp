// A window's events as the game takes them between frames, and posts from any thread
// (the window's owner, device polls), all under the window's input mutex.
#include "platform/vemo.h"
#include "platform/vemo_window.h"

// The oldest event, only when it is stamped at or before the limit if one is given.
static int take(vemo_window *window, int32_t *code, int32_t *pressed, int32_t *seconds,
                int32_t *microseconds, const int32_t *limit) {
  if (!vemo_mutex_lock(window->input_mutex)) return 0;
  int taken = limit ? vemo_event_pop_until(&window->events, code, pressed, limit[0], limit[1])
                    : vemo_event_pop_stamped(&window->events, code, pressed, seconds, microseconds);
  vemo_mutex_unlock(window->input_mutex);
  return taken;
}

static int poll(vemo_window *window, int32_t *code, int32_t *pressed, int32_t *seconds,
                int32_t *microseconds, const int32_t *limit) {
  vemo_window_dispatch(window);
  if (take(window, code, pressed, seconds, microseconds, limit)) return 1;
  vemo_devices_poll(window);
  return take(window, code, pressed, seconds, microseconds, limit);
}

int vemo_poll_event(vemo_window *window, int32_t *code, int32_t *pressed) {
  int32_t seconds, microseconds;
  return poll(window, code, pressed, &seconds, &microseconds, nullptr);
}

int vemo_poll_event_stamped(vemo_window *window, int32_t *code, int32_t *pressed, int32_t *seconds,
                            int32_t *microseconds) {
  return poll(window, code, pressed, seconds, microseconds, nullptr);
}

int vemo_poll_event_until(vemo_window *window, int32_t *code, int32_t *pressed, int32_t seconds,
                          int32_t microseconds) {
  int32_t limit[2] = {seconds, microseconds};
  return poll(window, code, pressed, nullptr, nullptr, limit);
}

int vemo_post_event(vemo_window *window, int32_t code, int32_t pressed, int32_t seconds,
                    int32_t microseconds) {
  if (!vemo_mutex_lock(window->input_mutex)) return 0;
  int pushed = vemo_event_push(&window->events, code, pressed, seconds, microseconds);
  vemo_mutex_unlock(window->input_mutex);
  return pushed;
}

int vemo_post_event_now(vemo_window *window, int32_t code, int32_t pressed) {
  int32_t seconds, microseconds;
  vemo_time(&seconds, &microseconds);
  return vemo_post_event(window, code, pressed, seconds, microseconds);
}
