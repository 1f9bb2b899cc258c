// The textures of "base.vrk": the two digit sheets of the number plates, an animated
// flag for the flaggers, the riding gear, helmet, wheel and bike graphics variants
// that the menus and the robot roster offer, and the roost particle a tile type throws
// when its roost line names no texture. All drawn here, in integer arithmetic, so
// every build makes the same bytes.
#include <cstdint>
#include <string>

#include "databuild.h"

enum {
  digit_cell_height = 64,  // pixels of a digit cell, both sheets
  sub_samples = 4,         // samples per pixel side when drawing a segment's coverage
  flag_side = 32,          // pixels of the flag's frames
  flag_frames = 4,
  variant_side = 64,  // pixels of a variant texture
  roost_side = 32,    // pixels of the roost particle
};

// A digit sheet: one row of ten cells ("0" to "9"), each cell's top-left pixel in the
// marker colour and one more marker in the column behind the last cell, where the
// game's cutter looks for the end of a row; glyphs black on transparent white.
struct digit_style {
  const char *name;  // data name
  int cell_width;    // pixels per cell
  int margin;        // blank pixels around a glyph
  int stroke;        // segment thickness
};

// Three normal digits (132 pixels) fit a 128-pixel plate within their margins; from
// four on the plate takes the condensed ones, and four of those fit it exactly.
static const digit_style digit_styles[] = {
    {"numbers.png", 44, 4, 8},
    {"numbers-condensed.png", 32, 3, 6},
};

static const unsigned char marker_colour[4] = {255, 0, 255, 255};

// Segments a..g of each digit: bit 0 top, 1 top right, 2 bottom right, 3 bottom,
// 4 bottom left, 5 top left, 6 middle.
static const uint8_t digit_segments[10] = {0x3f, 0x06, 0x5b, 0x4f, 0x66,
                                           0x6d, 0x7d, 0x07, 0x7f, 0x6f};

// A segment as a hexagon, in sub-sample units: along its length the ends are pointed.
struct segment_shape {
  int cx, cy;       // centre
  int half_length;  // centre to the points
  int half_stroke;  // centre to the long sides
  int vertical;     // 1: runs down, 0: runs across
};

static int segment_covers(const segment_shape *s, int x, int y) {
  int along = s->vertical ? y - s->cy : x - s->cx, across = s->vertical ? x - s->cx : y - s->cy;
  if (along < 0) along = -along;
  if (across < 0) across = -across;
  return across <= s->half_stroke && along + across <= s->half_length;
}

// The seven segments of a glyph box (in sub-samples), with a small gap at each joint.
static void segment_layout(int x0, int y0, int x1, int y1, int stroke, segment_shape out[7]) {
  int half = stroke / 2, gap = sub_samples;
  int left = x0 + half, right = x1 - half, top = y0 + half, bottom = y1 - half;
  int middle = (top + bottom) / 2, across = (right - left) / 2 - gap;
  int upper = (middle - top) / 2 - gap, lower = (bottom - middle) / 2 - gap;
  int mid_x = (left + right) / 2;
  out[0] = {mid_x, top, across, half, 0};
  out[1] = {right, (top + middle) / 2, upper, half, 1};
  out[2] = {right, (middle + bottom) / 2, lower, half, 1};
  out[3] = {mid_x, bottom, across, half, 0};
  out[4] = {left, (middle + bottom) / 2, lower, half, 1};
  out[5] = {left, (top + middle) / 2, upper, half, 1};
  out[6] = {mid_x, middle, across, half, 0};
}

