// Number plates: digit sheets cut into cells by their marker colour, the digits blended
// centred into an image and clipped on all four sides (the image buffers are exactly
// their size, so AddressSanitizer sees any stray write), the switch to the condensed
// digits for numbers wider than 9/8 of the plate, and the plate texture headless.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/font.h"
#include "data/texture.h"
#include "texture_fixtures.h"

enum { cell_height = 50, normal_cell = 40, condensed_cell = 30 };

static const unsigned char marker[4] = {255, 0, 255, 255};

// The colour every pixel of a digit's cell has in the fixture sheets.
static std::vector<unsigned char> digit_colour(int digit, bool condensed) {
  return {(unsigned char)(digit * 20 + 10), (unsigned char)(condensed ? 150 : 100), 200, 255};
}

// Ten cells in a row, each a solid colour, each cell's top-left pixel a marker, and a
// last marker in the column behind the tenth cell.
static std::string digit_sheet(int cell_width, bool condensed) {
  int width = cell_width * 10 + 1;
  std::string rgba((size_t)width * cell_height * 4, '\0');
  for (int y = 0; y < cell_height; y++)
    for (int x = 0; x < width; x++) {
      std::vector<unsigned char> c = digit_colour(x / cell_width, condensed);
      if (y == 0 && x % cell_width == 0) c.assign(marker, marker + 4);
      memcpy(&rgba[((size_t)y * width + x) * 4], c.data(), 4);
    }
  return png_file(width, cell_height, 4, rgba);
}

static void load_digit_fonts(bool condensed_too = true) {
  put_data_file("numbers.png", digit_sheet(normal_cell, false));
  if (condensed_too) put_data_file("numbers-condensed.png", digit_sheet(condensed_cell, true));
  font_numbers_load();
}

struct plate {
  int width, height;
  std::vector<unsigned char> rgba;  // exactly width x height pixels
  plate(int w, int h) : width(w), height(h), rgba((size_t)w * h * 4) {
    for (size_t i = 0; i < rgba.size(); i += 4) rgba[i] = rgba[i + 1] = rgba[i + 2] = 255;
  }
  std::vector<unsigned char> at(int x, int y) const {
    const unsigned char *p = &rgba[((size_t)y * width + x) * 4];
    return {p[0], p[1], p[2], p[3]};
  }
};

static const std::vector<unsigned char> untouched = {255, 255, 255, 0};

TEST(FontLoad, CellsEndAtMarkersAndTheMarkersAreCleared) {
  load_digit_fonts();
  const font &f = font_numbers;
  ASSERT_NE(f.pixels, nullptr);
  EXPECT_EQ(f.width, 401);
  EXPECT_EQ(f.height, cell_height);
  EXPECT_FLOAT_EQ(f.glyphs['3'][0], 120.0f / 401);
  EXPECT_FLOAT_EQ(f.glyphs['3'][2], 160.0f / 401);
  EXPECT_FLOAT_EQ(f.glyphs['9'][2], 400.0f / 401);
  EXPECT_FLOAT_EQ(f.glyphs['9'][3], 1.0f);
  EXPECT_FLOAT_EQ(f.advances['5'], 40.0f / 50);
  EXPECT_FLOAT_EQ(f.advances['A'], 2.0f / 3);
  EXPECT_EQ(f.glyphs['A'][2], 0.0f);
  for (int x : {0, 40, 360, 400})
    EXPECT_EQ(std::vector<unsigned char>(f.pixels + x * 4, f.pixels + x * 4 + 4), untouched) << x;
}

TEST(FontLoad, SheetsWithoutFurtherMarkersRowsAndWrapping) {
  // Two cell rows of two cells, each row's last marker in the last column; column 0
  // marks the second row.
  int w = 9, h = 4;
  std::string rgba((size_t)w * h * 4, '\x20');
  const int markers[] = {0, 4, 8, 2 * w, 2 * w + 6, 2 * w + 8};
  for (int at : markers) memcpy(&rgba[(size_t)at * 4], marker, 4);
  put_data_file("grid.png", png_file(w, h, 4, rgba));
  font f = {};
  font_load(&f, "@grid.png", "abcde-");
  const float n = 9;
  const float expected[6][4] = {{0, 0, 4 / n, 0.5f}, {4 / n, 0, 8 / n, 0.5f},
                                {0, 0.5f, 6 / n, 1}, {6 / n, 0.5f, 8 / n, 1},
                                {0, 0, 4 / n, 0.5f}, {4 / n, 0, 8 / n, 0.5f}};
  for (int i = 0; i < 6; i++)
    for (int k = 0; k < 4; k++)
      EXPECT_FLOAT_EQ(f.glyphs[(unsigned char)"abcde-"[i]][k], expected[i][k]) << i << " " << k;
  EXPECT_FLOAT_EQ(f.advances[(unsigned char)' '], f.advances[(unsigned char)'-']);
  for (int at : markers)
    EXPECT_EQ(std::vector<unsigned char>(f.pixels + at * 4, f.pixels + at * 4 + 4), untouched);
  free(f.pixels);
  f.pixels = nullptr;

  // Row 0 without a further marker: one cell as wide as the image.
  w = 8;
  rgba.assign((size_t)w * h * 4, '\x20');
  memcpy(&rgba[0], marker, 4);
  put_data_file("wide.png", png_file(w, h, 4, rgba));
  font_load(&f, "@wide.png", "xy");
  EXPECT_FLOAT_EQ(f.glyphs['x'][2], 1.0f);
  EXPECT_FLOAT_EQ(f.glyphs['y'][0], 0.0f);
  EXPECT_FLOAT_EQ(f.advances['y'], 8.0f / 4);
  font_load(&f, "@missing.png", "xy");
  EXPECT_EQ(f.pixels, nullptr);
  EXPECT_FLOAT_EQ(f.advances['x'], 2.0f / 3);
}

