// The walk from the quadtree's root that draws the chosen nodes as triangle fans. A
// split node draws the quarters of its unsplit children itself and leaves the others
// to them; an edge midpoint is emitted where the node across the edge is split too
// (or the edge is the grid's border). Split nodes always have split parents, and the
// split values and eye windows keep split nodes next to nodes of at most one level
// coarser, so both sides of every edge carry the same vertices: no cracks.
#include "render/terrain_lod.h"

// A node being drawn, with what all of its fans share.
struct fan_node {
  int32_t cx, cz;     // centre sample
  int32_t half;       // half its side in grid cells
  unsigned emit;      // bit k: boundary point k is emitted
  int32_t tx, tz;     // corner of the ground texture's square, in grid cells
  float texel;        // 1 / that square's side in grid cells
  uint32_t texture;   // ground texture
};

struct fan_walk {
  terrain *t;
  const terrain_fan_sink *sink;
  uint32_t bound;     // texture handed to the sink last
  int bound_any;      // whether one was
  terrain_fan fan;    // the fan being built
};

// Boundary points in half sides from the centre; the odd ones are the corners.
static const int8_t fan_points[8][2] = {{0, -1}, {-1, -1}, {-1, 0}, {-1, 1}, {0, 1}, {1, 1}, {1, 0}, {1, -1}};

// Children in order of distance from the eye, per quadrant of the eye, and the
// sector of the fan where the nearest child's quarter starts.
static const int8_t child_order[4][4] = {{0, 1, 2, 3}, {1, 3, 0, 2}, {2, 0, 3, 1}, {3, 2, 1, 0}};
static const int8_t nearest_sector[4] = {0, 6, 2, 4};

// The one fan of a mask of split children (bit k: child k in distance order), over
// the quarters of the others: first point after the nearest child's sector, points.
// 0 draws the whole fan; 2, 4, 6, 9 and 15 are drawn otherwise.
static const int8_t mask_fan[16][2] = {{1, 9}, {2, 7}, {0, 0}, {2, 5}, {0, 0}, {4, 5}, {0, 0}, {4, 3},
                                       {6, 7}, {0, 0}, {0, 5}, {2, 3}, {6, 5}, {6, 3}, {0, 3}, {0, 0}};

static int node_active(const terrain *t, int32_t level, int32_t x, int32_t z) {
  int32_t index = (int32_t)((((uint32_t)1 << (2 * level)) - 1) / 3) + x + (z << level);
  return (t->active_nodes[index >> 3] >> (index & 7)) & 1;
}

// Outside the grid counts as split: the border keeps every midpoint.
static int side_split(const terrain *t, int32_t level, int32_t x, int32_t z) {
  int32_t side = 1 << level;
  if (x < 0 || z < 0 || x >= side || z >= side) return 1;
  return node_active(t, level, x, z);
}

static void fan_vertex(fan_walk *w, const fan_node *n, int32_t gx, int32_t gz) {
  const terrain *t = w->t;
  terrain_fan *f = &w->fan;
  int32_t k = f->count++;
  f->grid[k][0] = gx;
  f->grid[k][1] = gz;
  f->vertices[k][0] = (float)gx * t->cell_size;
  f->vertices[k][1] = t->heights[gx + gz * t->grid_size];
  f->vertices[k][2] = (float)gz * t->cell_size;
  f->uvs[k][0] = (float)(gx - n->tx) * n->texel;
  f->uvs[k][1] = (float)(gz - n->tz) * n->texel;
}

static void draw_fan(fan_walk *w, const fan_node *n, int32_t start, int32_t count) {
  if (count <= 0) return;
  if (!w->bound_any || w->bound != n->texture) {
    w->sink->bind(w->sink->context, n->texture);
    w->bound = n->texture;
    w->bound_any = 1;
  }
  w->fan.count = 0;
  fan_vertex(w, n, n->cx, n->cz);
  for (int32_t i = 0; i < count; i++) {
    int32_t k = (start + i) & 7;
    if (!((n->emit >> k) & 1)) continue;
    fan_vertex(w, n, n->cx + fan_points[k][0] * n->half, n->cz + fan_points[k][1] * n->half);
  }
  w->t->ground_triangles += w->fan.count - 1;
  w->sink->fan(w->sink->context, &w->fan);
}

