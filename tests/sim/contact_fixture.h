// A physics world with its contact group and a small flat terrain for the contact
// and collision tests: 9 x 9 samples, 2 ft cells, tile types 0 everywhere.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include <ode/ode.h>

#include "data/shape.h"
#include "data/terrain.h"
#include "sim/physics_world.h"

class ContactWorld : public testing::Test {
 protected:
  terrain *ground = nullptr;
  std::vector<float> heights;
  std::vector<unsigned char> tiles;

  void SetUp() override {
    dInitODE2(0);
    ode_world = dWorldCreate();
    dWorldSetGravity(ode_world, 0, -32, 0);
    contact_group = dJointGroupCreate(0);
    ground = (terrain *)calloc(1, sizeof(terrain));
    terrain_reset(ground);
    ground->size_bits = 2;
    ground->grid_size = 9;
    ground->cell_size = 2;
    ground->tile_size = 4;
    ground->extent = 16;
    heights.assign(81, 0.0f);
    tiles.assign(16, 0);
    ground->heights = heights.data();
    ground->tilemap = tiles.data();
    ground->friction[0][0] = {1.0f, 1.0f};
    track_terrain = ground;
  }

  void TearDown() override {
    track_terrain = nullptr;
    free(ground);
    dJointGroupDestroy(contact_group);
    dWorldDestroy(ode_world);
    dCloseODE();
  }

  // One tick: the contacts made since the last one act, then go.
  void step() {
    dWorldStep(ode_world, tick_seconds);
    dJointGroupEmpty(contact_group);
  }

  dBodyID sphere_body(float mass, float radius, float x, float y, float z) {
    dBodyID body = dBodyCreate(ode_world);
    dMass m;
    dMassSetSphereTotal(&m, mass, radius);
    dBodySetMass(body, &m);
    dBodySetPosition(body, x, y, z);
    return body;
  }
};

// A cached-shape stand-in and its instance: spheres with local centres in master,
// the instance's spheres written in world space by the collision code.
struct test_shape {
  std::vector<shape_sphere> local, world;
  shape master{}, instance{};

  test_shape(const test_shape &) = delete;
  explicit test_shape(std::vector<shape_sphere> spheres) : local(spheres), world(spheres) {
    float radius = 0;
    for (const shape_sphere &s : local) {
      float c = sqrtf(s.centre[0] * s.centre[0] + s.centre[1] * s.centre[1] + s.centre[2] * s.centre[2]);
      if (c + s.radius > radius) radius = c + s.radius;
    }
    master = {"@test.shp", (int32_t)local.size(), local.data(), nullptr, radius};
    instance = {"@test.shp", (int32_t)world.size(), world.data(), &master, radius};
  }
};

static const float identity_rotation[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
