// Key names both ways, blind matching, the numeric fallback, aliases and interned
// names. Names are the layer's own, so no window or display is needed for keys.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/sdl_input.h"
#include "platform/vemo.h"
#include "test_support.h"

// Exercises the key name table in both directions on one shared, zeroed window, so a device name
// finds nothing. A name passes through the aliases, then blind matching against the table, then
// the hexadecimal fallback, and ends as a code or a failure that parsed turns into -1. The last
// tests cover the stores behind this, aliases and interned names, which keep their entries between
// calls.
static vemo_window *no_window(void) {
  static vemo_window window;  // no devices: names of keys only
  return &window;
}

static int32_t parsed(const char *name) {
  int32_t code = -1;
  return vemo_key_parse(no_window(), &code, name) ? code : -1;
}

TEST(InputNames, EveryKeyCodeNameParsesBackToItsCode) {
  // Codes without a name in the table are covered too, since they get a hexadecimal name that must
  // parse back as well.
  for (int32_t code = VEMO_KEY_BASE; code <= VEMO_KEY_LAST; code++) {
    const char *name = vemo_key_name(no_window(), code);
    ASSERT_NE(name, nullptr) << code;
    EXPECT_EQ(parsed(name), code) << name;
  }
}

TEST(InputNames, TableNamesAndTheirCodes) {
  static const struct {
    const char *name;
    int32_t code;
  } cases[] = {
      {"Esc", 0x1001},        {"0", 0x100B},          {"9", 0x100A},         {"A", 0x101E},
      {"M", 0x1032},          {"N", 0x1031},          {"Z", 0x102C},         {"\\", 0x102B},
      {"Backspace", 0x100E},  {"Enter", 0x101C},      {"Left Ctrl", 0x101D}, {"Right Ctrl", 0x111D},
      {"Space", 0x1039},      {" ", 0x1039},          {"Up", 0x1148},        {"Delete", 0x1153},
      {"F10", 0x1044},        {"F11", 0x1057},        {"Pause", 0x1045},     {"Num Lock", 0x1145},
      {"Keypad /", 0x1135},   {"Keypad Enter", 0x111C}, {"Keypad .", 0x1053},
      {"Close", 0xDEAD},      {"Mouse Left", 0x2000}, {"Mouse Middle", 0x2001}, {"Mouse Right", 0x2002},
  };
  for (const auto &c : cases) EXPECT_EQ(parsed(c.name), c.code) << c.name;
  // Both "Space" and " " parse to this code, but the way back has to choose the readable one.
  EXPECT_STREQ(vemo_key_name(no_window(), 0x1039), "Space");
  EXPECT_STREQ(vemo_key_name(no_window(), 0x1032), "M");
  EXPECT_STREQ(vemo_key_name(no_window(), 0xDEAD), "Close");
  EXPECT_STREQ(vemo_key_name(no_window(), 0x2001), "Mouse Middle");
}

// Case is ignored, and a tab or an underscore stands for a space, one character for one: two
// spaces or none do not match. The fallback adds the number to 0x1000, so 0x1ff gives 0x11FF, and
// 0x200 is already out of range.
TEST(InputNames, BlindMatchingAndTheNumericFallback) {
  static const struct {
    const char *name;
    int32_t code;  // -1: means nothing
  } cases[] = {
      {"keypad enter", 0x111C}, {"KEYPAD_ENTER", 0x111C}, {"Keypad\tEnter", 0x111C},
      {"left ctrl", 0x101D},    {"Left  Ctrl", -1},       {"LeftCtrl", -1},
      {"0x1ff", 0x11FF},        {"0x0", 0x1000},          {"0x38", 0x1038},
      {"0x200", -1},            {"", -1},                 {"Joystick1 button 0", -1},
      {"nonsense", -1},         {"mouse left", 0x2000},   {"close", 0xDEAD},
  };
  for (const auto &c : cases) EXPECT_EQ(parsed(c.name), c.code) << '"' << c.name << '"';
}

