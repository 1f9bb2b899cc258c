// SDL's input events as the layer's events: physical keys by scan code, typed text
// as Latin-1 characters, the window's mouse buttons and its close request. Every key
// press and release is delivered, with Alt or any other modifier held, so a key let
// go never stays down in the game.
#include "platform/sdl_input.h"

#include <atomic>

// Keys that type a control character; SDL's text input sends none for them.
static const struct {
  SDL_Scancode key;
  int32_t character;
} typed_controls[] = {
    {SDL_SCANCODE_BACKSPACE, 8}, {SDL_SCANCODE_TAB, 9},     {SDL_SCANCODE_RETURN, 13},
    {SDL_SCANCODE_KP_ENTER, 13}, {SDL_SCANCODE_ESCAPE, 27}, {SDL_SCANCODE_DELETE, 127},
};

void sdl_event_stamp(uint32_t timestamp, int32_t *seconds, int32_t *microseconds) {
  // SDL's 32-bit tick count only says how long ago the event was queued; the stamp
  // is that age taken off the layer's own clock, which does not wrap.
  uint32_t age = SDL_GetTicks() - timestamp;
  uint64_t now = vemo_clock_ms();
  if (age > 60000 || age > now) age = 0;
  uint64_t ms = now - age;
  // The two clocks are read a moment apart, so SDL's can turn over a millisecond
  // before ours; events taken in SDL's order must never be stamped out of it.
  static std::atomic<uint64_t> last_stamp{0};
  uint64_t last = last_stamp.load();
  while (ms > last && !last_stamp.compare_exchange_weak(last, ms)) {
  }
  if (ms < last) ms = last;
  *seconds = (int32_t)(ms / 1000);
  *microseconds = (int32_t)(ms % 1000) * 1000;
}

static void key_event(vemo_window *window, const SDL_KeyboardEvent *key) {
  int32_t scan = sdl_scan_code(key->keysym.scancode);
  if (scan < 0) return;
  int32_t seconds, microseconds;
  sdl_event_stamp(key->timestamp, &seconds, &microseconds);
  int pressed = key->type == SDL_KEYDOWN;
  vemo_post_event(window, VEMO_KEY_BASE + scan, pressed, seconds, microseconds);
  if (!pressed) return;
  for (const auto &typed : typed_controls)
    if (typed.key == key->keysym.scancode) vemo_post_event(window, typed.character, 1, seconds, microseconds);
}

// Each code point of the UTF-8 text up to 255 is a character event; others have no code.
static void text_event(vemo_window *window, const SDL_TextInputEvent *text) {
  int32_t seconds, microseconds;
  sdl_event_stamp(text->timestamp, &seconds, &microseconds);
  const unsigned char *p = (const unsigned char *)text->text;
  const unsigned char *end = p + sizeof text->text;
  while (p < end && *p) {
    unsigned lead = *p++;
    int follow = lead < 0x80 ? 0 : (lead & 0xE0) == 0xC0 ? 1 : (lead & 0xF0) == 0xE0 ? 2 : (lead & 0xF8) == 0xF0 ? 3 : -1;
    if (follow < 0) continue;
    uint32_t point = follow == 0 ? lead : lead & (0x3F >> follow);
    int whole = 1;
    for (int i = 0; i < follow; i++, p++) {
      if (p >= end || (*p & 0xC0) != 0x80) {
        whole = 0;
        break;
      }
      point = point << 6 | (*p & 0x3F);
    }
    if (whole && point <= 0xFF) vemo_post_event(window, (int32_t)point, 1, seconds, microseconds);
  }
}

static void button_event(vemo_window *window, const SDL_MouseButtonEvent *button) {
  int32_t code = button->button == SDL_BUTTON_LEFT     ? VEMO_MOUSE_LEFT
                 : button->button == SDL_BUTTON_MIDDLE ? VEMO_MOUSE_MIDDLE
                 : button->button == SDL_BUTTON_RIGHT  ? VEMO_MOUSE_RIGHT
                                                       : -1;
  if (code < 0) return;
  int32_t seconds, microseconds;
  sdl_event_stamp(button->timestamp, &seconds, &microseconds);
  vemo_post_event(window, code, button->type == SDL_MOUSEBUTTONDOWN, seconds, microseconds);
}

int sdl_event_translate(vemo_window *window, const SDL_Event *event) {
  // SDL follows the close of its last window with a quit event: one request, one event.
  int close_pending = window->close_pending;
  window->close_pending = 0;
  switch (event->type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      key_event(window, &event->key);
      return 1;
    case SDL_TEXTINPUT:
      text_event(window, &event->text);
      return 1;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      button_event(window, &event->button);
      return 1;
    case SDL_WINDOWEVENT:
      if (event->window.event != SDL_WINDOWEVENT_CLOSE || event->window.windowID != window->sdl_window_id) return 0;
      vemo_post_event_now(window, VEMO_CLOSE_EVENT, 1);
      window->close_pending = 1;
      return 1;
    case SDL_QUIT:
      if (!close_pending) vemo_post_event_now(window, VEMO_CLOSE_EVENT, 1);
      return 1;
  }
  return 0;
}
