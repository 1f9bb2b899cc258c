// One tick of the dozer on track_terrain before the world step: its wheels' ground
// contacts, then the blade's sweep over the samples under it (cutting, pushing,
// filling or flattening by its mode) and the reshading of what changed.
#include <cmath>

#include "data/terrain.h"
#include "data/track_objects.h"
#include "sim/contacts.h"
#include "sim/dozer.h"

static const float wheel_contact_radius = 1.0f;  // ft
static const float wheel_friction = 1.0f;         // along the wheel's roll
static const float wheel_side_friction = 0.25f;   // across it, so skid steering slides
static const float blade_near2 = 0.25f;           // squared reach of filling and flattening, ft^2
static const int32_t flatten_half = 10;           // the mean is taken over 21 x 21 samples

static void wheel_contacts(const dozer *d, const terrain *t) {
  for (int32_t i = 0; i < dozer_wheel_count; i++) {
    dBodyID b = d->bodies[i];
    const dReal *p = dBodyGetPosition(b);
    dVector3 axle;
    dBodyVectorToWorld(b, -1, 0, 0, axle);
    float centre[3] = {(float)p[0], (float)p[1], (float)p[2]};
    float dir[3] = {(float)axle[0], (float)axle[1], (float)axle[2]};
    sphere_ground_contact(t, centre, wheel_contact_radius, wheel_friction, wheel_side_friction, dir, b);
  }
}

// The blade's lower edge as a level segment from a to b, and the chassis's forward
// direction laid level (x, z) that the soil is pushed along.
struct blade_line {
  float a[3], b[3];
  float forward[2];
};

// 0 when the chassis points straight up or down, or lies nowhere.
static int blade_line_get(const dozer *d, blade_line *l) {
  dBodyID chassis = d->bodies[dozer_body_chassis];
  dVector3 f, p;
  dBodyVectorToWorld(chassis, 0, 0, -1, f);
  dBodyGetRelPointPos(chassis, 0, -dozer_chassis_height, 0, p);
  float fx = (float)f[0], fz = (float)f[2], level = sqrtf(fx * fx + fz * fz);
  if (!(level > 0) || !std::isfinite(p[0]) || !std::isfinite(p[1]) || !std::isfinite(p[2])) return 0;
  fx /= level, fz /= level;
  float length = sqrtf(1 + d->blade * d->blade), half = dozer_blade_width / 2;
  float reach = dozer_blade_reach / length;
  float middle[3] = {(float)p[0] + reach * fx, (float)p[1] + reach * d->blade, (float)p[2] + reach * fz};
  if (!std::isfinite(middle[1])) return 0;
  // Across the blade's direction in the ground plane: (fz, 0, -fx).
  l->a[0] = middle[0] - half * fz, l->a[1] = middle[1], l->a[2] = middle[2] + half * fx;
  l->b[0] = middle[0] + half * fz, l->b[1] = middle[1], l->b[2] = middle[2] - half * fx;
  l->forward[0] = fx, l->forward[1] = fz;
  return 1;
}

// The sample index range [first, last] of world interval lo..hi on one axis, clamped
// to the grid; empty (first > last) when it lies off the grid.
static void sample_range(const terrain *t, float lo, float hi, int32_t *first, int32_t *last) {
  float g = t->cell_size, top = (float)(t->grid_size - 1);
  float f = ceilf(lo / g), e = floorf(hi / g);
  *first = (int32_t)(f < 0 ? 0 : (f > top + 1 ? top + 1 : f));
  *last = (int32_t)(e > top ? top : (e < -1 ? -1 : e));
}

static float flattened_height(const terrain *t, int32_t column, int32_t row) {
  int32_t last = t->grid_size - 1;
  double sum = 0;
  for (int32_t dz = -flatten_half; dz <= flatten_half; dz++)
    for (int32_t dx = -flatten_half; dx <= flatten_half; dx++) {
      int32_t c = column + dx, r = row + dz;
      c = c < 0 ? 0 : (c > last ? last : c);
      r = r < 0 ? 0 : (r > last ? last : r);
      sum += t->heights[c + r * t->grid_size];
    }
  int32_t n = 2 * flatten_half + 1;
  return (float)(sum / (n * n));
}

