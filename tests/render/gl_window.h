// The OpenGL window of the renderer's display tests: the game's window on the virtual
// X display, 24-bit so that read-back colours compare to within a unit or two.
#pragma once

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/vemo.h"
#include "test_support.h"

// The test main clears DISPLAY before any test runs; the virtual server's is kept here.
static const std::string x_display = getenv("DISPLAY") ? getenv("DISPLAY") : "";

// Mesa unloads its software driver when the display closes, and with it the roots of
// the driver's own allocations; kept loaded, the leak check at exit sees only ours.
static void *mesa_driver_keep(void) {
  for (const char *path : {"/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so", "/usr/lib64/dri/swrast_dri.so",
                           "/usr/lib/dri/swrast_dri.so"})
    if (void *driver = dlopen(path, RTLD_NOW | RTLD_NODELETE)) return driver;
  return nullptr;
}
static void *const mesa_driver = mesa_driver_keep();

static const int view_size = 127;  // odd, so one pixel's centre lies on the view axis

class GlWindow : public testing::Test {
 protected:
  vemo_window *window = nullptr;
  std::string log;
  void SetUp() override {
    if (x_display.empty()) GTEST_SKIP() << "no X display";
    setenv("DISPLAY", x_display.c_str(), 1);
    log = test_home + "/log.txt";
    vemo_log(("VEMO_LOGFILE=" + log).c_str());
    window = vemo_gl_window_open("Tarvex", view_size, view_size, 24 | VEMO_OPEN_FIXED_SIZE, 0, 16, 0, 0);
    ASSERT_NE(window, nullptr) << test_read_file(log);
  }
  void TearDown() override { vemo_gl_window_close(window); }
};

// The view's pixels, RGBA, bottom row first.
inline std::vector<unsigned char> view_read(void) {
  std::vector<unsigned char> pixels((size_t)view_size * view_size * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, view_size, view_size, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  return pixels;
}

// One pixel's RGB as the number 0xRRGGBB.
inline unsigned pixel_at(const std::vector<unsigned char> &pixels, int x, int y) {
  const unsigned char *p = &pixels[((size_t)y * view_size + x) * 4];
  return (unsigned)p[0] << 16 | (unsigned)p[1] << 8 | p[2];
}

// The largest difference of one colour channel between two pictures, leaving out
// margin pixels at each side.
inline int view_difference(const std::vector<unsigned char> &a, const std::vector<unsigned char> &b,
                           int margin = 0) {
  int worst = 0;
  for (int y = margin; y < view_size - margin; y++)
    for (int x = margin; x < view_size - margin; x++)
      for (int c = 0; c < 3; c++) {
        size_t i = ((size_t)y * view_size + x) * 4 + c;
        worst = std::max(worst, abs((int)a[i] - (int)b[i]));
      }
  return worst;
}

// A texture of w x h RGBA texels, sampled nearest.
inline GLuint texture_make(int w, int h, const std::vector<unsigned char> &rgba) {
  GLuint id = 0;
  glGenTextures(1, &id);
  glBindTexture(GL_TEXTURE_2D, id);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  glBindTexture(GL_TEXTURE_2D, 0);
  return id;
}

inline GLuint texture_plain(unsigned char r, unsigned char g, unsigned char b, unsigned char a) {
  std::vector<unsigned char> texels;
  for (int i = 0; i < 16; i++) texels.insert(texels.end(), {r, g, b, a});
  return texture_make(4, 4, texels);
}

// The game's projection for a view of half extents 1 x 1 at distance 1.
inline void view_begin(void) {
  glViewport(0, 0, view_size, view_size);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glFrustum(-0.25, 0.25, -0.25, 0.25, 0.25, 5000);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glClearColor(0.1f, 0.2f, 0.3f, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}
