// Which quadtree nodes are split this frame: every node of the coarse levels (so no
// leaf outgrows a far block), a window of nodes around the eye on every level, and
// whatever the split values ask for at the eye's distance. Also which ground texture
// covers a node.
#include <cmath>
#include <cstring>

#include "render/terrain_lod.h"

enum {
  eye_cell_limit = 1 << 19,  // beyond any grid, and below the "render everything" mark
  window_side = 4,           // nodes per side of the window around the eye
};

static int32_t clamp_int(int32_t v, int32_t low, int32_t high) { return v < low ? low : (v > high ? high : v); }

static int32_t node_offset(int32_t level) { return (int32_t)((((uint32_t)1 << (2 * level)) - 1) / 3); }

static void node_set(terrain *t, int32_t index) { t->active_nodes[index >> 3] |= (unsigned char)(1 << (index & 7)); }

static int32_t eye_cell(float position, float cell) {
  float v = floorf(position / cell);
  if (!(v > (float)-eye_cell_limit)) return -eye_cell_limit;
  if (v > (float)eye_cell_limit) return eye_cell_limit;
  return (int32_t)v;
}

void terrain_eye_cell_store(terrain *t) {
  t->eye_cell[0] = eye_cell(t->eye[0], t->cell_size);
  t->eye_cell[1] = eye_cell(t->eye[2], t->cell_size);
}

// Levels 0..N-6 and the first node of level N-5: their bits lead the bit set.
static void force_coarse_levels(terrain *t) {
  int32_t bits = node_offset(t->size_bits - 5) + 1;
  memset(t->active_nodes, 0, (size_t)(node_offset(t->size_bits + 1) + 7) / 8);
  memset(t->active_nodes, 0xff, (size_t)bits / 8);
  for (int32_t i = bits & ~7; i < bits; i++) node_set(t, i);
}

// The window of each level lies one to three nodes inside the next coarser level's
// window on every side (clamping moves both to the same edge), so the coarser window
// holds the parents of every neighbour of the finer one: two levels only ever meet one
// level apart, and no window node lacks a split parent.
static void activate_eye_windows(terrain *t) {
  int32_t n = t->size_bits;
  for (int32_t level = n; level >= 1; level--) {
    int32_t s = n - level, side = 1 << level, last = side > window_side ? side - window_side : 0;
    int32_t start[2], end[2];
    for (int a = 0; a < 2; a++) {
      start[a] = clamp_int(((t->eye_cell[a] - (1 << s)) >> (s + 1)) - 1, 0, last);
      end[a] = start[a] + window_side < side ? start[a] + window_side : side;
    }
    int32_t offset = node_offset(level);
    for (int32_t z = start[1]; z < end[1]; z++)
      for (int32_t x = start[0]; x < end[0]; x++) node_set(t, offset + x + (z << level));
  }
}

// A node is split when its value exceeds its centre's squared horizontal distance
// from the eye; only the children of split nodes are tested.
static void refine_node(terrain *t, int32_t level, int32_t x, int32_t z) {
  int32_t index = node_offset(level) + x + (z << level);
  float half = (float)((t->grid_size - 1) >> (level + 1)) * t->cell_size;
  float dx = (float)(2 * x + 1) * half - t->eye[0], dz = (float)(2 * z + 1) * half - t->eye[2];
  if (!(t->node_values[index] > dx * dx + dz * dz)) return;
  node_set(t, index);
  if (level == t->size_bits) return;
  for (int32_t c = 0; c < 4; c++) refine_node(t, level + 1, 2 * x + (c & 1), 2 * z + (c >> 1));
}

void terrain_lod_select(terrain *t) {
  terrain_eye_cell_store(t);
  t->view_octant = (t->view_dir[0] >= 0) | (t->view_dir[1] >= 0) << 1 | (t->view_dir[2] >= 0) << 2;
  force_coarse_levels(t);
  activate_eye_windows(t);
  refine_node(t, 0, 0, 0);
}

int32_t terrain_texture_level(const terrain *t, int32_t level, int32_t x, int32_t z) {
  int32_t n = t->size_bits, tx = x << (n - level), tz = z << (n - level);
  int32_t first = ground_texture_first_level > n - level ? ground_texture_first_level : n - level;
  for (int32_t l = first; l < terrain_ring_levels; l++) {
    int32_t x0, z0;
    terrain_ring_origin(t, l, &x0, &z0);
    if (tx < x0 << l || tx >= (x0 + terrain_ring_side) << l || tz < z0 << l || tz >= (z0 + terrain_ring_side) << l)
      continue;
    if (t->ring_ready[l][((tz >> l) - z0) & 3][((tx >> l) - x0) & 3]) return l;
  }
  return terrain_far_texture_level;
}

uint32_t terrain_ground_texture(const terrain *t, int32_t level, int32_t x, int32_t z, int32_t texture_level) {
  int32_t n = t->size_bits, tx = x << (n - level), tz = z << (n - level);
  if (texture_level >= terrain_far_texture_level)
    return t->far_textures[(tz >> 6) * terrain_far_count(t) + (tx >> 6)];
  int32_t x0, z0;
  terrain_ring_origin(t, texture_level, &x0, &z0);
  return t->ring_textures[texture_level][((tz >> texture_level) - z0) & 3][((tx >> texture_level) - x0) & 3];
}
