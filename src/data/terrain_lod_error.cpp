// The quadtree's split values: for every node, how far its two triangles stray from
// the heights they cover, widened so that no node asks for less detail than its
// children and neighbours need. Computed in a pass that can stop after any triangle
// row and resume there, so a height edit never stalls a frame.
#include <cmath>

#include "data/terrain.h"

enum {
  triangle_start_cost = 10,  // work units of setting up one node triangle
};

int32_t terrain_node_offset(int32_t level) { return (int32_t)((((uint32_t)1 << (2 * level)) - 1) / 3); }

int32_t terrain_node_count(int32_t size_bits) { return terrain_node_offset(size_bits + 1); }

static float height(const terrain *t, int32_t i, int32_t j) { return t->heights[i + j * t->grid_size]; }

// First sample and sample count of row b of triangle k of a node l cells wide. Nodes
// whose column and row have equal parity are cut from their (x1, z0) corner to their
// (x0, z1) corner, the others from (x0, z0) to (x1, z1); the diagonal's samples
// belong to both triangles.
static void triangle_row_span(int equal_parity, int32_t k, int32_t l, int32_t b, int32_t *first,
                              int32_t *count) {
  if (equal_parity) {
    *first = k == 0 ? 0 : l - b;
    *count = k == 0 ? l - b + 1 : b + 1;
  } else {
    *first = k == 0 ? b : 0;
    *count = k == 0 ? l - b + 1 : b + 1;
  }
}

// Largest |height - plane| over row b of triangle k of node (x, z) of level i; adds the
// row's work to *work.
static float triangle_row_deviation(const terrain *t, int32_t i, int32_t x, int32_t z, int32_t k, int32_t b,
                                    int32_t *work) {
  int32_t l = (t->grid_size - 1) >> i;
  int32_t x0 = x * l, z0 = z * l;
  float inv = 1.0f / (float)l;
  float h00 = height(t, x0, z0), h10 = height(t, x0 + l, z0);
  float h01 = height(t, x0, z0 + l), h11 = height(t, x0 + l, z0 + l);
  int equal_parity = (x & 1) == (z & 1);
  // The plane as base + sa * a + sb * b over the node's local sample offsets (a, b).
  float base, sa, sb;
  if (equal_parity && k == 0) {
    base = h00, sa = (h10 - h00) * inv, sb = (h01 - h00) * inv;
  } else if (equal_parity) {
    sa = (h11 - h01) * inv, sb = (h11 - h10) * inv, base = h11 - sa * (float)l - sb * (float)l;
  } else if (k == 0) {
    sa = (h10 - h00) * inv, sb = (h11 - h10) * inv, base = h00;
  } else {
    sa = (h11 - h01) * inv, sb = (h01 - h00) * inv, base = h00;
  }
  int32_t first, count;
  triangle_row_span(equal_parity, k, l, b, &first, &count);
  const float *row = t->heights + (z0 + b) * t->grid_size + x0;
  float row_base = base + sb * (float)b, worst = 0;
  for (int32_t a = first; a < first + count; a++) {
    float d = fabsf(row[a] - (row_base + sa * (float)a));
    if (d > worst) worst = d;
  }
  *work += count - 2;
  return worst;
}

static float node_value_new(const terrain *t, int32_t i, int32_t x, int32_t z) {
  int32_t side = 1 << i;
  if (x < 0 || z < 0 || x >= side || z >= side) return 0;
  return t->node_values_new[terrain_node_offset(i) + x + (z << i)];
}

// The split value of a node from its deviation, its children and the nodes ringing them.
static float node_value(const terrain *t, int32_t i, int32_t x, int32_t z, float deviation) {
  float error = deviation > 0 ? deviation / t->lod_tolerance : 0.0f;
  float own = error + t->extent * 0.70710678f * ldexpf(1.0f, -i);
  float value = own * own;
  if (i == t->size_bits) return value;
  static const int32_t ring[8][2] = {{0, -1}, {1, -1}, {2, 0}, {2, 1}, {1, 2}, {0, 2}, {-1, 1}, {-1, 0}};
  int32_t cx = 2 * x, cz = 2 * z;
  float around = 0;
  for (const auto &o : ring) around = fmaxf(around, node_value_new(t, i + 1, cx + o[0], cz + o[1]));
  float reach = sqrtf(around) + ldexpf(1.0f, -(i + 1)) * t->extent * 3.1622777f * 0.50048828f;
  value = fmaxf(value, reach * reach);
  for (int32_t c = 0; c < 4; c++) value = fmaxf(value, node_value_new(t, i + 1, cx + (c & 1), cz + (c >> 1)));
  return value;
}

static void pass_begin(terrain *t) {
  t->pass_target = -t->height_change_count;
  t->pass_level = t->size_bits;
  t->pass_row = t->pass_column = 0;
  t->pass_triangle = t->pass_triangle_row = 0;
  t->pass_deviation = 0;
}

// Moves to the next node once both triangles of this one are measured; 1 when the
// last node of level 0 is done.
static int pass_next_node(terrain *t) {
  int32_t i = t->pass_level, x = t->pass_column, z = t->pass_row;
  t->node_values_new[terrain_node_offset(i) + x + (z << i)] = node_value(t, i, x, z, t->pass_deviation);
  t->pass_triangle = 0;
  t->pass_deviation = 0;
  if (++t->pass_column < (1 << i)) return 0;
  t->pass_column = 0;
  if (++t->pass_row < (1 << i)) return 0;
  t->pass_row = 0;
  return --t->pass_level < 0;
}

static void pass_complete(terrain *t) {
  t->pass_target = -t->pass_target;
  t->pass_level = t->size_bits;
  t->pass_row = t->pass_column = 0;
  float *done = t->node_values_new;
  t->node_values_new = t->node_values;
  t->node_values = done;
}

int terrain_compute_node_errors(terrain *t, int32_t budget) {
  if (t->pass_target >= 0) {
    if (t->pass_target == t->height_change_count) return 1;
    pass_begin(t);
  }
  t->pass_budget = budget;
  for (;;) {
    int32_t work = t->pass_triangle_row == 0 ? triangle_start_cost : 0;
    float d = triangle_row_deviation(t, t->pass_level, t->pass_column, t->pass_row, t->pass_triangle,
                                     t->pass_triangle_row, &work);
    if (d > t->pass_deviation) t->pass_deviation = d;
    t->pass_budget -= work;
    if (++t->pass_triangle_row > (t->grid_size - 1) >> t->pass_level) {
      t->pass_triangle_row = 0;
      if (++t->pass_triangle == 2 && pass_next_node(t)) {
        pass_complete(t);
        return 1;
      }
    }
    if (t->pass_budget < 0) return 0;
  }
}
