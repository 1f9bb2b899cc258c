// Text under Mesa's software OpenGL: glyphs land on the overlay grid where the pixel
// mapping of overlay_push says, lines go down, the shadow falls to the lower right at
// half the alpha, and a missing font draws nothing.
#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>

#include <cstdlib>
#include <string>

#include "data/texture_fixtures.h"
#include "gl_window.h"
#include "platform/gl_extensions.h"
#include "render/scene.h"
#include "render/text_draw.h"

static const unsigned background = 0x1a334c;  // view_begin's clear colour

// Square cells for '!' to '~', 16 pixels a side, opaque white: every glyph a solid
// square one line high and one line wide. The last marker ends the row.
static std::string square_sheet(void) {
  const int side = 16, count = '~' - '!' + 1, width = side * count + 1;
  std::string rgba((size_t)width * side * 4, '\xff');
  static const unsigned char marker[4] = {255, 0, 255, 255};
  for (int k = 0; k <= count; k++) memcpy(&rgba[(size_t)k * side * 4], marker, 4);
  return png_file(width, side, 4, rgba);
}

class TextWindow : public GlWindow {
 protected:
  float origin[2], scale[2];
  void SetUp() override {
    GlWindow::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    gl_load_extensions();
    ASSERT_EQ(gl_context_present, 1);
    view_begin();
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    // The test view: extents 1 x 1 at distance 1 over the square window.
    view_extent_x = view_extent_y = 1;
    view_width = view_height = view_size;
  }
  void TearDown() override {
    if (window) EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
    GlWindow::TearDown();
  }
  // The pixel at grid point (gx, gy) of the last overlay_push, as read back.
  unsigned grid_at(const std::vector<unsigned char> &pixels, float gx, float gy) {
    int x = (int)((gx + origin[0]) * scale[0]), y = (int)((gy + origin[1]) * scale[1]);
    return pixel_at(pixels, x, view_size - 1 - y);
  }
};

TEST_F(TextWindow, GlyphsLandWhereTheGridMappingPutsThem) {
  put_data_file("font.png", square_sheet());
  font_load_all();
  ASSERT_NE(font_text.texture, 0u);
  overlay_push(12, 0.5f, -1, origin, scale);  // 16 units across
  font_draw_text(1, 0, 0, 1, "AB\n\tC");
  glPopMatrix();
  std::vector<unsigned char> pixels = view_read();
  // Each glyph one unit square above its baseline; the second line one unit lower.
  EXPECT_EQ(grid_at(pixels, 0.5f, 0.5f), 0xff0000u);
  EXPECT_EQ(grid_at(pixels, 1.5f, 0.5f), 0xff0000u);
  EXPECT_EQ(grid_at(pixels, 2.2f, 0.5f), background);
  EXPECT_EQ(grid_at(pixels, -0.2f, 0.5f), background);
  EXPECT_EQ(grid_at(pixels, 0.5f, 1.2f), background);
  EXPECT_EQ(grid_at(pixels, 0.5f, -0.5f), background);  // the tab left it blank
  // The tab stop: eight spaces of a '-' one line wide.
  EXPECT_EQ(grid_at(pixels, 8.5f, -0.5f), 0xff0000u);
  EXPECT_EQ(grid_at(pixels, 7.8f, -0.5f), background);
}

TEST_F(TextWindow, TheShadowFallsToTheLowerRightAtHalfTheAlpha) {
  put_data_file("font.png", square_sheet());
  font_load_all();
  glClearColor(1, 1, 1, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  overlay_push(4, 1, -1, origin, scale);  // about 24 pixels a unit
  font_draw_text_shadowed(0, 0, 1, 1, "A");
  glPopMatrix();
  std::vector<unsigned char> pixels = view_read();
  EXPECT_EQ(grid_at(pixels, 0.5f, 0.5f), 0x0000ffu);
  // Black at alpha 0.5 over white, just outside the glyph's right and bottom edges.
  for (unsigned grey : {grid_at(pixels, 1.03f, 0.5f), grid_at(pixels, 0.5f, -0.03f)}) {
    EXPECT_NEAR((int)(grey >> 16), 128, 2);
    EXPECT_NEAR((int)(grey & 0xff), 128, 2);
  }
  EXPECT_EQ(grid_at(pixels, -0.03f, 0.5f), 0xffffffu);
  EXPECT_EQ(grid_at(pixels, 0.5f, 1.03f), 0xffffffu);
}

TEST_F(TextWindow, TheShippedFontInksOnlyInsideTheLaidOutBox) {
  if (!test_file_exists(TARVEX_DATA_DIR "/base.vrk")) GTEST_SKIP() << "build the gamedata target";
  setenv("QZ_HOME", TARVEX_DATA_DIR, 1);
  font_load_all();
  ASSERT_NE(font_text.texture, 0u);
  const char *text = "Tarvex {2010}";
  float width = font_text_width(text);
  overlay_push(8, 0.5f, -2, origin, scale);  // about 12 pixels a line
  font_draw_text_white(text);
  glPopMatrix();
  std::vector<unsigned char> pixels = view_read();
  // The box in pixels, one pixel wider each side for the filtering.
  float left = (0 + origin[0]) * scale[0] - 1, right = (width + origin[0]) * scale[0] + 1;
  float top = (1 + origin[1]) * scale[1] - 1, bottom = (0 + origin[1]) * scale[1] + 1;
  ASSERT_LT(right, view_size);
  int inside = 0, outside = 0;
  for (int y = 0; y < view_size; y++)
    for (int x = 0; x < view_size; x++) {
      if (pixel_at(pixels, x, view_size - 1 - y) == background) continue;
      bool in = x >= left && x <= right && y >= top && y <= bottom;
      inside += in;
      outside += !in;
    }
  EXPECT_GT(inside, 100);
  EXPECT_EQ(outside, 0);
}

TEST_F(TextWindow, AMissingFontDrawsNothing) {
  font_load_all();
  EXPECT_EQ(font_text.texture, 0u);
  overlay_push(12, 0, 0, origin, scale);
  font_draw_text_shadowed_white("Nothing");
  glPopMatrix();
  std::vector<unsigned char> pixels = view_read();
  for (int y = 0; y < view_size; y += 7)
    for (int x = 0; x < view_size; x += 7) ASSERT_EQ(pixel_at(pixels, x, y), background);
}
