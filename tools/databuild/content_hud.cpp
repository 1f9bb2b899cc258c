// The rider HUD's pictures in "base.vrk": the tachometer dial (the needle is drawn
// over it by the game), the 3 x 3 gear sheet with gears 1 to 6, and the pit board the
// game writes the rider's number, place and lap times on. Drawn in integer arithmetic
// on a grid of sub-samples, so every build makes the same bytes; the few directions
// on the dial come from a series of plain sums and products, the same on any machine.
#include <cstdint>

#include "databuild.h"

enum {
  sub = 4,               // sub-samples per pixel side
  tach_side = 128,       // pixels of the dial
  sheet_side = 128,      // pixels of the gear sheet
  board_side = 256,      // pixels of the pit board's square
  fixed_one = 4096,      // the unit of a direction
  rpm_step = 500,        // rpm between tick marks
  tick_count = 29,       // 0 to 14000 rpm
  red_line_rpm = 12000,  // the dial turns red from here
};

struct rgba_colour {
  int r, g, b, a;
};

// Segments a..g of each digit, bit 0 a (top) to bit 6 g (middle).
static const uint8_t seven_segments[10] = {0x3f, 0x06, 0x5b, 0x4f, 0x66, 0x6d, 0x7d, 0x07, 0x7f, 0x6f};

// Squared distance from (x, y) to the segment (x0, y0)-(x1, y1), all in sub-samples.
static int64_t segment_distance2(int64_t x, int64_t y, int64_t x0, int64_t y0, int64_t x1, int64_t y1) {
  int64_t dx = x1 - x0, dy = y1 - y0, px = x - x0, py = y - y0;
  int64_t length2 = dx * dx + dy * dy, along = px * dx + py * dy;
  if (along <= 0 || length2 == 0) return px * px + py * py;
  if (along >= length2) return (x - x1) * (x - x1) + (y - y1) * (y - y1);
  int64_t across = px * dy - py * dx;
  return across * across / length2;
}

// Distance squared from (x, y) to the lit segments of a digit whose box is centred on
// (cx, cy), w wide and h tall; a large number when none is lit.
static int64_t digit_distance2(int digit, int x, int y, int cx, int cy, int w, int h) {
  int l = cx - w / 2, r = cx + w / 2, t = cy - h / 2, m = cy, b = cy + h / 2;
  const int ends[7][4] = {{l, t, r, t}, {r, t, r, m}, {r, m, r, b}, {l, b, r, b},
                          {l, m, l, b}, {l, t, l, m}, {l, m, r, m}};
  int64_t best = INT64_MAX;
  for (int k = 0; k < 7; k++)
    if (seven_segments[digit] >> k & 1) {
      int64_t d = segment_distance2(x, y, ends[k][0], ends[k][1], ends[k][2], ends[k][3]);
      if (d < best) best = d;
    }
  return best;
}

// Averages the paint function over the sub-samples of every pixel.
template <typename Paint>
static byte_buffer picture_make(int side, Paint paint) {
  byte_buffer rgba((size_t)side * side * 4);
  for (int y = 0; y < side; y++)
    for (int x = 0; x < side; x++) {
      int sum[4] = {0, 0, 0, 0};
      for (int sy = 0; sy < sub; sy++)
        for (int sx = 0; sx < sub; sx++) {
          rgba_colour c = paint(x * sub + sx, y * sub + sy);
          // Colours weighted by their alpha, so edges don't darken toward the clear.
          sum[0] += c.r * c.a, sum[1] += c.g * c.a, sum[2] += c.b * c.a, sum[3] += c.a;
        }
      unsigned char *p = &rgba[((size_t)y * side + x) * 4];
      for (int k = 0; k < 3; k++) p[k] = (unsigned char)(sum[3] ? sum[k] / sum[3] : 255);
      p[3] = (unsigned char)(sum[3] / (sub * sub));
    }
  return rgba;
}

static int picture_add(vrk_archive *archive, const char *name, int side, const byte_buffer &rgba) {
  byte_buffer png;
  return png_write_rgba(rgba.data(), side, side, &png) && vrk_add(archive, name, png);
}

// sin and cos of an angle in radians (|angle| <= pi) by their series, in fixed_one units.
static void direction_of(double angle, int *s, int *c) {
  double sum_s = 0, sum_c = 0, term_s = angle, term_c = 1;
  for (int n = 0; n < 12; n++) {
    sum_s += term_s;
    sum_c += term_c;
    term_s *= -angle * angle / ((2 * n + 2) * (2 * n + 3));
    term_c *= -angle * angle / ((2 * n + 1) * (2 * n + 2));
  }
  *s = (int)(sum_s * (double)fixed_one + (sum_s < 0 ? -0.5 : 0.5));
  *c = (int)(sum_c * (double)fixed_one + (sum_c < 0 ? -0.5 : 0.5));
}

// The dial's direction (image x right, y down) of an engine speed: 0 rpm lies 135
// degrees left of up and every 1000 rpm turns it 16.875 degrees clockwise, as the
// game turns the needle.
static void rpm_direction(int rpm, int *dx, int *dy) {
  double degrees = rpm * 0.016875 - 135;
  int s, c;
  direction_of(degrees * 3.14159265358979323846 / 180, &s, &c);
  *dx = s;
  *dy = -c;
}