static void draw_digit(byte_buffer *rgba, int sheet_width, const digit_style *style, int digit) {
  const int n = sub_samples;
  int cell_x = digit * style->cell_width;
  segment_shape segments[7];
  segment_layout(style->margin * n, style->margin * n, (style->cell_width - style->margin) * n,
                 (digit_cell_height - style->margin) * n, style->stroke * n, segments);
  for (int y = 0; y < digit_cell_height; y++)
    for (int x = 0; x < style->cell_width; x++) {
      int covered = 0;
      for (int sy = 0; sy < n; sy++)
        for (int sx = 0; sx < n; sx++)
          for (int k = 0; k < 7; k++)
            if ((digit_segments[digit] >> k & 1) &&
                segment_covers(&segments[k], x * n + sx, y * n + sy)) {
              covered++;
              break;
            }
      if (!covered) continue;
      unsigned char *p = &(*rgba)[((size_t)y * sheet_width + cell_x + x) * 4];
      p[0] = p[1] = p[2] = 0;
      p[3] = (unsigned char)(covered * 255 / (n * n));
    }
}

static int add_digit_sheet(vrk_archive *archive, const digit_style *style) {
  int width = style->cell_width * 10 + 1;
  byte_buffer rgba((size_t)width * digit_cell_height * 4);
  for (size_t i = 0; i < rgba.size(); i += 4) {
    rgba[i] = rgba[i + 1] = rgba[i + 2] = 255;
    rgba[i + 3] = 0;
  }
  for (int digit = 0; digit < 10; digit++) draw_digit(&rgba, width, style, digit);
  for (int cell = 0; cell <= 10; cell++)
    for (int k = 0; k < 4; k++) rgba[(size_t)cell * style->cell_width * 4 + k] = marker_colour[k];
  byte_buffer png;
  return png_write_rgba(rgba.data(), width, digit_cell_height, &png) &&
         vrk_add(archive, style->name, png);
}

// A black and white chequered flag rippling to the right: frame f shifts the ripple by
// a quarter of its wavelength. A triangle wave keeps it in integers.
static byte_buffer flag_frame(int frame) {
  byte_buffer rgba((size_t)flag_side * flag_side * 4);
  for (int y = 0; y < flag_side; y++)
    for (int x = 0; x < flag_side; x++) {
      int phase = (x + frame * 4) % 16, wave = phase < 8 ? phase : 16 - phase;  // 0..8
      int ripple_y = y + (wave - 4) * x / flag_side;
      int shade = wave * 8;  // folds facing away are darker
      unsigned char *p = &rgba[((size_t)y * flag_side + x) * 4];
      int white = ((x / 8) + ((ripple_y + 8) / 8)) & 1;
      int value = (white ? 240 : 24) - shade / (white ? 1 : 4);
      p[0] = p[1] = p[2] = (unsigned char)value;
      // The cloth hangs free: its lower right corner flaps out of the square.
      p[3] = ripple_y >= 0 && ripple_y < flag_side ? 255 : 0;
    }
  return rgba;
}

// Frames 0 to 2 inline, frame 3 in a PNG file of its own, so both kinds of frame ship.
static int add_flag(vrk_archive *archive) {
  seq_animation anim = {{0, 1, 2, 3, 2, 1}, 8, 1, {}};
  byte_buffer png;
  for (int f = 0; f < flag_frames; f++) {
    seq_frame frame = {"", flag_side, flag_side, flag_frame(f)};
    if (f == flag_frames - 1) {
      if (!png_write_rgba(frame.rgba.data(), flag_side, flag_side, &png) ||
          !vrk_add(archive, "textures/flag_wave_frame3.png", png))
        return 0;
      frame = {"@textures/flag_wave_frame3.png", 0, 0, {}};
    }
    anim.frames.push_back(frame);
  }
  byte_buffer seq;
  return seq_write(&anim, &seq) && vrk_add(archive, "textures/flag_wave.seq", seq);
}

// A variant texture: a base colour with a stripe of a second colour across the middle
// and a darker band along the bottom.
struct variant_colours {
  const char *name;  // data name
  unsigned char base[3], stripe[3];
};

