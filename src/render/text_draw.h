// Text on screen: the bitmap text font drawn as textured quads one unit high, its
// measuring, and the 2-D overlay grid that menus and overlays place their text on.
// The digit fonts of the number plates are loaded here too but live in data/font.h.
#pragma once

#include "data/font.h"

extern font font_text;  // "@font.png": '!' to '~', uploaded; its pixels are freed

// One glyph's quad in line-height units, with its texture coordinates.
struct font_quad {
  float x0, y0, x1, y1;  // left, bottom, right, top
  float u0, v0, u1, v1;  // u0, v0 at the top-left corner of the cell
};

// Loads the text font (uploaded, pixels freed) and both digit fonts (kept in memory).
void font_load_all(void);

// Width of the text's last line in line heights.
float font_text_width(const char *text);
// Moves the pen (x, y) of a text over one character of the text font; 1 with the
// character's quad when it draws one. Lines go down: a line feed lowers y by 1.
int font_pen_step(unsigned char c, float *x, float *y, font_quad *quad);

// With the current model-view matrix: the first line's cells stand on y = 0, each line
// one unit high. Nothing is drawn while the text font has no texture.
void font_draw_text(float r, float g, float b, float a, const char *text);
void font_draw_text_white(const char *text);
// A black copy at half the alpha, 1/16 of a line to the lower right, under the text.
void font_draw_text_shadowed(float r, float g, float b, float a, const char *text);
void font_draw_text_shadowed_white(const char *text);

// Where an overlay grid lies in the view: the GL transform and the pixel mapping.
struct overlay_mapping {
  float translate[3];  // view position of the grid point (0, 0), z = -1
  float scale;         // view units per grid unit
  float origin[2];     // added to a grid point before scaling to pixels
  float pixels[2];     // pixels per grid unit, x right and y down the window
};

// The overlay grid G units tall over the view's centred 4:3 region, its origin at the
// region's top-left corner and moved by (x, y), for view extents ex, ey at distance 1
// and a view of width x height pixels.
overlay_mapping overlay_map(float grid_height, float x, float y, float ex, float ey,
                            float width, float height);
// Pushes the model-view matrix of that grid for the current view and returns its pixel
// mapping: a grid point (gx, gy) lies at pixel ((gx + origin[0]) * scale[0],
// (gy + origin[1]) * scale[1]) from the window's top-left corner. The caller pops.
void overlay_push(float grid_height, float x, float y, float origin[2], float scale[2]);
