// Text without a window: the three fonts loaded (the text font handed a texture id and
// its pixels dropped), widths with tabs and line breaks, the pen walk that places each
// glyph's quad, an empty font's defaults, the overlay grid's place in wide, 4:3 and
// tall windows, and the font the data builder ships.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "data/texture_fixtures.h"
#include "render/text_draw.h"

static constexpr int sheet_height = 16;

static const unsigned char marker[4] = {255, 0, 255, 255};

// Cell width in pixels of each character of the fixture sheet.
static int cell_width(int c) { return c == '-' ? 4 : c == 'A' ? 12 : 8; }

// One row of cells for '!' to '~', opaque white, each with a marker at its top-left;
// a last marker in the column behind the last cell ends the row.
static std::string text_sheet(int *width_out) {
  int width = 1;
  for (int c = '!'; c <= '~'; c++) width += cell_width(c);
  std::string rgba((size_t)width * sheet_height * 4, '\xff');
  for (int c = '!', x = 0; c <= '~' + 1; x += cell_width(c), c++) memcpy(&rgba[(size_t)x * 4], marker, 4);
  *width_out = width;
  return png_file(width, sheet_height, 4, rgba);
}

// x where character c's cell begins in the fixture sheet.
static int cell_x(int c) {
  int x = 0;
  for (int k = '!'; k < c; k++) x += cell_width(k);
  return x;
}

class TextFont : public testing::Test {
 protected:
  int width = 0;
  void SetUp() override {
    put_data_file("font.png", text_sheet(&width));
    font_load_all();
  }
};

TEST_F(TextFont, LoadAllHandsTheTextFontATextureAndDropsItsPixels) {
  EXPECT_NE(font_text.texture, 0u);
  EXPECT_EQ(font_text.pixels, nullptr);
  EXPECT_EQ(font_text.width, width);
  EXPECT_FLOAT_EQ(font_text.glyphs[(unsigned char)'A'][0], (float)cell_x('A') / (float)width);
  EXPECT_FLOAT_EQ(font_text.glyphs[(unsigned char)'A'][2], (float)(cell_x('A') + 12) / (float)width);
  EXPECT_FLOAT_EQ(font_text.glyphs[(unsigned char)'~'][2], (float)(width - 1) / (float)width);
  EXPECT_FLOAT_EQ(font_text.advances[(unsigned char)'A'], 12.0f / (float)sheet_height);
  EXPECT_FLOAT_EQ(font_text.advances[(unsigned char)' '], 4.0f / (float)sheet_height);
  // No digit sheets in this data folder: those fonts stay empty.
  EXPECT_EQ(font_numbers.pixels, nullptr);
}

TEST_F(TextFont, WidthsFollowTabsAndLineBreaks) {
  const float s = 0.25f, a = 0.75f, b = 0.5f;  // space, 'A', 'B'
  const struct {
    const char *text;
    float width;
  } cases[] = {
      {"", 0},
      {"AB", a + b},
      {"A B", a + s + b},
      {"\t", 8 * s},
      {"AAAAAAAAAAA\tB", 40 * s + b},  // 11 x 0.75 = 8.25 = 33 spaces: on to 40
      {"BBBB\t", 16 * s},              // exactly at a stop: on to the next
      {"B\tB", 8 * s + b},
      {"AB\nB", b},
      {"AB\rA", a},
      {"A\n", 0},
      {"\x80", 2.0f / 3},  // not in the font
  };
  for (const auto &c : cases) EXPECT_FLOAT_EQ(font_text_width(c.text), c.width) << c.text;
}

TEST_F(TextFont, ThePenPlacesEachGlyphsCellAndMovesDownALine) {
  float x = 0, y = 0;
  font_quad q;
  ASSERT_EQ(font_pen_step('A', &x, &y, &q), 1);
  EXPECT_FLOAT_EQ(q.x0, 0);
  EXPECT_FLOAT_EQ(q.x1, 0.75f);
  EXPECT_FLOAT_EQ(q.y0, 0);
  EXPECT_FLOAT_EQ(q.y1, 1);
  EXPECT_FLOAT_EQ(q.u0, font_text.glyphs[(unsigned char)'A'][0]);
  EXPECT_FLOAT_EQ(q.v0, 0);
  EXPECT_FLOAT_EQ(q.u1, font_text.glyphs[(unsigned char)'A'][2]);
  EXPECT_FLOAT_EQ(q.v1, 1);
  EXPECT_FLOAT_EQ(x, 0.75f);
  const struct {
    unsigned char c;
    int quad;
    float x, y;
  } walk[] = {{' ', 0, 1.0f, 0}, {'B', 1, 1.5f, 0}, {'\t', 0, 2.0f, 0}, {'\t', 0, 4.0f, 0},
              {'\r', 0, 0, 0},   {'B', 1, 0.5f, 0}, {'\n', 0, 0, -1},   {'B', 1, 0.5f, -1}};
  for (const auto &w : walk) {
    EXPECT_EQ(font_pen_step(w.c, &x, &y, &q), w.quad) << (int)w.c;
    EXPECT_FLOAT_EQ(x, w.x) << (int)w.c;
    EXPECT_FLOAT_EQ(y, w.y) << (int)w.c;
  }
  EXPECT_FLOAT_EQ(q.y0, -1);
  EXPECT_FLOAT_EQ(q.y1, 0);
}

