// The bitmap font record and the cutting of a font image into glyph cells by its
// marker colour, shared by the text font and the two digit fonts; the digit fonts
// stay in memory only, for the number plates blitted in software.
#pragma once

#include <cstdint>

struct font {
  uint32_t texture;       // GL texture id; 0 when not uploaded (only the text font is)
  unsigned char *pixels;  // RGBA mip buffer with the markers cleared, or null
  int32_t width;          // image width in pixels
  int32_t height;         // image height in pixels
  float glyphs[256][4];   // u0, v0, u1, v1 of each character's cell, fractions of the image
  float advances[256];    // cell width over cell height: the advance in line heights
};

extern font font_numbers;            // "@numbers.png"
extern font font_numbers_condensed;  // "@numbers-condensed.png", for numbers too wide

// Cuts the image into cells for the characters of order, in order; a missing image
// leaves the font empty (no pixels, no cells, every advance 2/3).
void font_load(font *f, const char *name, const char *order);
// Loads both digit fonts.
void font_numbers_load(void);
// Blends the digits of text into an RGBA level 0 of width x height, centred and clipped
// to it, in the colour (r, g, b) at opacity a; the condensed digits when the number is
// wider than 9/8 of the image.
void font_blit_numbers(unsigned char *rgba, int32_t width, int32_t height, float r, float g,
                       float b, float a, const char *text);
