// Where race start puts each bike: at its starting-gate place, rows of places
// repeating 10 ft further back, or on a line across the middle of a track without a
// gate; and the drop of a bike onto the ground there.
#include <cmath>

#include "data/terrain.h"
#include "data/track.h"
#include "sim/bike_assembly.h"
#include "sim/collide_bikes.h"
#include "sim/race.h"

enum { place_tries = 4096 };  // 1024 ft of lifts; far above any terrain

static const float place_lift = 0.25f;   // each try stands the bike this much higher, ft
static const float row_spacing = 10.0f;  // each further row of places stands this far back, ft

void race_gate_place(int32_t g, float *x, float *z, float *heading) {
  if (starting_gate_count > 0) {
    int32_t place = g % starting_gate_count;
    float h = starting_gate_heading[place];
    float row = (float)(g / starting_gate_count) + 0.0625f;
    *heading = h;
    *x = starting_gate_pos[place][0] + sinf(h) * row * row_spacing;
    *z = starting_gate_pos[place][2] + cosf(h) * row * row_spacing;
    return;
  }
  float extent = track_terrain->extent;
  *heading = 0;
  *x = 5.0f * (float)g + extent / 2;
  *z = extent / 2;
}

static int32_t place_cell(float c, float cell_size, int32_t n) {
  int32_t i = cell_size > 0 ? (int32_t)(c / cell_size) : 0;
  return i < 0 ? 0 : i >= n ? n - 1 : i;
}

void race_place_bike(bike *b, float x, float z, float heading) {
  const terrain *t = track_terrain;
  float y = 0;
  if (t->heights && t->grid_size > 0) {
    int32_t n = t->grid_size;
    y = t->heights[place_cell(x, t->cell_size, n) + place_cell(z, t->cell_size, n) * n];
  }
  for (int tries = 0; tries < place_tries; tries++) {
    bike_reset(b);
    bike_rotate(b, 0, 1, 0, heading);
    bike_translate(b, x, y, z);
    y += place_lift;
    if (!bike_collide_terrain(b)) break;
  }
}
