// Number plates: the digits of a race number blended in software into an RGBA image,
// centred and clipped to it, and the clamped texture made from that for a bike.
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "data/font.h"
#include "data/image.h"
#include "data/texture.h"
#include "data/util.h"

font font_numbers;
font font_numbers_condensed;

void font_numbers_load(void) {
  font_load(&font_numbers, "@numbers.png", "0123456789");
  font_load(&font_numbers_condensed, "@numbers-condensed.png", "0123456789");
}

// A glyph's cell in texels of its font image.
struct glyph_cell {
  int32_t x0, y0, x1, y1;
};

static glyph_cell font_cell(const font *f, unsigned char c) {
  const float *g = f->glyphs[c];
  return {(int32_t)lroundf(g[0] * (float)f->width), (int32_t)lroundf(g[1] * (float)f->height),
          (int32_t)lroundf(g[2] * (float)f->width), (int32_t)lroundf(g[3] * (float)f->height)};
}

// The text's width summed over its cells and the tallest cell, in texels.
static void font_measure(const font *f, const char *text, int64_t *width, int32_t *height) {
  *width = 0;
  *height = 0;
  for (const unsigned char *c = (const unsigned char *)text; *c; c++) {
    glyph_cell cell = font_cell(f, *c);
    *width += cell.x1 - cell.x0;
    if (cell.y1 - cell.y0 > *height) *height = cell.y1 - cell.y0;
  }
}

static unsigned char unit_to_byte(float v) {
  long byte = lroundf(255.0f * v);
  return (unsigned char)(byte < 0 ? 0 : byte > 255 ? 255 : byte);
}

static void blend_pixel(unsigned char *d, const unsigned char *s, const float colour[3], float a) {
  float alpha = (float)s[3] / 255.0f * a;
  for (int k = 0; k < 3; k++)
    d[k] =
        unit_to_byte((float)d[k] / 255.0f * (1 - alpha) + (float)s[k] / 255.0f * colour[k] * alpha);
  d[3] = unit_to_byte(alpha * alpha + (float)d[3] / 255.0f * (1 - alpha));
}

// Copies one cell with its top-left corner at (x, y), clipped on all four sides.
static void blit_cell(unsigned char *rgba, int32_t width, int32_t height, const font *f,
                      glyph_cell cell, int64_t x, int64_t y, const float colour[3], float a) {
  int64_t first_x = x < 0 ? -x : 0, first_y = y < 0 ? -y : 0;
  int64_t last_x = cell.x1 - cell.x0, last_y = cell.y1 - cell.y0;
  if (x + last_x > width) last_x = width - x;
  if (y + last_y > height) last_y = height - y;
  for (int64_t j = first_y; j < last_y; j++)
    for (int64_t i = first_x; i < last_x; i++)
      blend_pixel(rgba + ((size_t)(y + j) * width + (size_t)(x + i)) * 4,
                  f->pixels + ((size_t)(cell.y0 + j) * f->width + (size_t)(cell.x0 + i)) * 4,
                  colour, a);
}

void font_blit_numbers(unsigned char *rgba, int32_t width, int32_t height, float r, float g,
                       float b, float a, const char *text) {
  const font *f = &font_numbers;
  if (!f->pixels) return;
  int64_t text_width;
  int32_t text_height;
  font_measure(f, text, &text_width, &text_height);
  if (text_width > width * 9 / 8 && font_numbers_condensed.pixels) {
    f = &font_numbers_condensed;
    font_measure(f, text, &text_width, &text_height);
  }
  const float colour[3] = {r, g, b};
  int64_t x = width / 2 - text_width / 2, y = height / 2 - text_height / 2;
  for (const unsigned char *c = (const unsigned char *)text; *c; c++) {
    glyph_cell cell = font_cell(f, *c);
    blit_cell(rgba, width, height, f, cell, x, y, colour, a);
    x += cell.x1 - cell.x0;
  }
}

// Clears the outermost ring of pixels of every level, so a clamped plate fades out at
// its edge at every distance.
static void plate_clear_rings(unsigned char *level, int32_t width, int32_t height) {
  static const unsigned char clear[4] = {255, 255, 255, 0};
  for (;;) {
    for (int32_t y = 0; y < height; y++)
      for (int32_t x = 0; x < width; x++)
        if (y == 0 || y == height - 1 || x == 0 || x == width - 1)
          memcpy(level + ((size_t)y * width + x) * 4, clear, 4);
    if (width == 1 && height == 1) return;
    level += (size_t)width * height * 4;
    width = width > 1 ? width / 2 : 1;
    height = height > 1 ? height / 2 : 1;
  }
}

uint32_t texture_from_number(const char *digits, int32_t width, int32_t height) {
  size_t bytes = image_mip_bytes(width, height, 4);
  if (!bytes) return 0;
  unsigned char *plate = (unsigned char *)xmalloc(bytes);
  static const unsigned char clear[4] = {255, 255, 255, 0};
  for (size_t i = 0; i < (size_t)width * height; i++) memcpy(plate + i * 4, clear, 4);
  font_blit_numbers(plate, width, height, 1, 1, 1, 1, digits);
  image_build_mipmaps_rgba(plate, width, height);
  plate_clear_rings(plate, width, height);
  uint32_t id = texture_upload(plate, width, height, 4, 0, 0);
  free(plate);
  return id;
}