struct dial {
  int tick_x[tick_count], tick_y[tick_count];  // directions of the tick marks
  int red_x[2], red_y[2];                      // directions where the red zone starts and ends
};

static rgba_colour dial_paint(const dial *d, int x, int y) {
  const int centre = tach_side * sub / 2, radius = (tach_side / 2 - 1) * sub;
  int64_t px = x - centre, py = y - centre, d2 = px * px + py * py;
  if (d2 > (int64_t)radius * radius) return {0, 0, 0, 0};
  if (d2 > (int64_t)(radius - 3 * sub) * (radius - 3 * sub)) return {200, 200, 200, 255};
  int64_t r = radius - 3 * sub;
  for (int k = 0; k < tick_count; k++) {
    int64_t along = px * d->tick_x[k] + py * d->tick_y[k], across = px * d->tick_y[k] - py * d->tick_x[k];
    int64_t length = (k % 2 ? 6 : 12) * sub, half_width = (k % 2 ? 1 : 2) * sub * fixed_one / 2;
    if (along > (r - length) * fixed_one && across <= half_width && across >= -half_width)
      return {240, 240, 240, 255};
  }
  // The red zone: between its two directions, in the outer ring of the face.
  int64_t after_start = px * d->red_y[0] - py * d->red_x[0], before_end = px * d->red_y[1] - py * d->red_x[1];
  if (d2 > (r - 10 * sub) * (r - 10 * sub) && after_start <= 0 && before_end >= 0) return {200, 30, 30, 255};
  // Thousands at every second thousand, inside the ticks.
  for (int k = 0; k < tick_count; k += 4) {
    int label_r = r - 24 * sub, value = k / 2;
    int cx = centre + label_r * d->tick_x[k] / fixed_one, cy = centre + label_r * d->tick_y[k] / fixed_one;
    const int w = 6 * sub, h = 10 * sub, pitch = 9 * sub, stroke = sub * 3 / 2;
    int64_t best = value >= 10 ? digit_distance2(1, x, y, cx - pitch / 2, cy, w, h) : INT64_MAX;
    int64_t units = digit_distance2(value % 10, x, y, value >= 10 ? cx + pitch / 2 : cx, cy, w, h);
    if ((units < best ? units : best) <= (int64_t)stroke * stroke) return {240, 240, 240, 255};
  }
  return {24, 24, 28, 235};
}

static int tachometer_add(vrk_archive *archive) {
  dial d;
  for (int k = 0; k < tick_count; k++) rpm_direction(k * rpm_step, &d.tick_x[k], &d.tick_y[k]);
  rpm_direction(red_line_rpm, &d.red_x[0], &d.red_y[0]);
  rpm_direction((tick_count - 1) * rpm_step, &d.red_x[1], &d.red_y[1]);
  return picture_add(archive, "tach.png", tach_side,
                     picture_make(tach_side, [&](int x, int y) { return dial_paint(&d, x, y); }));
}

// Gear g (0 = first) in column g mod 3, row g / 3: the digit g + 1 in white with a
// black edge, on clear; the last three cells stay empty.
static rgba_colour gear_paint(int x, int y) {
  const int full = sheet_side * sub;
  int column = x * 3 / full, row = y * 3 / full, gear = row * 3 + column;
  if (gear >= 6) return {0, 0, 0, 0};
  int cx = (2 * column + 1) * full / 6, cy = (2 * row + 1) * full / 6;
  int64_t d2 = digit_distance2(gear + 1, x, y, cx, cy, 18 * sub, 28 * sub);
  const int64_t stroke = 3 * sub, edge = 5 * sub;
  if (d2 <= stroke * stroke) return {255, 255, 255, 255};
  if (d2 <= edge * edge) return {0, 0, 0, 255};
  return {0, 0, 0, 0};
}

// The board spans the rows between t 0.1875 and 0.875 of the square, as the game
// maps it: a light board with rounded corners and a dark frame.
static rgba_colour board_paint(int x, int y) {
  const int left = 4 * sub, right = (board_side - 4) * sub, top = board_side * sub * 3 / 16,
            bottom = board_side * sub * 7 / 8, corner = 12 * sub, frame = 5 * sub;
  int cx = x < left + corner ? left + corner : x > right - corner ? right - corner : x;
  int cy = y < top + corner ? top + corner : y > bottom - corner ? bottom - corner : y;
  int64_t dx = x - cx, dy = y - cy, d2 = dx * dx + dy * dy;
  if (x < left || x >= right || y < top || y >= bottom || d2 > (int64_t)corner * corner)
    return {30, 30, 30, 0};
  int inner = corner - frame;
  int in_frame = x < left + frame || x >= right - frame || y < top + frame || y >= bottom - frame ||
                 d2 > (int64_t)inner * inner;
  return in_frame ? rgba_colour{30, 30, 30, 255} : rgba_colour{240, 236, 222, 255};
}

int content_hud_add(vrk_archive *archive) {
  return tachometer_add(archive) &&
         picture_add(archive, "shifter.png", sheet_side, picture_make(sheet_side, gear_paint)) &&
         picture_add(archive, "pitboard.png", board_side, picture_make(board_side, board_paint));
}
