// SDL's events as the layer's events, fed straight to the translation: physical keys
// with every release delivered (Alt held or not), the control characters the layer
// types itself, UTF-8 text as Latin-1 characters, mouse buttons, one close event per
// close request, and stamps on the layer's clock.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/sdl_input.h"
#include "platform/vemo.h"

// Builds SDL event records by hand, feeds them to sdl_event_translate and compares what lands in
// the window record's queue. No SDL window or event loop takes part: the record is zeroed apart
// from its input mutex. events() drains the queue, so each comparison sees only what was added
// since the one before. The operators let gtest compare event lists and print them in hex, the way
// the codes are written.
struct event {
  int32_t code, pressed;
  bool operator==(const event &o) const { return code == o.code && pressed == o.pressed; }
};

static std::ostream &operator<<(std::ostream &out, const event &e) {
  return out << std::hex << "{0x" << e.code << ", " << e.pressed << "}";
}

class InputTranslate : public testing::Test {
 protected:
  vemo_window window = {};
  // gtest builds a new fixture for each test, so every test starts with an empty queue and a mutex
  // of its own.
  void SetUp() override { window.input_mutex = vemo_mutex_create(); }
  void TearDown() override { vemo_mutex_close(window.input_mutex); }

  void key(SDL_Scancode scancode, bool down, uint16_t modifiers = 0) {
    SDL_Event e = {};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.timestamp = SDL_GetTicks();
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.scancode = scancode;
    e.key.keysym.mod = modifiers;
    // The translation returns 1 even for a key that queues nothing, such as SDL_SCANCODE_AUDIOPLAY
    // below.
    EXPECT_EQ(sdl_event_translate(&window, &e), 1);
  }
  void text(const char *utf8) {
    SDL_Event e = {};
    e.type = SDL_TEXTINPUT;
    e.text.timestamp = SDL_GetTicks();
    // The record is zeroed and the last byte is never written, so the text stays terminated even
    // when it is cut.
    strncpy(e.text.text, utf8, sizeof e.text.text - 1);
    EXPECT_EQ(sdl_event_translate(&window, &e), 1);
  }
  void button(uint8_t which, bool down) {
    SDL_Event e = {};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.timestamp = SDL_GetTicks();
    e.button.button = which;
    EXPECT_EQ(sdl_event_translate(&window, &e), 1);
  }
  void close_window(uint32_t id = 0) {
    SDL_Event e = {};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_CLOSE;
    e.window.windowID = id;  // the record's own window has id 0 here
    sdl_event_translate(&window, &e);
  }
  void quit(void) {
    SDL_Event e = {};
    e.type = SDL_QUIT;
    sdl_event_translate(&window, &e);
  }
  std::vector<event> events(void) {
    std::vector<event> all;
    event e;
    while (vemo_event_pop(&window.events, &e.code, &e.pressed)) all.push_back(e);
    return all;
  }
};

TEST_F(InputTranslate, ReleaseWithAltHeldIsDelivered) {
  key(SDL_SCANCODE_W, true);
  key(SDL_SCANCODE_LALT, true, KMOD_LALT);
  // W goes up while Alt is still down. If this release were lost, the program would go on
  // believing W is held.
  key(SDL_SCANCODE_W, false, KMOD_LALT);
  key(SDL_SCANCODE_LALT, false);
  key(SDL_SCANCODE_F10, true);
  key(SDL_SCANCODE_F10, false);
  std::vector<event> expected = {{0x1011, 1}, {0x1038, 1}, {0x1011, 0}, {0x1038, 0}, {0x1044, 1}, {0x1044, 0}};
  EXPECT_EQ(events(), expected);
}

TEST_F(InputTranslate, CharacterKeyGivesPressCharacterRelease) {
  key(SDL_SCANCODE_A, true);
  // The character comes from SDL's separate text event, not from the key, so its place between
  // press and release is simply its order of arrival.
  text("a");
  key(SDL_SCANCODE_A, false);
  std::vector<event> expected = {{0x101E, 1}, {'a', 1}, {0x101E, 0}};
  EXPECT_EQ(events(), expected);
}

TEST_F(InputTranslate, ControlKeysTypeTheirCharacterOnPressOnly) {
  // SDL sends no text event for these keys, so the translation adds the character itself, right
  // after the press. Backspace gives {0x100E, 1}, {8, 1}, {0x100E, 0}. Return and keypad Enter
  // differ in key code but share character 13.
  static const struct {
    SDL_Scancode key;
    int32_t code, character;
  } cases[] = {
      {SDL_SCANCODE_BACKSPACE, 0x100E, 8}, {SDL_SCANCODE_TAB, 0x100F, 9},
      {SDL_SCANCODE_RETURN, 0x101C, 13},   {SDL_SCANCODE_KP_ENTER, 0x111C, 13},
      {SDL_SCANCODE_ESCAPE, 0x1001, 27},   {SDL_SCANCODE_DELETE, 0x1153, 127},
  };
  for (const auto &c : cases) {
    key(c.key, true);
    key(c.key, false);
    std::vector<event> expected = {{c.code, 1}, {c.character, 1}, {c.code, 0}};
    EXPECT_EQ(events(), expected) << c.code;
  }
}