TEST(NumberPlate, DigitsAreCentredAndCondensedWhenWiderThanNineEighths) {
  load_digit_fonts();
  const struct {
    int width;
    const char *digits;
    bool condensed;
  } cases[] = {
      {128, "12", false},
      {128, "1234", true},
      {107, "123", false},  // 120 texels: exactly 107 * 9 / 8
      {106, "123", true},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << c.digits << " on " << c.width);
    plate p(c.width, 128);
    font_blit_numbers(p.rgba.data(), p.width, p.height, 1, 1, 1, 1, c.digits);
    int cell = c.condensed ? condensed_cell : normal_cell, n = (int)strlen(c.digits);
    int x = c.width / 2 - cell * n / 2, y = 64 - cell_height / 2;
    for (int i = 0; i < n; i++)
      EXPECT_EQ(p.at(x + i * cell + cell / 2, y + 1), digit_colour(c.digits[i] - '0', c.condensed));
    EXPECT_EQ(p.at(x + cell / 2, y - 1), untouched);
    EXPECT_EQ(p.at(x + cell / 2, y + cell_height), untouched);
    if (x <= 0) continue;  // wider than the plate
    EXPECT_EQ(p.at(x - 1, y + 1), untouched);
    EXPECT_EQ(p.at(x, y), untouched);  // the cleared marker blends in nothing
    EXPECT_EQ(p.at(x + n * cell - 1, y + cell_height - 1),
              digit_colour(c.digits[n - 1] - '0', c.condensed));
    EXPECT_EQ(p.at(x + n * cell, y + 1), untouched);
  }
}

TEST(NumberPlate, ClippedOnAllFourSides) {
  load_digit_fonts();
  // Wider than the plate even condensed, and taller than it.
  for (const auto &size : {std::pair{20, 20}, std::pair{1, 1}, std::pair{200, 10}}) {
    plate p(size.first, size.second);
    font_blit_numbers(p.rgba.data(), p.width, p.height, 1, 1, 1, 1, "00000000");
    for (int y = 0; y < p.height; y++)
      for (int x = 0; x < p.width; x++)
        ASSERT_EQ(p.at(x, y), digit_colour(0, true)) << x << "," << y;
  }
}

TEST(NumberPlate, BlendsByColourAndOpacity) {
  load_digit_fonts();
  plate p(128, 128);
  font_blit_numbers(p.rgba.data(), 128, 128, 0.5f, 1, 1, 0.4f, "1");
  // 0.6 of the white plate and 0.4 of the digit (30, 100, 200), its red at half colour;
  // alpha 0.4 squared.
  EXPECT_EQ(p.at(64, 64), (std::vector<unsigned char>{159, 193, 233, 41}));
}

TEST(NumberPlate, MissingFontsLeaveThePlateOrTheWideNumber) {
  load_digit_fonts(false);
  plate p(20, 128);
  font_blit_numbers(p.rgba.data(), 20, 128, 1, 1, 1, 1, "00");
  EXPECT_EQ(p.at(0, 64), digit_colour(0, false));  // the normal digits, clipped
  font_load(&font_numbers, "@missing.png", "0123456789");
  plate blank(20, 128);
  font_blit_numbers(blank.rgba.data(), 20, 128, 1, 1, 1, 1, "00");
  EXPECT_EQ(blank.rgba, plate(20, 128).rgba);
}

TEST(NumberPlate, ThePlateTextureIsCountedButNotShared) {
  load_digit_fonts();
  uint32_t id = texture_from_number("42", 128, 128);
  EXPECT_NE(id, 0u);
  EXPECT_EQ(texture_memory_used, chain_bytes(128, 128, 4));
  EXPECT_EQ(texture_name(id), nullptr);
  EXPECT_EQ(texture_from_number("42", 0, 128), 0u);
}