// Whether the whole node lies behind the eye: its corner farthest along the view
// direction does.
static int node_behind(const terrain *t, int32_t level, int32_t x, int32_t z) {
  int32_t side = (t->grid_size - 1) >> level;
  float c = t->cell_size;
  float corner[3] = {(float)((x + ((t->view_octant & 1) != 0)) * side) * c,
                     (t->view_octant & 2) ? t->height_max : t->height_min,
                     (float)((z + ((t->view_octant & 4) != 0)) * side) * c};
  float d = 0;
  for (int a = 0; a < 3; a++) d += (corner[a] - t->eye[a]) * t->view_dir[a];
  return d < 0;
}

static void node_prepare(fan_walk *w, int32_t level, int32_t x, int32_t z, fan_node *n) {
  const terrain *t = w->t;
  n->half = (t->grid_size - 1) >> (level + 1);
  n->cx = (2 * x + 1) * n->half;
  n->cz = (2 * z + 1) * n->half;
  n->emit = 0xaa;  // the corners
  for (int32_t k = 0; k < 8; k += 2)
    if (side_split(t, level, x + fan_points[k][0], z + fan_points[k][1])) n->emit |= 1u << k;
  int32_t texture_level = terrain_texture_level(t, level, x, z);
  int32_t square = 2 << texture_level;
  n->tx = n->cx & ~(square - 1);
  n->tz = n->cz & ~(square - 1);
  n->texel = 1.0f / (float)square;
  n->texture = terrain_ground_texture(t, level, x, z, texture_level);
}

static void draw_node(fan_walk *w, int32_t level, int32_t x, int32_t z) {
  terrain *t = w->t;
  if (node_behind(t, level, x, z)) return;
  fan_node n;
  node_prepare(w, level, x, z, &n);
  if (!node_active(t, level, x, z) || level == t->size_bits) {
    draw_fan(w, &n, 1, 9);
    return;
  }
  int32_t q = (t->eye_cell[0] >= n.cx) | (t->eye_cell[1] >= n.cz) << 1;
  int32_t s = nearest_sector[q];
  int32_t cx[4], cz[4], m = 0;
  for (int32_t k = 0; k < 4; k++) {
    int32_t child = child_order[q][k];
    cx[k] = 2 * x + (child & 1);
    cz[k] = 2 * z + (child >> 1);
    m |= node_active(t, level + 1, cx[k], cz[k]) << k;
  }
  // Farthest first; every child not drawn by recursion is a quarter of a fan here.
  auto child = [&](int32_t k) { draw_node(w, level + 1, cx[k], cz[k]); };
  switch (m) {
    case 15:
      child(3), child(2), child(1), child(0);
      return;
    case 2:
      draw_fan(w, &n, s + 3, 4), child(1), draw_fan(w, &n, s, 4);
      return;
    case 4:
      draw_fan(w, &n, s + 4, 4), child(2), draw_fan(w, &n, s + 7, 4);
      return;
    case 6:
      draw_fan(w, &n, s + 4, 3), child(1), child(2), draw_fan(w, &n, s, 3);
      return;
    case 9:
      child(3), draw_fan(w, &n, s + 6, 3), draw_fan(w, &n, s + 2, 3), child(0);
      return;
  }
  int32_t start = m == 0 ? mask_fan[0][0] : s + mask_fan[m][0], count = mask_fan[m][1];
  if (m & 8) {
    child(3);
    if (m & 4) child(2);
    if (m & 2) child(1);
    draw_fan(w, &n, start, count);
  } else {
    draw_fan(w, &n, start, count);
    if (m & 4) child(2);
    if (m & 2) child(1);
  }
  if (m & 1) child(0);
}

void terrain_draw_fans(terrain *t, const terrain_fan_sink *sink) {
  fan_walk w;
  w.t = t;
  w.sink = sink;
  w.bound = 0;
  w.bound_any = 0;
  t->ground_triangles = 0;
  draw_node(&w, 0, 0, 0);
  t->frame_counter = t->frame_counter == 2147483647 ? 1 : t->frame_counter + 1;
}
