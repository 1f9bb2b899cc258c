// A robot bike on flat in-memory ground (129 x 129 samples 8 ft apart at height
// 10, one tile type of friction 1), standing in its build pose facing -z, with the
// race clock past the start phase, no track timing and no racing-line database
// unless a test makes one. Ticks run as the race tick runs them: world collisions,
// one world step, the contact group emptied, the robot's controls, the bike's update.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "data/mt19937.h"
#include "data/terrain.h"
#include "data/track.h"
#include "data/track_objects.h"
#include "data/util.h"
#include "sim/autopilot.h"
#include "sim/bike_assembly.h"
#include "sim/bike_physics.h"
#include "sim/collide_bikes.h"
#include "sim/lines.h"
#include "sim/physics_world.h"
#include "sim/race_globals.h"
#include "test_support.h"

struct AutopilotBike : testing::Test {
  std::vector<float> heights;
  std::vector<unsigned char> tiles;
  bike *b = nullptr;

  void SetUp() override {
    dInitODE2(0);
    ode_world = dWorldCreate();
    dWorldSetGravity(ode_world, 0, -32, 0);
    contact_group = dJointGroupCreate(0);
    heights.assign(129 * 129, 10.0f);
    tiles.assign(64 * 64, 0);
    terrain *t = track_terrain;
    terrain_reset(t);
    t->heights = heights.data();
    t->tilemap = tiles.data();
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
    mt_seed(1);
    race_hold_ticks = 640;
    race_start_tick = 1280;
    race_current_tick = 1280 + 128 * 6;
    race_ranking_count = 0;
    b = bike_create("crf250(2009)", 0, "1", nullptr, nullptr, nullptr, nullptr);
    place(500, 500);
    bike_personality_set(b, "dobb");
    b->robot_advance_tick = race_current_tick;
  }
  void TearDown() override {
    for (int32_t i = 0; i < bike_slot_count; i++) {
      if (bike_table[i] && bike_table[i] != b) bike_free(bike_table[i]);
      bike_table[i] = nullptr;
    }
    bike_free(b);
    lines_free();
    first_lap_sections = lap_sections = 0;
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

  // The bike at (x, z), tyres on the ground, upright in its build pose.
  void place(float x, float z) {
    int32_t personality = b->personality;
    bike_reset(b);
    b->personality = personality;
    const bike_wheel_info &rear = b->info.rear;
    bike_translate(b, x, 10 - (rear.position[1] - rear.ring_radius - rear.tyre_radius), z);
  }
  // Every body moving forward (-z) at speed, the wheels rolling with it.
  void launch(float speed) {
    for (dBodyID body : b->bodies) dBodySetLinearVel(body, 0, 0, -speed);
    for (float *v : b->rider_velocity_ring) {
      v[0] = v[1] = 0;
      v[2] = -speed;
    }
    for (const wheel *w : {&b->front_wheel, &b->rear_wheel})
      dBodySetAngularVel(w->body, -speed / (w->ring_radius + w->tyre_radius), 0, 0);
  }
  void tick(void) {
    bike_collide_world(b);
    dWorldStep(ode_world, tick_seconds);
    dJointGroupEmpty(contact_group);
    autopilot_step(b);
    bike_step(b, 1);
    race_current_tick++;
  }
  const dReal *frame_position(void) const { return dBodyGetPosition(b->bodies[bike_body_frame]); }
  // A point dx to the right of the frame and ahead of it (build pose: ahead is -z).
  line_point point_at(float dx, float ahead, float speed = 30) const {
    const dReal *p = frame_position();
    return {{(float)p[0] + dx, (float)p[1], (float)p[2] - ahead}, speed, 0};
  }
  void set_line(const std::vector<line_point> &points, int32_t robot_point) {
    b->robot_line.count = 0;
    for (const line_point &p : points) vemo_array_append(&b->robot_line, &p);
    b->robot_point = robot_point;
  }
  bool inputs_finite(void) const {
    for (float x : {b->throttle, b->clutch, b->front_brake, b->rear_brake, b->steer, b->sit_dab})
      if (!std::isfinite(x)) return false;
    return true;
  }
};
