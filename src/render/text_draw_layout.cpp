// Text metrics and the pen walk over a text, shared by the drawing and the measuring,
// in line-height units; no GL.
#include <cmath>

#include "render/text_draw.h"

static float space_advance(void) { return font_text.advances[(unsigned char)' ']; }

// The next tab stop strictly beyond x: stops are eight spaces apart.
static float tab_stop(float x) {
  float stop = 8 * space_advance();
  return stop * floorf(x / stop) + stop;
}

float font_text_width(const char *text) {
  float width = 0;
  for (const unsigned char *c = (const unsigned char *)text; *c; c++) {
    if (*c == '\t')
      width = tab_stop(width);
    else if (*c == '\n' || *c == '\r')
      width = 0;
    else
      width += font_text.advances[*c];
  }
  return width;
}

int font_pen_step(unsigned char c, float *x, float *y, font_quad *quad) {
  switch (c) {
    case '\t':
      *x = tab_stop(*x);
      return 0;
    case '\n':
      *y -= 1;
      *x = 0;
      return 0;
    case '\r':
      *x = 0;
      return 0;
    case ' ':
      *x += space_advance();
      return 0;
  }
  const float *g = font_text.glyphs[c];
  float advance = font_text.advances[c];
  *quad = {*x, *y, *x + advance, *y + 1, g[0], g[1], g[2], g[3]};
  *x += advance;
  return 1;
}