static void tile_paint_under(const terrain *t, int32_t column, int32_t row, dozer_touched *touched) {
  int32_t last = (1 << t->size_bits) - 1;
  int32_t x = column / 2 > last ? last : column / 2, y = row / 2 > last ? last : row / 2;
  dozer_tile_set(x, y, 0, touched);
}

// What the blade does at one sample, a horizontal squared distance d2 from its edge
// at height edge.
static void blade_at_sample(const dozer *d, const terrain *t, const blade_line *l, int32_t column, int32_t row,
                            float d2, dozer_touched *touched) {
  float h = t->heights[column + row * t->grid_size], edge = l->a[1];
  if (d->blade_mode == dozer_mode_push) {
    if (d2 > blade_near2 || !(edge >= h)) return;
    dozer_push_soil(column, row, l->forward, edge - h, 0, touched);
    tile_paint_under(t, column, row, touched);
    return;
  }
  if (d->blade_mode == dozer_mode_flatten) {
    if (d2 <= blade_near2) dozer_height_set(column, row, flattened_height(t, column, row), touched);
    return;
  }
  // The edge is round, of the tile size's radius: its underside rises away from the
  // line it runs along.
  float r = t->tile_size;
  if (!(d2 < r * r)) return;
  float cut = edge + r - sqrtf(r * r - d2);
  if (!(cut < h) || !dozer_height_set(column, row, cut, touched)) return;
  tile_paint_under(t, column, row, touched);
  if (d->blade_mode == dozer_mode_cut_push) {
    float back[2] = {-l->forward[0], -l->forward[1]};
    dozer_push_soil(column, row, back, h - cut, 1, touched);
  }
}

static void blade_sweep(const dozer *d, terrain *t, dozer_touched *touched) {
  blade_line l;
  if (!blade_line_get(d, &l)) return;
  float widen = t->tile_size;
  int32_t j0, j1, i0, i1;
  sample_range(t, fminf(l.a[0], l.b[0]) - widen, fmaxf(l.a[0], l.b[0]) + widen, &j0, &j1);
  sample_range(t, fminf(l.a[2], l.b[2]) - widen, fmaxf(l.a[2], l.b[2]) + widen, &i0, &i1);
  float ex = l.b[0] - l.a[0], ez = l.b[2] - l.a[2], ee = ex * ex + ez * ez;
  for (int32_t i = i0; i <= i1; i++)
    for (int32_t j = j0; j <= j1; j++) {
      float x = (float)j * t->cell_size, z = (float)i * t->cell_size;
      float s = ((x - l.a[0]) * ex + (z - l.a[2]) * ez) / ee;
      s = s > 0 ? (s < 1 ? s : 1) : 0;
      float dx = x - (l.a[0] + s * ex), dz = z - (l.a[2] + s * ez);
      blade_at_sample(d, t, &l, j, i, dx * dx + dz * dz, touched);
    }
}

static void reshade(terrain *t, const dozer_touched *touched) {
  terrain_light light;
  for (int k = 0; k < 3; k++) {
    light.sun_vector[k] = track_lighting.sun_vector[k];
    light.sun_color[k] = track_lighting.sun_color[k];
    light.ambient[k] = track_lighting.ambient[k];
  }
  // A sample's shading follows the slopes to its neighbours.
  terrain_reshade_rect(t, &light, touched->x0 - 1, touched->z0 - 1, touched->x1 + 1, touched->z1 + 1);
}

void dozer_step(dozer *d) {
  terrain *t = track_terrain;
  if (!t->heights) return;
  wheel_contacts(d, t);
  if (t->change_locked) return;
  dozer_touched touched = {};
  blade_sweep(d, t, &touched);
  if (touched.count == 0) return;
  reshade(t, &touched);
  t->height_change_count++;
}
