// The questions about the ground's surface: the one height sampler that physics,
// objects, cameras and the editor share, the triangle normal, a seated orientation,
// the camera's smoothed height and the tile under a point. Two triangles per grid
// cell, their diagonal alternating with the cell's parity.
#include <cmath>

#include "data/terrain.h"

// A surface triangle: corners A, B, C as grid indices, and the weights of B and C.
struct surface_triangle {
  int32_t ai, aj, bi, bj, ci, cj;
  float wb, wc;
};

// Grid coordinate kept within one cell beyond the edges: every sample outside reads
// the edge anyway, and integers are then safe to make (NaN goes to the low edge).
static float grid_coordinate(const terrain *t, float world) {
  float g = world * (1.0f / t->cell_size);
  float high = (float)t->grid_size;
  return g > -1.0f ? (g < high ? g : high) : -1.0f;
}

// floor of a grid coordinate, which grid_coordinate keeps well inside int range.
static int32_t grid_floor(float g) {
  int32_t k = (int32_t)g;
  return (float)k > g ? k - 1 : k;
}

static surface_triangle surface_triangle_at(const terrain *t, float x, float z) {
  float fx = grid_coordinate(t, x), fz = grid_coordinate(t, z);
  int32_t i = grid_floor(fx), j = grid_floor(fz);
  float u = fx - (float)i, v = fz - (float)j;
  if ((i + j) & 1) {
    if (u + v <= 1.0f) return {i, j, i + 1, j, i, j + 1, u, v};
    return {i + 1, j + 1, i, j + 1, i + 1, j, 1.0f - u, 1.0f - v};
  }
  if (v <= u) return {i + 1, j, i, j, i + 1, j + 1, 1.0f - u, v};
  return {i, j + 1, i + 1, j + 1, i, j, u, 1.0f - v};
}

static int32_t clamp_index(int32_t k, int32_t p) { return k < 0 ? 0 : (k >= p ? p - 1 : k); }

static float sample_height(const terrain *t, int32_t i, int32_t j) {
  int32_t p = t->grid_size;
  return t->heights[clamp_index(i, p) + clamp_index(j, p) * p];
}

float terrain_height_at(const terrain *t, float x, float z) {
  surface_triangle s = surface_triangle_at(t, x, z);
  float ha = sample_height(t, s.ai, s.aj);
  return ha + s.wb * (sample_height(t, s.bi, s.bj) - ha) + s.wc * (sample_height(t, s.ci, s.cj) - ha);
}

void terrain_normal_at(const terrain *t, float x, float z, float normal[3]) {
  surface_triangle s = surface_triangle_at(t, x, z);
  float c = t->cell_size, ha = sample_height(t, s.ai, s.aj);
  float e1[3] = {(float)(s.bi - s.ai) * c, sample_height(t, s.bi, s.bj) - ha, (float)(s.bj - s.aj) * c};
  float e2[3] = {(float)(s.ci - s.ai) * c, sample_height(t, s.ci, s.cj) - ha, (float)(s.cj - s.aj) * c};
  float n[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0]};
  float sign = n[1] < 0 ? -1.0f : 1.0f;
  for (int k = 0; k < 3; k++) normal[k] = sign * n[k];
}

static void normalize(float v[3]) {
  float length = sqrtf(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  if (length > 0)
    for (int k = 0; k < 3; k++) v[k] /= length;
}

void terrain_orient_basis(float m[9], float x, float z, float heading) {
  const terrain *t = track_terrain;
  float f[3] = {cosf(heading), 0.0f, -sinf(heading)};
  float x1 = x + 1.0f, z1 = z + 1.0f;
  float h0 = terrain_height_at(t, x, z), hx = terrain_height_at(t, x1, z), hz = terrain_height_at(t, x, z1);
  float dx = x1 - x, dz = z1 - z;
  float n[3] = {-(hx - h0) * dz, dx * dz, -dx * (hz - h0)};
  normalize(n);
  float r[3] = {f[1] * n[2] - f[2] * n[1], f[2] * n[0] - f[0] * n[2], f[0] * n[1] - f[1] * n[0]};
  normalize(r);
  float g[3] = {n[1] * r[2] - n[2] * r[1], n[2] * r[0] - n[0] * r[2], n[0] * r[1] - n[1] * r[0]};
  for (int k = 0; k < 3; k++) {
    m[3 * k] = g[k];
    m[3 * k + 1] = n[k];
    m[3 * k + 2] = r[k];
  }
}

// Keeps the vertex loop of a smoothed height finite: no weighted vertex lies more than
// one extent away from the terrain.
static float clamp_span(float v, float low, float high) { return v > low ? (v < high ? v : high) : low; }

float terrain_smoothed_height(const terrain *t, float x, float z, float radius) {
  float c = t->cell_size, e = t->extent;
  x = clamp_span(x, -e, 2 * e);
  z = clamp_span(z, -e, 2 * e);
  float r = clamp_span(radius, 0, e);
  int32_t i0 = (int32_t)floorf((x - r) / c), i1 = (int32_t)ceilf((x + r) / c);
  int32_t j0 = (int32_t)floorf((z - r) / c), j1 = (int32_t)ceilf((z + r) / c);
  float inner = r * r, outer = (c + r) * (c + r);
  float sum = 0, total = 0;
  for (int32_t j = j0; j <= j1; j++) {
    for (int32_t i = i0; i <= i1; i++) {
      float dx = (float)i * c - x, dz = (float)j * c - z;
      float d2 = dx * dx + dz * dz;
      float w = d2 < inner ? 1.0f : (d2 < outer ? (c + r - sqrtf(d2)) / c : 0.0f);
      if (w == 0) continue;
      sum += w * sample_height(t, i, j);
      total += w;
    }
  }
  return total != 0 ? sum / total : sample_height(t, i0, j0);
}

int terrain_tile_at(const terrain *t, float x, float z) {
  int32_t side = 1 << t->size_bits;
  // Same guard as the sampler, in tile units: truncation below is then defined.
  float tx = clamp_span(x / t->cell_size * 0.5f, 0, (float)side);
  float tz = clamp_span(z / t->cell_size * 0.5f, 0, (float)side);
  int32_t i = clamp_index((int32_t)tx, side), j = clamp_index((int32_t)tz, side);
  return t->tilemap[i + j * side];
}