static const variant_colours variants[] = {
    {"rider_body-alt1.png", {200, 30, 30}, {240, 240, 240}},
    {"rider_body-alt2.png", {30, 60, 200}, {250, 210, 20}},
    {"rider_body-alt3.png", {30, 150, 40}, {20, 20, 20}},
    {"rider_head-alt1.png", {240, 240, 240}, {200, 30, 30}},
    {"rider_head-alt2.png", {20, 20, 20}, {250, 120, 10}},
    {"rider_head-alt3.png", {250, 210, 20}, {30, 60, 200}},
    {"wheels-alt1.png", {20, 20, 20}, {250, 210, 20}},
    {"wheels-alt2.png", {40, 40, 40}, {200, 30, 30}},
    {"crf250-alt1.png", {210, 20, 20}, {255, 255, 255}},
    {"crf250-alt2.png", {255, 255, 255}, {210, 20, 20}},
    {"kx250f-alt1.png", {60, 200, 40}, {20, 20, 20}},
    {"kx250f-alt2.png", {20, 20, 20}, {60, 200, 40}},
    {"rmz250-alt1.png", {250, 220, 0}, {20, 40, 160}},
    {"rmz250-alt2.png", {20, 40, 160}, {250, 220, 0}},
    {"yz250f-alt1.png", {20, 50, 200}, {255, 255, 255}},
    {"yz250f-alt2.png", {255, 255, 255}, {20, 50, 200}},
    {"yz250f_se-alt1.png", {240, 240, 240}, {20, 50, 200}},
    {"yz250f_se-alt2.png", {20, 20, 20}, {250, 200, 0}},
    {"cr125-alt1.png", {210, 20, 20}, {20, 20, 20}},
    {"cr125-alt2.png", {20, 20, 20}, {210, 20, 20}},
    {"kx125-alt1.png", {60, 200, 40}, {255, 255, 255}},
    {"kx125-alt2.png", {255, 255, 255}, {60, 200, 40}},
    {"rm125-alt1.png", {250, 220, 0}, {20, 20, 20}},
    {"rm125-alt2.png", {20, 20, 20}, {250, 220, 0}},
    {"yz125-alt1.png", {20, 50, 200}, {250, 200, 0}},
    {"yz125-alt2.png", {250, 200, 0}, {20, 50, 200}},
};

static int add_variant(vrk_archive *archive, const variant_colours *v) {
  byte_buffer rgb((size_t)variant_side * variant_side * 3), png;
  for (int y = 0; y < variant_side; y++)
    for (int x = 0; x < variant_side; x++) {
      int stripe = y >= variant_side * 3 / 8 && y < variant_side * 5 / 8;
      int band = y >= variant_side * 7 / 8;
      for (int k = 0; k < 3; k++) {
        int value = stripe ? v->stripe[k] : v->base[k];
        rgb[((size_t)y * variant_side + x) * 3 + k] = (unsigned char)(band ? value / 2 : value);
      }
    }
  return png_write_rgb(rgb.data(), variant_side, variant_side, &png) &&
         vrk_add(archive, v->name, png);
}

// "@roost.png": a soft round puff, near white so the roost colour of each tile type
// tints it, opaque in the middle and fading as (1 - r^2)^2 to nothing at the rim, a
// little lighter towards the top left as if lit from there.
static int add_roost(vrk_archive *archive) {
  const int rim2 = roost_side * roost_side;  // squared radius in half pixels
  byte_buffer rgba((size_t)roost_side * roost_side * 4), png;
  for (int y = 0; y < roost_side; y++)
    for (int x = 0; x < roost_side; x++) {
      int dx = 2 * x + 1 - roost_side, dy = 2 * y + 1 - roost_side, inside = rim2 - dx * dx - dy * dy;
      if (inside < 0) inside = 0;
      unsigned char *p = &rgba[((size_t)y * roost_side + x) * 4];
      p[0] = p[1] = p[2] = (unsigned char)(216 - (dx + dy) * 20 / roost_side);  // 178..254
      p[3] = (unsigned char)(255 * inside / rim2 * inside / rim2);
    }
  return png_write_rgba(rgba.data(), roost_side, roost_side, &png) && vrk_add(archive, "roost.png", png);
}

int content_textures_add(vrk_archive *archive) {
  for (const digit_style &style : digit_styles)
    if (!add_digit_sheet(archive, &style)) return 0;
  for (const variant_colours &v : variants)
    if (!add_variant(archive, &v)) return 0;
  return add_flag(archive) && add_roost(archive);
}