TEST(InputNames, UnnamedScanCodesAreNamedInLowerCaseHex) {
  EXPECT_STREQ(vemo_key_name(no_window(), 0x1038), "0x38");    // Left Alt
  EXPECT_STREQ(vemo_key_name(no_window(), 0x115B), "0x15b");   // Left Windows
  EXPECT_EQ(parsed("0x15b"), 0x115B);
}

TEST(InputNames, CharactersAndUnknownDeviceCodesHaveNoNames) {
  EXPECT_EQ(vemo_key_name(no_window(), 'a'), nullptr);
  EXPECT_EQ(vemo_key_name(no_window(), 8), nullptr);
  // No device in the window has the code 0x12340000, so its button 3 cannot be named.
  EXPECT_EQ(vemo_key_name(no_window(), 0x12340003), nullptr);
}

TEST(InputNames, EveryNamedKeyCanBePressed) {
  // Each key the table names is reachable from some physical key SDL reports.
  bool reachable[0x200] = {};
  for (int s = 0; s < SDL_NUM_SCANCODES; s++) {
    int32_t scan = sdl_scan_code((SDL_Scancode)s);
    if (scan >= 0) {
      // Guards the array below: a larger scan code would write past its end.
      ASSERT_LT(scan, 0x200);
      reachable[scan] = true;
    }
  }
  for (int32_t scan = 0; scan < 0x200; scan++) {
    const char *name = vemo_key_name(no_window(), VEMO_KEY_BASE + scan);
    // Names that start with "0x" are the fallback for scan codes missing from the table, and no
    // physical key is required for those.
    if (strncmp(name, "0x", 2) != 0) EXPECT_TRUE(reachable[scan]) << name;
  }
  EXPECT_EQ(sdl_scan_code(SDL_SCANCODE_M), 0x32);
  EXPECT_EQ(sdl_scan_code(SDL_SCANCODE_KP_ENTER), 0x11C);
  EXPECT_EQ(sdl_scan_code(SDL_SCANCODE_UNKNOWN), -1);
}

TEST(InputNames, AliasesRedirectAndTheFirstDefinitionStays) {
  std::string log = test_home + "/log.txt";
  vemo_log(("VEMO_LOGFILE=" + log).c_str());
  EXPECT_EQ(vemo_alias_add("throttle-key", "W"), 1);
  EXPECT_EQ(vemo_alias_add("throttle-key", "Up"), 0);
  EXPECT_STREQ(vemo_alias_lookup("throttle-key"), "W");
  // A name without an alias comes back as it is, so callers can look up any name before parsing
  // it.
  EXPECT_STREQ(vemo_alias_lookup("brake-key"), "brake-key");
  // Parsing follows the alias by itself: "throttle-key" becomes "W", which is 0x1011.
  EXPECT_EQ(parsed("throttle-key"), 0x1011);
  EXPECT_NE(test_read_file(log).find("Second alias for 'throttle-key' ('Up') ignored\n"), std::string::npos);
}

TEST(InputNames, InternedNamesAreSharedAndComparedBlind) {
  std::string text = "Joystick1 axis 0";
  const char *first = vemo_name_intern(text.c_str());
  // Changing the caller's buffer must not change the interned name. Interning also tells 'j' from
  // 'J', although the comparison below does not, so this spelling gets an entry of its own.
  text[0] = 'j';
  EXPECT_NE(vemo_name_intern(text.c_str()), first);
  text[0] = 'J';
  EXPECT_EQ(vemo_name_intern(text.c_str()), first);
  static const struct {
    const char *a, *b;
    int sign;
  } cases[] = {
      {"Left Ctrl", "left_ctrl", 0}, {"a\nb", "A B", 0}, {"a", "b", -1},
      {"b", "A", 1},                 {"ab", "a", 1},     {"", "", 0},
  };
  for (const auto &c : cases) {
    int order = vemo_name_compare(c.a, c.b);
    // The size of the result is not fixed, so it is reduced to -1, 0 or 1 before the check; "ab"
    // against "a" gives 1, as a longer name sorts after its own beginning.
    EXPECT_EQ((order > 0) - (order < 0), c.sign) << c.a << " / " << c.b;
  }
}
