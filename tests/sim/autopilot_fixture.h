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

#include "flat_ground_fixture.h"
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
  flat_ground flat;
  bike *b = nullptr;

  void SetUp() override {
    flat_ground_open(&flat, 10.0f);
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
    flat_ground_close(&flat);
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
