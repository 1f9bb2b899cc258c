// Changing the ground's shading in place: the editor re-lights a rectangle, and thrown
// dirt digs or piles the ground a little and darkens it, keeping the marks already
// made around it while re-lighting them for the new slope. The race tick dithers the
// rounding, so repeated small marks still add up.
#include <cmath>

#include "data/terrain.h"

// Edits the shading bytes, three per height sample. What a mark has left is not stored separately:
// it is the deviation of the stored byte from the lit colour of terrain_shade_vertex.
// terrain_shade_mark therefore reads deviations before it moves a height and has
// terrain_shade_blend put them back on the new lit colour, while terrain_reshade_rect writes the
// plain lit colour.
static int32_t clamp_int(int32_t v, int32_t low, int32_t high) { return v < low ? low : (v > high ? high : v); }

// Stored shading minus the lit colour, per channel.
static void shade_deviation(const terrain *t, const terrain_light *light, int32_t gx, int32_t gz, int32_t e[3]) {
  int32_t last = t->grid_size - 1;
  gx = clamp_int(gx, 0, last);
  gz = clamp_int(gz, 0, last);
  unsigned char lit[3];
  terrain_shade_vertex(t, light, gx, gz, lit);
  const unsigned char *s = t->shading + ((size_t)gz * t->grid_size + gx) * 3;
  for (int k = 0; k < 3; k++) e[k] = (int32_t)s[k] - (int32_t)lit[k];
}

// Moves the deviation towards target by the share amount; 1 makes the byte lit plus target.
// Coordinates off the grid act on the nearest edge sample.
void terrain_shade_blend(terrain *t, const terrain_light *light, int32_t gx, int32_t gz, float amount,
                         const float target[3], int32_t tick) {
  int32_t last = t->grid_size - 1;
  gx = clamp_int(gx, 0, last);
  gz = clamp_int(gz, 0, last);
  int32_t e[3];
  shade_deviation(t, light, gx, gz, e);
  // Unsigned arithmetic lets this wrap. Twelve bits give a threshold from 0 to 1, shared by the
  // three channels.
  uint32_t hash = ((uint32_t)gx + (uint32_t)tick + (uint32_t)gz) * 1103515245u + 12345u;
  float threshold = (float)(hash >> 16 & 0xfff) / 4095.0f;
  unsigned char *s = t->shading + ((size_t)gz * t->grid_size + gx) * 3;
  for (int k = 0; k < 3; k++) {
    float o = (target[k] - (float)e[k]) * amount;
    float r = floorf(o);
    // Deviation -10, target -32 and amount 1/16 give o = -1.375 and r = -2, so the step is -1 for
    // thresholds below 0.625, else -2. A whole o has no fraction and is never dithered, so amount
    // 1 restores deviations exactly.
    float v = (float)s[k] + r + (o - r > threshold ? 1.0f : 0.0f);
    s[k] = (unsigned char)(v > 0 ? (v < 255 ? v : 255) : 0);
  }
}

// Weights of the 4 x 4 samples around (fx, fz) in cells: a smooth step falling to 0 at
// a distance of 2 cells, summing to 1.
static void mark_weights(float fx, float fz, int32_t x0, int32_t z0, float w[4][4]) {
  float sum = 0;
  for (int j = 0; j < 4; j++)
    for (int i = 0; i < 4; i++) {
      float dx = (float)(x0 + i) - fx, dz = (float)(z0 + j) - fz;
      float d = sqrtf(dx * dx + dz * dz), u = d / 2;
      // At d = 1, u is 0.5 and the weight before scaling is 1 - 0.75 + 0.25 = 0.5.
      sum += w[j][i] = d <= 2 ? 1 - 3 * u * u + 2 * u * u * u : 0;
    }
  for (int j = 0; j < 4; j++)
    for (int i = 0; i < 4; i++) w[j][i] = sum > 0 ? w[j][i] / sum : 0;
}