TEST_F(InputTranslate, TextBecomesLatin1Characters) {
  text("ab");
  // Two bytes make one character: (0xC3 & 0x1F) << 6 is 192, plus 0xA9 & 0x3F, which is 41, gives
  // 233 or 0xE9.
  text("\xc3\xa9");          // é
  // Decodes to U+20AC, above 0xFF. All three bytes must be consumed together, or the trailing ones
  // could turn up as characters.
  text("\xe2\x82\xac");      // € has no character code
  // The literal is in two pieces because a hex escape takes every hex digit that follows, and c is
  // one.
  text("\xff" "c");          // a stray byte is skipped
  // The lead byte is followed directly by the terminator, so decoding has to stop there and queue
  // nothing.
  text("\xc3");              // cut short
  std::vector<event> expected = {{'a', 1}, {'b', 1}, {0xE9, 1}, {'c', 1}};
  EXPECT_EQ(events(), expected);
}

TEST_F(InputTranslate, MouseButtonsAndUnknownKeys) {
  button(SDL_BUTTON_LEFT, true);
  button(SDL_BUTTON_MIDDLE, true);
  button(SDL_BUTTON_RIGHT, true);
  // The extra button has no code in the layer: the call succeeds but no event is queued.
  button(SDL_BUTTON_X1, true);
  button(SDL_BUTTON_RIGHT, false);
  key(SDL_SCANCODE_AUDIOPLAY, true);
  std::vector<event> expected = {{0x2000, 1}, {0x2001, 1}, {0x2002, 1}, {0x2002, 0}};
  EXPECT_EQ(events(), expected);
}

TEST_F(InputTranslate, OneCloseEventPerCloseRequest) {
  close_window();
  quit();  // SDL's quit after its last window's close: the same request
  EXPECT_EQ(events(), (std::vector<event>{{0xDEAD, 1}}));
  // The earlier close has already absorbed one quit, so this one counts as a new request.
  quit();  // a quit of its own (a signal)
  EXPECT_EQ(events(), (std::vector<event>{{0xDEAD, 1}}));
  close_window();
  close_window();
  // Two closes are two requests, and the quit that follows them adds no third event.
  quit();
  EXPECT_EQ(events(), (std::vector<event>{{0xDEAD, 1}, {0xDEAD, 1}}));
  close_window(7);  // some other window's close box
  EXPECT_EQ(events(), std::vector<event>{});
}

TEST_F(InputTranslate, StampsAreTheEventTimeOnTheLayerClock) {
  // Makes sure SDL's tick counter is running. After the 60 ms delay it stands at 60 or more, so
  // subtracting 50 below cannot wrap the unsigned value.
  SDL_GetTicks();
  SDL_Delay(60);
  SDL_Event e = {};
  e.type = SDL_KEYDOWN;
  e.key.keysym.scancode = SDL_SCANCODE_Q;
  e.key.timestamp = SDL_GetTicks() - 50;
  uint64_t before = vemo_clock_ms();
  sdl_event_translate(&window, &e);
  uint64_t after = vemo_clock_ms();
  int32_t code, pressed, seconds, microseconds;
  ASSERT_EQ(vemo_event_pop_stamped(&window.events, &code, &pressed, &seconds, &microseconds), 1);
  uint64_t stamp = (uint64_t)seconds * 1000 + (uint64_t)microseconds / 1000;
  // The event is 50 ms old, so its stamp plus 50 must fall between the clock readings taken around
  // the call. The 1 ms on each side covers two clocks that are each cut to whole milliseconds.
  EXPECT_GE(stamp + 50, before - 1);
  EXPECT_LE(stamp + 50, after + 1);
  // A time stamp from ahead of SDL's clock is taken as now.
  e.key.timestamp = SDL_GetTicks() + 1000;
  sdl_event_translate(&window, &e);
  ASSERT_EQ(vemo_event_pop_stamped(&window.events, &code, &pressed, &seconds, &microseconds), 1);
  stamp = (uint64_t)seconds * 1000 + (uint64_t)microseconds / 1000;
  EXPECT_LE(stamp, vemo_clock_ms());
  // The 10 ms allow for the time that passes between the translation and this reading.
  EXPECT_GE(stamp + 10, vemo_clock_ms());
}
