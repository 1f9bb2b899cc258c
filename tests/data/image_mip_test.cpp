// Mip chain sizes and the box filter, with the alpha weighting of RGBA levels.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/image.h"

typedef std::vector<unsigned char> bytes;

TEST(ImageMip, ChainSizesAndRefusals) {
  struct {
    int width, height, channels;
    size_t expected;
  } cases[] = {
      {1, 1, 4, 4},                   // one level
      {5, 3, 3, (15 + 2 + 1) * 3},    // 5x3, 2x1, 1x1
      {4, 1, 4, (4 + 2 + 1) * 4},     // 4x1, 2x1, 1x1
      {1, 8, 1, 8 + 4 + 2 + 1},       // one column
      {16384, 16384, 4, 1431655764},  // exactly the level-0 limit
      {16385, 16384, 4, 0},           // one row past it
      {image_max_side + 1, 1, 3, 0},  // a side past the limit
      {0, 5, 3, 0},                   // empty
      {5, 0, 3, 0},
      {-4, -4, 3, 0},  // negative sides must not multiply to a size
      {image_max_side, image_max_side, 3, 0},
  };
  for (auto &c : cases)
    EXPECT_EQ(image_mip_bytes(c.width, c.height, c.channels), c.expected)
        << c.width << "x" << c.height << "x" << c.channels;
  EXPECT_EQ(image_level_bytes(3, 2, 2), 12u);
  EXPECT_EQ(image_level_bytes(0, 2, 2), 0u);
  EXPECT_EQ(image_level_bytes(image_max_side, image_max_side, 2), 0u);
}

TEST(ImageMip, OnePixelHasNothingBehindIt) {
  bytes pixels = {1, 2, 3, 4, 0xEE};
  image_build_mipmaps_rgba(pixels.data(), 1, 1);
  EXPECT_EQ(pixels, (bytes{1, 2, 3, 4, 0xEE}));
}

TEST(ImageMip, RowOfFourRgbaUsesAlphaWeightedPairs) {
  bytes pixels(image_mip_bytes(4, 1, 4), 0xEE);
  bytes level0 = {200, 0,  0,  255, 0,  200, 0,  0,     // red opaque, green transparent
                  10,  20, 30, 100, 30, 60,  90, 100};  // equal alphas: plain weighting
  std::copy(level0.begin(), level0.end(), pixels.begin());
  image_build_mipmaps_rgba(pixels.data(), 4, 1);
  bytes expected = level0;
  bytes level1 = {200, 0, 0, 127, 20, 40, 60, 100};
  // (200*127 + 20*100) / 227 = 120, (40*100) / 227 = 17, (60*100) / 227 = 26
  bytes level2 = {120, 17, 26, 113};
  expected.insert(expected.end(), level1.begin(), level1.end());
  expected.insert(expected.end(), level2.begin(), level2.end());
  EXPECT_EQ(pixels, expected);
}

TEST(ImageMip, TransparentTexelsLendNoColour) {
  struct {
    const char *name;
    bytes block;     // 2x2 RGBA, rows top to bottom
    bytes expected;  // the 1x1 level
  } cases[] = {
      {"two opaque red, two transparent green",
       {255, 0, 0, 255, 0, 255, 0, 0, 0, 255, 0, 0, 255, 0, 0, 255},
       {255, 0, 0, 127}},
      {"all transparent: plain average",
       {200, 0, 0, 0, 0, 200, 0, 0, 0, 0, 200, 0, 100, 100, 100, 0},
       {75, 75, 75, 0}},
      {"all opaque: plain average",
       {200, 0, 0, 255, 0, 200, 0, 255, 0, 0, 200, 255, 100, 100, 100, 255},
       {75, 75, 75, 255}},
  };
  for (auto &c : cases) {
    bytes pixels = c.block;
    pixels.resize(image_mip_bytes(2, 2, 4));
    image_build_mipmaps_rgba(pixels.data(), 2, 2);
    EXPECT_EQ(bytes(pixels.begin() + 16, pixels.end()), c.expected) << c.name;
  }
}

TEST(ImageMip, RgbBoxFilterDropsTheOddRowAndColumn) {
  // 3x3 -> 1x1 from the top-left 2x2 block only.
  bytes pixels = {10, 0, 0, 20, 0, 0, 99, 99, 99,
                  30, 0, 4, 43, 0, 4, 99, 99, 99,
                  99, 99, 99, 99, 99, 99, 99, 99, 99};
  pixels.resize(image_mip_bytes(3, 3, 3), 0xEE);
  image_build_mipmaps_rgb(pixels.data(), 3, 3);
  EXPECT_EQ(bytes(pixels.begin() + 27, pixels.end()), (bytes{25, 0, 2}));
}

TEST(ImageMip, ColumnOfRgbHalvesInPairs) {
  bytes pixels = {10, 20, 30, 11, 21, 31, 100, 0, 0, 7, 7, 7, 1, 1, 1};  // 1x5
  pixels.resize(image_mip_bytes(1, 5, 3), 0xEE);
  image_build_mipmaps_rgb(pixels.data(), 1, 5);
  EXPECT_EQ(bytes(pixels.begin() + 15, pixels.end()),
            (bytes{10, 20, 30, 53, 3, 3, 31, 11, 16}));
}
