// A crf250 built in a fresh physics world over a flat 200 x 200 ft ground at height 0,
// for the tests of the per-tick bike update.
#pragma once

#include <gtest/gtest.h>

#include <cmath>

#include "data/terrain.h"
#include "sim/bike_assembly.h"
#include "sim/bike_physics.h"
#include "sim/physics_world.h"
#include "sim/race_globals.h"

struct BikeRig : testing::Test {
  float ground[9] = {};
  bike *b = nullptr;

  void SetUp() override {
    dInitODE2(0);
    ode_world = dWorldCreate();
    dWorldSetGravity(ode_world, 0, -32, 0);
    contact_group = dJointGroupCreate(0);
    track_terrain->heights = ground;
    track_terrain->grid_size = 3;
    track_terrain->cell_size = 100;
    track_terrain->extent = 200;
    race_current_tick = 0;
    b = bike_create("crf250(2009)", 0, "1", nullptr, nullptr, nullptr, nullptr);
  }
  void TearDown() override {
    bike_free(b);
    dJointGroupDestroy(contact_group);
    dWorldDestroy(ode_world);
    contact_group = nullptr;
    ode_world = nullptr;
    dCloseODE();
    track_terrain->heights = nullptr;
  }

  // The bike at rest in the middle of the ground, leaning by the angle (left positive),
  // lifted by `height` above its build pose.
  void place(float lean, float height) {
    bike_reset(b);
    if (lean != 0) bike_rotate(b, 0, 0, 1, lean);
    bike_translate(b, 100, height, 100);
    b->front_wheel.depth = b->rear_wheel.depth = 0;
  }
  void set_velocity(float x, float y, float z) {
    for (dBodyID body : b->bodies) dBodySetLinearVel(body, x, y, z);
  }
  // Both wheels on the ground this tick, with the tyres gripping.
  void wheels_down(void) {
    b->front_wheel.depth = 0.05f;
    b->rear_wheel.depth = 0.05f;
  }
  void world_step(void) {
    dWorldStep(ode_world, tick_seconds);
    dJointGroupEmpty(contact_group);
  }
  static bool finite3(const dReal *v) { return std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]); }
  // Every body's state and every force waiting for the next step is a number.
  bool all_finite(void) const {
    for (dBodyID body : b->bodies)
      if (!finite3(dBodyGetPosition(body)) || !finite3(dBodyGetLinearVel(body)) ||
          !finite3(dBodyGetAngularVel(body)) || !finite3(dBodyGetForce(body)) || !finite3(dBodyGetTorque(body)))
        return false;
    return true;
  }
  void clear_forces(void) {
    for (dBodyID body : b->bodies) {
      dBodySetForce(body, 0, 0, 0);
      dBodySetTorque(body, 0, 0, 0);
    }
  }
};
