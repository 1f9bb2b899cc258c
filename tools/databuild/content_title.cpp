// The title picture the loading screen shows, "title.ppm" in "base.vrk": the game's
// name in heavy capitals over an evening sky and a line of dirt hills with a jump.
// Integer arithmetic on a grid of sub-samples only, so every build makes the same bytes.
#include <cstdint>

#include "databuild.h"

enum {
  side = 256,       // pixels of the square picture
  sub = 4,          // sub-samples per pixel side
  glyph_w = 5,      // cells of a capital
  glyph_h = 7,
  cell = 6,         // pixels per glyph cell
  letter_gap = 4,   // pixels between capitals
  title_top = 56,   // pixels from the top to the capitals
};

// Rows top first, bit 4 the leftmost cell.
static const uint8_t glyph_t[glyph_h] = {0x1f, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04};
static const uint8_t glyph_a[glyph_h] = {0x0e, 0x11, 0x11, 0x1f, 0x11, 0x11, 0x11};
static const uint8_t glyph_r[glyph_h] = {0x1e, 0x11, 0x11, 0x1e, 0x14, 0x12, 0x11};
static const uint8_t glyph_v[glyph_h] = {0x11, 0x11, 0x11, 0x11, 0x0a, 0x0a, 0x04};
static const uint8_t glyph_e[glyph_h] = {0x1f, 0x10, 0x10, 0x1e, 0x10, 0x10, 0x1f};
static const uint8_t glyph_x[glyph_h] = {0x11, 0x11, 0x0a, 0x04, 0x0a, 0x11, 0x11};
static const uint8_t *const title[] = {glyph_t, glyph_a, glyph_r, glyph_v, glyph_e, glyph_x};
static const int title_letters = 6;

// Height of the hills above the bottom edge at x, in sub-samples: two triangle waves
// and a kicker ramp with its landing, all straight pieces.
static int hill_height(int x) {
  int wave = x % (96 * sub);
  int rise = wave < 48 * sub ? wave : 96 * sub - wave;
  int height = 44 * sub + rise / 3;
  int ramp = x - 150 * sub;
  if (ramp >= 0 && ramp < 30 * sub) height += ramp * 2 / 3;
  return height;
}

// 1 when the sub-sample lies inside a lit cell of the title, or of its shadow when
// shadow is set (offset down and right by 3 pixels).
static int title_covers(int sx, int sy, int shadow) {
  int width = title_letters * glyph_w * cell + (title_letters - 1) * letter_gap;
  int left = (side - width) / 2 * sub, top = title_top * sub;
  if (shadow) {
    left += 3 * sub;
    top += 3 * sub;
  }
  int x = sx - left, y = sy - top;
  if (x < 0 || y < 0 || y >= glyph_h * cell * sub) return 0;
  int pitch = (glyph_w * cell + letter_gap) * sub;
  int letter = x / pitch, in = x % pitch;
  if (letter >= title_letters || in >= glyph_w * cell * sub) return 0;
  int column = in / (cell * sub), row = y / (cell * sub);
  return title[letter][row] >> (glyph_w - 1 - column) & 1;
}

// The colour of one sub-sample, each channel 0..255.
static void title_paint(int sx, int sy, int rgb[3]) {
  int from_bottom = side * sub - sy;
  if (from_bottom < hill_height(sx)) {
    // Dirt, darker lower down, with a lighter crest line.
    int depth = hill_height(sx) - from_bottom;
    int light = depth < 2 * sub ? 40 : 0;
    rgb[0] = 120 + light - depth / 16;
    rgb[1] = 78 + light - depth / 20;
    rgb[2] = 44 + light / 2 - depth / 24;
  } else {
    // Evening sky: deep blue at the top to orange at the horizon.
    int t = sy * 255 / (side * sub);
    rgb[0] = 30 + t * 200 / 255;
    rgb[1] = 50 + t * 90 / 255;
    rgb[2] = 120 - t * 80 / 255;
  }
  if (title_covers(sx, sy, 1)) {
    rgb[0] /= 3;
    rgb[1] /= 3;
    rgb[2] /= 3;
  }
  if (title_covers(sx, sy, 0)) {
    // Warm white capitals, a little darker towards their feet.
    int y = sy - title_top * sub;
    rgb[0] = 255;
    rgb[1] = 240 - y / (2 * sub);
    rgb[2] = 200 - y / sub;
  }
  for (int k = 0; k < 3; k++) rgb[k] = rgb[k] < 0 ? 0 : rgb[k] > 255 ? 255 : rgb[k];
}

int content_title_add(vrk_archive *archive) {
  byte_buffer rgb((size_t)side * side * 3);
  for (int y = 0; y < side; y++)
    for (int x = 0; x < side; x++) {
      int sum[3] = {0, 0, 0};
      for (int sy = 0; sy < sub; sy++)
        for (int sx = 0; sx < sub; sx++) {
          int c[3];
          title_paint(x * sub + sx, y * sub + sy, c);
          for (int k = 0; k < 3; k++) sum[k] += c[k];
        }
      for (int k = 0; k < 3; k++) rgb[((size_t)y * side + x) * 3 + k] = (unsigned char)(sum[k] / (sub * sub));
    }
  byte_buffer ppm;
  return pnm_write_ppm(rgb.data(), side, side, &ppm) && vrk_add(archive, "title.ppm", ppm);
}