void terrain_shade_mark(terrain *t, const terrain_light *light, float x, float z, float height_change,
                        int32_t tick) {
  if (height_change == 0 || !std::isfinite(x) || !std::isfinite(z) || !std::isfinite(height_change)) return;
  static const float dirt[3] = {-32, -64, -64};
  float fx = x / t->cell_size, fz = z / t->cell_size;
  // Keeps the conversions to int below in range.
  if (!(fabsf(fx) < 1e7f && fabsf(fz) < 1e7f)) return;
  // Starting one below the floor centres the window: fx 5.3 covers samples 4 to 7.
  int32_t x0 = (int32_t)floorf(fx) - 1, z0 = (int32_t)floorf(fz) - 1, p = t->grid_size;
  float w[4][4];
  mark_weights(fx, fz, x0, z0, w);
  for (int j = 0; j < 4; j++)
    for (int i = 0; i < 4; i++) {
      int32_t gx = x0 + i, gz = z0 + j;
      float a = w[j][i];
      // Must be read before the height moves, since the lit colours of the neighbours change with
      // it.
      int32_t kept[3][3][3];
      for (int dz = -1; dz <= 1; dz++)
        for (int dx = -1; dx <= 1; dx++) shade_deviation(t, light, gx + dx, gz + dz, kept[dz + 1][dx + 1]);
      // The lock and the grid edge stop only the height change; the shading below is still
      // blended.
      if (gx >= 0 && gz >= 0 && gx < p && gz < p && !t->change_locked) {
        float &h = t->heights[gx + gz * p];
        h += height_change * a;
        if (h > t->height_max) t->height_max = h;
        if (h < t->height_min) t->height_min = h;
        t->changed = 1;
      }
      for (int dz = -1; dz <= 1; dz++)
        for (int dx = -1; dx <= 1; dx++) {
          const int32_t *e = kept[dz + 1][dx + 1];
          float target[3] = {(float)e[0], (float)e[1], (float)e[2]};
          terrain_shade_blend(t, light, gx + dx, gz + dz, 1, target, tick);
        }
      // Comes after the restore, so the darkening adds to the kept marks. It depends on the
      // weight, not on the size or sign of height_change.
      terrain_shade_blend(t, light, gx, gz, a / 16, dirt, tick);
    }
}

void terrain_mark_lowdetail_dirty(terrain *t, int32_t gx0, int32_t gz0, int32_t gx1, int32_t gz1) {
  int32_t last = terrain_lowdetail_count(t) - 1, w = last + 1;
  auto index = [last](int32_t g) { return clamp_int(g / terrain_lowdetail_span, 0, last); };
  // Bounds are inclusive. Cell 13 is bit 5 of byte 1.
  for (int32_t r = index(gz0); r <= index(gz1); r++)
    for (int32_t c = index(gx0); c <= index(gx1); c++)
      t->lowdetail_dirty[(r * w + c) >> 3] |= (unsigned char)(1 << ((r * w + c) & 7));
}

// Marks inside the rectangle are lost. Corners are inclusive and clamped, so a rectangle wholly
// outside still re-lights the nearest edge samples.
void terrain_reshade_rect(terrain *t, const terrain_light *light, int32_t gx0, int32_t gz0, int32_t gx1,
                          int32_t gz1) {
  int32_t last = t->grid_size - 1;
  gx0 = clamp_int(gx0, 0, last), gx1 = clamp_int(gx1, 0, last);
  gz0 = clamp_int(gz0, 0, last), gz1 = clamp_int(gz1, 0, last);
  for (int32_t gz = gz0; gz <= gz1; gz++)
    for (int32_t gx = gx0; gx <= gx1; gx++)
      terrain_shade_vertex(t, light, gx, gz, t->shading + ((size_t)gz * t->grid_size + gx) * 3);
  terrain_mark_lowdetail_dirty(t, gx0, gz0, gx1, gz1);
}
