// Display modes: which modes are listed, which listed mode a fullscreen request gets,
// and the list of the virtual display the tests run on.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/vemo.h"
#include "test_support.h"

// The test main clears DISPLAY before any test runs; the virtual server's is kept here.
static const std::string x_display = getenv("DISPLAY") ? getenv("DISPLAY") : "";

// The naming line must be the first one logged, so this has to run before the calls whose log
// lines are checked.
static std::string start_log(void) {
  std::string path = test_home + "/log.txt";
  vemo_log(("VEMO_LOGFILE=" + path).c_str());
  return path;
}

TEST(WindowDisplayModes, EachSizeAndDepthOnceInTheFiveDepths) {
  std::string log = start_log();
  vemo_display_mode_found registry = {1024, 768, 32, 60};
  vemo_display_mode_found found[] = {
      {640, 480, 16, 60}, {640, 480, 16, 75}, {640, 480, 4, 60},  {800, 600, 32, 60},
      {1024, 768, 32, 75}, {640, 480, 32, 60}, {320, 200, 8, 70}, {800, 600, 12, 60},
  };
  // Room for the worst case: the registry mode, all eight found modes and the closing zero row.
  vemo_display_mode rows[10];
  // The registry mode takes row 0. Of the eight found, 640x480x16@75 and 1024x768x32@75 repeat a
  // size and depth already listed, and the 4-bit and 12-bit modes are ignored. That leaves four,
  // so the count is 5, without the zero row.
  EXPECT_EQ(vemo_display_modes_fill(rows, &registry, found, 8), 5);
  vemo_display_mode expected[] = {{1024, 768, 32}, {640, 480, 16}, {800, 600, 32}, {640, 480, 32}, {320, 200, 8}, {0, 0, 0}};
  for (int i = 0; i < 6; i++) {
    EXPECT_EQ(rows[i].width, expected[i].width) << i;
    EXPECT_EQ(rows[i].height, expected[i].height) << i;
    EXPECT_EQ(rows[i].bits, expected[i].bits) << i;
  }
  std::string text = test_read_file(log);
  EXPECT_NE(text.find("Registry mode is 1024x768x32@60hz\n"), std::string::npos);
  EXPECT_NE(text.find("Found mode 640x480x4@60hz (ignored)\n"), std::string::npos);
  EXPECT_NE(text.find("Found mode 640x480x16@60hz\n"), std::string::npos);
  // A repeated mode is passed over without a log line, unlike an ignored depth.
  EXPECT_EQ(text.find("Found mode 640x480x16@75hz"), std::string::npos);

  vemo_display_mode_found odd_registry = {1280, 1024, 4, 60};
  // The registry mode's 4 bits rule it out, so the first found mode moves up to row 0.
  EXPECT_EQ(vemo_display_modes_fill(rows, &odd_registry, found, 1), 1);
  EXPECT_EQ(rows[0].width, 640);
  EXPECT_NE(test_read_file(log).find("Registry mode is 1280x1024x4@60hz (ignored)\n"), std::string::npos);
}

TEST(WindowDisplayModes, FullscreenTakesTheSmallestModeThatFits) {
  vemo_display_mode list[] = {{1024, 768, 32}, {800, 600, 16}, {1280, 1024, 32}, {600, 800, 32}, {0, 0, 0}};
  static const struct {
    int32_t w, h, chosen_w, chosen_h;
  } cases[] = {
      {800, 600, 800, 600},    {700, 500, 800, 600},     {1024, 700, 1024, 768},
      {2000, 2000, 1111, 999}, {1200, 800, 1280, 1024},  {600, 700, 600, 800},
  };
  for (const auto &c : cases) {
    int32_t w, h;
    // A mode fits when neither side is smaller than asked. 600x700 cannot use 800x600, which is
    // too low, and takes 600x800 over the larger 1024x768. Nothing holds 2000x2000, so the
    // fallback 1111x999 is returned.
    vemo_display_mode_choose(list, c.w, c.h, 1111, 999, &w, &h);
    EXPECT_EQ(w, c.chosen_w) << c.w << "x" << c.h;
    EXPECT_EQ(h, c.chosen_h) << c.w << "x" << c.h;
  }
  int32_t w, h;
  // Without a list the fallback size is used.
  vemo_display_mode_choose(nullptr, 800, 600, 640, 480, &w, &h);
  EXPECT_EQ(w, 640);
  EXPECT_EQ(h, 480);
}

TEST(WindowDisplayModes, TheDesktopModeComesFirst) {
  if (x_display.empty()) GTEST_SKIP() << "no X display";
  // The display has to be back in the environment before the first call for the modes, which needs
  // SDL's video.
  setenv("DISPLAY", x_display.c_str(), 1);
  setenv("SDL_VIDEODRIVER", "x11", 1);
  const vemo_display_mode *modes = vemo_display_modes();
  ASSERT_NE(modes, nullptr);
  EXPECT_EQ(modes[0].width, 1024);
  EXPECT_EQ(modes[0].height, 768);
  EXPECT_EQ(modes[0].bits, 32);
  // The same pointer comes back, so callers share one table.
  EXPECT_EQ(vemo_display_modes(), modes);  // built once
  // Listing leaves video as it found it, so a window's own thread can start it.
  EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);
}
