// The world most ride tests stand in: an ODE world with gravity and its contact
// group over flat in-memory ground, 129 x 129 samples 8 ft apart (1024 ft square)
// with one tile type of friction 1 at every speed and rolling resistance 5 to
// 15 lbf, and an empty statue grid.
#pragma once

#include <vector>

#include <ode/ode.h>

#include "data/terrain.h"
#include "data/track_objects.h"
#include "data/util.h"
#include "sim/physics_world.h"

struct flat_ground {
  std::vector<float> heights;
  std::vector<unsigned char> tiles;
};

inline void flat_ground_open(flat_ground *g, float height) {
  dInitODE2(0);
  ode_world = dWorldCreate();
  dWorldSetGravity(ode_world, 0, -32, 0);
  contact_group = dJointGroupCreate(0);
  g->heights.assign(129 * 129, height);
  g->tiles.assign(64 * 64, 0);
  terrain *t = track_terrain;
  terrain_reset(t);
  t->heights = g->heights.data();
  t->tilemap = g->tiles.data();
  t->size_bits = 6;
  t->grid_size = 129;
  t->cell_size = 8;
  t->tile_size = 16;
  t->extent = 1024;
  t->tile_count = 1;
  for (int k = 0; k < 8; k++) {
    t->friction[0][k] = {1.0f, k == 0 ? 1.0f : 0.0f};
    t->roll_resist[0][k] = {5.0f, 15.0f, k == 0 ? 1.0f : 0.0f};
  }
  growable_array_init(&statues, sizeof(statue));
  for (growable_array &cell : statue_grid) growable_array_init(&cell, sizeof(int32_t));
}

inline void flat_ground_close(flat_ground *g) {
  for (growable_array &cell : statue_grid) growable_array_free(&cell);
  growable_array_free(&statues);
  track_terrain->heights = nullptr;
  track_terrain->tilemap = nullptr;
  dJointGroupDestroy(contact_group);
  dWorldDestroy(ode_world);
  contact_group = nullptr;
  ode_world = nullptr;
  dCloseODE();
}