TEST(TextFontMissing, NothingToDrawAndEveryAdvanceIsTwoThirds) {
  font_load_all();
  EXPECT_EQ(font_text.texture, 0u);
  EXPECT_FLOAT_EQ(font_text_width("ab c"), 4 * 2.0f / 3);
  float x = 0, y = 0;
  font_quad q;
  EXPECT_EQ(font_pen_step('a', &x, &y, &q), 1);
  EXPECT_FLOAT_EQ(q.u1, 0);
  EXPECT_FLOAT_EQ(x, 2.0f / 3);
}

// The pixel of grid point (gx, gy) under a mapping.
static void grid_pixel(const overlay_mapping &m, float gx, float gy, float *px, float *py) {
  *px = (gx + m.origin[0]) * m.pixels[0];
  *py = (gy + m.origin[1]) * m.pixels[1];
}

TEST(Overlay, TheGridCoversTheCentredFourByThreeRegion) {
  const float g = 30;  // grid units tall; 40 wide
  const struct {
    const char *window;
    float width, height;
    float left, top, right, bottom;  // the region in pixels
  } cases[] = {
      {"16:9", 1280, 720, 160, 0, 1120, 720},
      {"4:3", 640, 480, 0, 0, 640, 480},
      {"5:4", 1280, 1024, 0, 32, 1280, 992},
  };
  for (const auto &c : cases) {
    // The extents view_set_projection gives: a wide view keeps the 4:3 height.
    float ex, ey;
    if (c.width / c.height > 4.0f / 3) {
      ey = 0.75f;
      ex = ey * c.width / c.height;
    } else {
      ex = 1;
      ey = ex * c.height / c.width;
    }
    overlay_mapping m = overlay_map(g, 0, 0, ex, ey, c.width, c.height);
    float x, y;
    grid_pixel(m, 0, 0, &x, &y);
    EXPECT_NEAR(x, c.left, 1e-3) << c.window;
    EXPECT_NEAR(y, c.top, 1e-3) << c.window;
    grid_pixel(m, 40, -g, &x, &y);
    EXPECT_NEAR(x, c.right, 1e-3) << c.window;
    EXPECT_NEAR(y, c.bottom, 1e-3) << c.window;
    // In view units the grid's corners are the region's corners.
    EXPECT_NEAR(m.translate[0], -(c.right - c.left) / c.width * ex, 1e-5) << c.window;
    EXPECT_NEAR(m.translate[1], (c.bottom - c.top) / c.height * ey, 1e-5) << c.window;
    EXPECT_NEAR(m.translate[0] + 40 * m.scale, -m.translate[0], 1e-5) << c.window;
    EXPECT_NEAR(m.translate[1] - g * m.scale, -m.translate[1], 1e-5) << c.window;
    EXPECT_FLOAT_EQ(m.translate[2], -1) << c.window;
  }
  // A shifted grid: the same pixel for the shifted point.
  overlay_mapping base = overlay_map(g, 0, 0, 4.0f / 3, 0.75f, 1280, 720);
  overlay_mapping moved = overlay_map(g, 5, -2, 4.0f / 3, 0.75f, 1280, 720);
  float x0, y0, x1, y1;
  grid_pixel(base, 5, -2, &x0, &y0);
  grid_pixel(moved, 0, 0, &x1, &y1);
  EXPECT_FLOAT_EQ(x0, x1);
  EXPECT_FLOAT_EQ(y0, y1);
}

TEST(BuiltFont, EveryPrintableCharacterHasItsOwnCell) {
  if (!test_file_exists(TARVEX_DATA_DIR "/base.vrk")) GTEST_SKIP() << "build the gamedata target";
  setenv("QZ_HOME", TARVEX_DATA_DIR, 1);
  font_load_all();
  ASSERT_NE(font_text.texture, 0u);
  for (int c = '!'; c <= '~'; c++) {
    const float *g = font_text.glyphs[c], *before = font_text.glyphs[c - 1];
    EXPECT_LT(g[0], g[2]) << (char)c;
    EXPECT_FLOAT_EQ(g[3] - g[1], 0.25f) << (char)c;  // four rows of cells
    EXPECT_GT(font_text.advances[c], 0.15f) << (char)c;
    EXPECT_LT(font_text.advances[c], 0.75f) << (char)c;
    // In code order: next to the one before, or first in the next row.
    if (c > '!' && g[1] == before[1])
      EXPECT_FLOAT_EQ(g[0], before[2]) << (char)c;
    else if (c > '!')
      EXPECT_TRUE(g[0] == 0 && g[1] == before[3]) << (char)c;
  }
  EXPECT_LT(font_text.advances[(unsigned char)'i'], font_text.advances[(unsigned char)'m']);
  EXPECT_FLOAT_EQ(font_text.advances[(unsigned char)' '], font_text.advances[(unsigned char)'-']);
  EXPECT_NE(font_numbers.pixels, nullptr);
}
