// Cutting a font image into glyph cells. The colour of pixel (0, 0) marks cell corners:
// marks along the top line of a cell row end its cells, marks down column 0 end the cell
// rows. The marks are cleared before the image is kept.
#include <cstdlib>
#include <cstring>

#include "data/font.h"
#include "data/image.h"

struct font_sheet {
  unsigned char *pixels;    // RGBA level 0
  int32_t width;            // pixels
  int32_t height;           // pixels
  unsigned char marker[4];  // the colour of pixel (0, 0)
};

static unsigned char *sheet_pixel(const font_sheet *s, int32_t x, int32_t y) {
  return s->pixels + ((size_t)y * s->width + x) * 4;
}

static int sheet_marked(const font_sheet *s, int32_t x, int32_t y) {
  return memcmp(sheet_pixel(s, x, y), s->marker, 4) == 0;
}

// The first marked column right of x in row y, or the width.
static int32_t next_column(const font_sheet *s, int32_t y, int32_t x) {
  for (x++; x < s->width; x++)
    if (sheet_marked(s, x, y)) return x;
  return s->width;
}

// The first marked row below y in column 0, or the height.
static int32_t next_row(const font_sheet *s, int32_t y) {
  for (y++; y < s->height; y++)
    if (sheet_marked(s, 0, y)) return y;
  return s->height;
}

static void font_cut(font *f, const font_sheet *s, const char *order) {
  float w = (float)s->width, h = (float)s->height;
  int32_t x0 = 0, y0 = 0, x1 = next_column(s, 0, 0), y1 = next_row(s, 0);
  for (const unsigned char *c = (const unsigned char *)order; *c; c++) {
    // Past the last cell of a row; past the last row, back to the first.
    if (x1 == s->width) {
      y0 = y1 == s->height ? 0 : y1;
      x0 = 0;
      x1 = next_column(s, y0, 0);
      y1 = next_row(s, y0);
    }
    f->glyphs[*c][0] = (float)x0 / w;
    f->glyphs[*c][1] = (float)y0 / h;
    f->glyphs[*c][2] = (float)x1 / w;
    f->glyphs[*c][3] = (float)y1 / h;
    f->advances[*c] = (float)(x1 - x0) / (float)(y1 - y0);
    x0 = x1;
    x1 = next_column(s, y0, x0);
  }
  f->advances[(unsigned char)' '] = f->advances[(unsigned char)'-'];
}

static void sheet_clear_markers(font_sheet *s) {
  static const unsigned char clear[4] = {255, 255, 255, 0};
  for (int32_t y = 0; y < s->height; y = next_row(s, y)) {
    for (int32_t x = next_column(s, y, 0); x < s->width; x = next_column(s, y, x))
      memcpy(sheet_pixel(s, x, y), clear, 4);
    if (y > 0) memcpy(sheet_pixel(s, 0, y), clear, 4);
  }
  memcpy(sheet_pixel(s, 0, 0), clear, 4);
}

void font_load(font *f, const char *name, const char *order) {
  free(f->pixels);
  memset(f, 0, sizeof *f);
  for (float &advance : f->advances) advance = 2.0f / 3.0f;
  font_sheet s;
  if (!image_read_rgba(name, &s.pixels, &s.width, &s.height)) return;
  memcpy(s.marker, s.pixels, 4);
  font_cut(f, &s, order);
  sheet_clear_markers(&s);
  image_build_mipmaps_rgba(s.pixels, s.width, s.height);
  f->pixels = s.pixels;
  f->width = s.width;
  f->height = s.height;
}
