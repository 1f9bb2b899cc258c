// The statue grid: 8 x 8 cells over the middle three quarters of the terrain, each
// listing the statues whose bounding square touches it, so that a bike tests only
// the statues near it.
#include <cmath>

#include "data/terrain.h"
#include "data/track_objects.h"

growable_array statue_grid[statue_grid_cells];

int statue_grid_cell(float extent, float c) {
  float cell = floorf(((c / extent - 0.125f) * 1.3333334f) * 8);
  if (!(cell > 0)) return 0;  // not a number falls to the edge too
  if (cell > statue_grid_side - 1) return statue_grid_side - 1;
  return (int)cell;
}

void statue_grid_insert(int32_t index) {
  const statue *s = (const statue *)growable_array_get(&statues, index);
  if (!s || !s->shape) return;
  float r = shape_radius(s->shape), extent = track_terrain->extent;
  int column_first = statue_grid_cell(extent, s->x - r), column_last = statue_grid_cell(extent, s->x + r);
  int row_first = statue_grid_cell(extent, s->z - r), row_last = statue_grid_cell(extent, s->z + r);
  for (int row = row_first; row <= row_last; row++)
    for (int column = column_first; column <= column_last; column++)
      vemo_array_append(&statue_grid[row * statue_grid_side + column], &index);  // a full cell skips it
}

void statue_grid_rebuild(void) {
  for (growable_array &cell : statue_grid) cell.count = 0;
  for (int32_t i = 0; i < statues.count; i++) statue_grid_insert(i);
}
