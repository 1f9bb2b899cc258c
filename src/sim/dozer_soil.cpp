// What the dozer's blade does to track_terrain: sample heights set within the height
// range and the change lock, soil running down the way it is pushed, and tiles
// painted with their neighbours' corners made to match.
#include <cmath>

#include "data/terrain.h"
#include "sim/dozer.h"

static void touched_add(dozer_touched *touched, int32_t x0, int32_t z0, int32_t x1, int32_t z1) {
  if (!touched) return;
  if (touched->count == 0) {
    touched->x0 = x0, touched->z0 = z0, touched->x1 = x1, touched->z1 = z1;
  } else {
    touched->x0 = x0 < touched->x0 ? x0 : touched->x0;
    touched->z0 = z0 < touched->z0 ? z0 : touched->z0;
    touched->x1 = x1 > touched->x1 ? x1 : touched->x1;
    touched->z1 = z1 > touched->z1 ? z1 : touched->z1;
  }
  touched->count++;
}

static int sample_inside(const terrain *t, int32_t column, int32_t row) {
  return column >= 0 && row >= 0 && column < t->grid_size && row < t->grid_size;
}

int dozer_height_set(int32_t column, int32_t row, float height, dozer_touched *touched) {
  terrain *t = track_terrain;
  if (t->change_locked || !sample_inside(t, column, row) || !std::isfinite(height)) return 0;
  float *h = &t->heights[column + row * t->grid_size];
  if (*h == height) return 0;
  *h = height;
  if (height > t->height_max) t->height_max = height;
  if (height < t->height_min) t->height_min = height;
  t->changed = 1;
  touched_add(touched, column, row, column, row);
  return 1;
}

// Of the neighbours one step along x and one along z the way the soil runs, the
// lower one; on a tie the one along the larger part of the offset, so soil pushed
// straight along z over level ground runs along z. 0 when both lie off the grid.
static int lower_neighbour(const terrain *t, int32_t column, int32_t row, const float offset[2], int32_t *nc,
                           int32_t *nr) {
  int32_t sx = offset[0] < 0 ? -1 : 1, sz = offset[1] < 0 ? -1 : 1, p = t->grid_size;
  int x_in = sample_inside(t, column + sx, row), z_in = sample_inside(t, column, row + sz);
  if (!x_in && !z_in) return 0;
  int take_x = x_in;
  if (x_in && z_in) {
    float hx = t->heights[column + sx + row * p], hz = t->heights[column + (row + sz) * p];
    take_x = hx < hz || (hx == hz && fabsf(offset[0]) >= fabsf(offset[1]));
  }
  *nc = take_x ? column + sx : column;
  *nr = take_x ? row : row + sz;
  return 1;
}

// Soil carried on from a corner sample with no neighbour the way it runs is gone.
void dozer_push_soil(int32_t column, int32_t row, const float offset[2], float amount, int32_t skip_first,
                     dozer_touched *touched) {
  terrain *t = track_terrain;
  if (t->change_locked || !sample_inside(t, column, row) || !(amount > 0)) return;
  int32_t p = t->grid_size;
  float half_cell = t->cell_size / 2;
  if (skip_first && !lower_neighbour(t, column, row, offset, &column, &row)) return;
  // Every step moves one sample along +-x or +-z, so the walk leaves the grid at last.
  for (;;) {
    float here = t->heights[column + row * p];
    int32_t nc, nr;
    if (!lower_neighbour(t, column, row, offset, &nc, &nr)) {
      dozer_height_set(column, row, here + amount, touched);
      return;
    }
    float limit = t->heights[nc + nr * p] + half_cell;
    if (here + amount <= limit) {
      dozer_height_set(column, row, here + amount, touched);
      return;
    }
    if (limit > here) {
      dozer_height_set(column, row, limit, touched);
      amount -= limit - here;
    }
    column = nc, row = nr;
  }
}

// Corner k of a tile word shows material B when bit k of its mask is set, else A.
static void tile_corners(int32_t word, int32_t corners[4]) {
  int32_t a = (word >> 16) & 255, b = (word >> 8) & 255;
  for (int k = 0; k < 4; k++) corners[k] = (word >> k) & 1 ? b : a;
}

static int tile_inside(const terrain *t, int32_t x, int32_t y) {
  int32_t side = 1 << t->size_bits;
  return x >= 0 && y >= 0 && x < side && y < side;
}

static void tile_write(terrain *t, int32_t x, int32_t y, int32_t tile, dozer_touched *touched) {
  t->tilemap[x + (y << t->size_bits)] = (unsigned char)tile;
  t->changed = 1;
  touched_add(touched, 2 * x, 2 * y, 2 * x + 2, 2 * y + 2);
}

// A neighbour whose masked corners show the material already is left alone, so a
// tile that is one of several types with the same word keeps its own type.
int dozer_tile_corner_fix(int32_t x, int32_t y, int32_t material, int32_t mask, dozer_touched *touched) {
  terrain *t = track_terrain;
  if (t->change_locked || !tile_inside(t, x, y)) return 0;
  int32_t current = t->tilemap[x + (y << t->size_bits)], wanted[4], changed = 0;
  tile_corners(t->tile_words[current], wanted);
  for (int k = 0; k < 4; k++)
    if ((mask >> k) & 1 && wanted[k] != material) {
      wanted[k] = material;
      changed = 1;
    }
  if (!changed) return 0;
  for (int32_t type = 0; type < t->tile_count; type++) {
    int32_t corners[4];
    tile_corners(t->tile_words[type], corners);
    if (corners[0] == wanted[0] && corners[1] == wanted[1] && corners[2] == wanted[2] && corners[3] == wanted[3]) {
      if (type == current) return 0;
      tile_write(t, x, y, type, touched);
      return 1;
    }
  }
  return 0;
}

int dozer_tile_set(int32_t x, int32_t y, int32_t tile, dozer_touched *touched) {
  // Neighbour offsets and the corners of each that touch the painted tile.
  static const int32_t neighbours[8][3] = {{-1, -1, 1}, {0, -1, 3}, {1, -1, 2},  {-1, 0, 5},
                                           {1, 0, 10},  {-1, 1, 4}, {0, 1, 12},  {1, 1, 8}};
  terrain *t = track_terrain;
  if (t->change_locked || !tile_inside(t, x, y) || tile < 0 || tile >= t->tile_count) return 0;
  if (t->tilemap[x + (y << t->size_bits)] == tile) return 0;
  tile_write(t, x, y, tile, touched);
  for (const int32_t *n : neighbours) dozer_tile_corner_fix(x + n[0], y + n[1], tile, n[2], touched);
  return 1;
}
