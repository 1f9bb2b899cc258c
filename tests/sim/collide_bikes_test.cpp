// Whole bikes against the ground, statues and each other: which touches are mishaps,
// which rider hits throw him off, penalty forces in a pile, statues found once
// through the grid, and the reduced closing speed of remote riders.
#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>

#include "contact_fixture.h"
#include "data/track_objects.h"
#include "data/util.h"
#include "sim/bike_assembly.h"
#include "sim/collide_bikes.h"
#include "sim/race_globals.h"
#include "test_support.h"

// Every part one sphere of 0.5 ft at its body's centre; the wheels' sphere shapes
// reach just past their tyres.
static void write_part_shapes(void) {
  const char *parts[] = {"generic_frame", "generic_fork_upper", "generic_fork_lower", "generic_swingarm",
                         "generic_rider"};
  for (const char *part : parts)
    test_write_file(test_qz_home + "/" + part + ".shp", "1\n0 0 0 0.5 1 2500 250\n");
  test_write_file(test_qz_home + "/front_wheel.shp", "1\n0 0 0 1.2 1 2500 250\n");
  test_write_file(test_qz_home + "/rear_wheel.shp", "1\n0 0 0 1.2 1 2500 250\n");
}

class BikeCollide : public ContactWorld {
 protected:
  void SetUp() override {
    ContactWorld::SetUp();
    write_part_shapes();
    race_current_tick = 100;
  }

  bike *make_bike(float dx, float dy, float dz) {
    bike *b = bike_create("crf250(2009)", 0, "1", nullptr, nullptr, nullptr, nullptr);
    EXPECT_NE(b->frame_shape, nullptr);
    bike_translate(b, dx, dy, dz);
    return b;
  }

  static dBodyID rider(bike *b) { return b->bodies[bike_body_rider]; }
};

// Rolled onto its side, the fork and swingarm lie on the ground: a mishap, not a crash.
TEST_F(BikeCollide, BikeOnItsSideIsAMishapNotACrash) {
  bike *b = make_bike(0, 0, 0);
  bike_rotate(b, 0, 0, 1, 80 * 3.14159265f / 180);
  bike_translate(b, 8, 0, 4);
  dBodySetLinearVel(rider(b), 10, 0, 0);
  EXPECT_NE(bike_collide_terrain(b), 0);
  EXPECT_EQ(b->section_mishap, 1);
  EXPECT_EQ(b->crash_timer, 0);
  b->section_mishap = 2;
  bike_collide_terrain(b);
  EXPECT_EQ(b->section_mishap, 2);  // only a clean section is marked
  bike_free(b);
}

TEST_F(BikeCollide, CleanBikeInTheAirTouchesNothing) {
  bike *b = make_bike(8, 20, 4);
  EXPECT_EQ(bike_collide_terrain(b), 0);
  EXPECT_EQ(b->section_mishap, 0);
  EXPECT_EQ(b->front_wheel.depth, 0);
  bike_free(b);
}

// An upside-down rider sliding on the ground is thrown off above 5 ft/s.
TEST_F(BikeCollide, UpsideDownRiderSlidingIsThrownOffAboveFiveFeetPerSecond) {
  const struct {
    float speed;
    int thrown;
  } rows[] = {{4, 0}, {6, 1}};
  for (const auto &row : rows) {
    bike *b = make_bike(8, 20, 4);
    const dReal flipped[12] = {-1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1, 0};
    dBodySetRotation(rider(b), flipped);
    dBodySetPosition(rider(b), 8, 0.3, 8);
    dBodySetLinearVel(rider(b), row.speed, 0, 0);
    EXPECT_NE(bike_collide_terrain(b), 0);
    EXPECT_EQ(b->section_mishap, 1);
    EXPECT_EQ(b->crash_timer != 0, row.thrown) << row.speed;
    bike_free(b);
  }
}

// A statue part hitting the rider at more than 20 ft/s throws him off.
TEST_F(BikeCollide, RiderHitByStatueAboveTwentyFeetPerSecondIsThrownOff) {
  const struct {
    float speed;
    int thrown;
  } rows[] = {{19, 0}, {21, 1}};
  for (const auto &row : rows) {
    bike *b = make_bike(8, 20, 4);
    test_shape post({{{0, 0, 0}, 0.5f, 1, 30000, 3000}});
    const dReal *r = dBodyGetPosition(rider(b));
    const float at[3] = {(float)r[0] + 0.6f, (float)r[1], (float)r[2]};
    dBodySetLinearVel(rider(b), row.speed, 0, 0);
    EXPECT_EQ(bike_collide_shape(b, &post.instance, nullptr, at, identity_rotation), 1);
    EXPECT_EQ(b->crash_timer != 0, row.thrown) << row.speed;
    dJointGroupEmpty(contact_group);
    bike_free(b);
  }
}

// The third bike of a pile meets a bike already touched this tick: penalty forces,
// no joints.
TEST_F(BikeCollide, ThirdBikeInAPileGetsPenaltyForces) {
  bike *a = make_bike(8, 20, 4), *b = make_bike(8.3f, 20, 4), *c = make_bike(8.6f, 20, 4);
  for (bike *x : {a, b, c}) x->recent_line_ids[2] = 7;
  int c_joints = dBodyGetNumJoints(c->bodies[bike_body_frame]);
  EXPECT_EQ(bike_collide_bike(a, b), 1);
  EXPECT_GT(dBodyGetNumJoints(b->bodies[bike_body_frame]), c_joints);
  EXPECT_EQ(a->last_bike_contact_tick, 100);
  EXPECT_EQ(b->recent_line_ids[2], 0);
  EXPECT_EQ(c->recent_line_ids[2], 7);
  EXPECT_EQ(bike_collide_bike(b, c), 1);
  EXPECT_EQ(dBodyGetNumJoints(c->bodies[bike_body_frame]), c_joints);
  const dReal *f = dBodyGetForce(c->bodies[bike_body_frame]);
  EXPECT_GT(f[0] * f[0] + f[1] * f[1] + f[2] * f[2], 0);
  EXPECT_EQ(c->last_bike_contact_tick, 100);
  dJointGroupEmpty(contact_group);
  for (bike *x : {a, b, c}) bike_free(x);
}

// A statue entered into two cells the bike's search covers is tested once.
TEST_F(BikeCollide, StatueInTwoCellsIsTestedOnce) {
  growable_array_init(&statues, sizeof(statue));
  for (growable_array &cell : statue_grid) growable_array_init(&cell, sizeof(int32_t));
  bike *b = make_bike(8, 20, 4);
  test_shape post({{{0, 0, 0}, 0.5f, 1, 30000, 3000}});
  const dReal *p = dBodyGetPosition(b->bodies[bike_body_frame]);
  statue s = {};
  s.shape = &post.instance;
  s.x = (float)p[0] + 0.6f;
  s.y = (float)p[1];
  s.z = (float)p[2];
  for (int k = 0; k < 9; k++) s.orientation[k] = identity_rotation[k];
  ASSERT_EQ(vemo_array_append(&statues, &s), 1);
  int32_t index = 0;
  for (int cell : {2 * statue_grid_side + 3, 2 * statue_grid_side + 4}) vemo_array_append(&statue_grid[cell], &index);
  int before = dBodyGetNumJoints(b->bodies[bike_body_frame]);
  bike_collide_world(b);
  EXPECT_EQ(dBodyGetNumJoints(b->bodies[bike_body_frame]), before + 1);
  EXPECT_EQ(((statue *)statues.data)->last_touched_tick, 100);
  dJointGroupEmpty(contact_group);
  bike_free(b);
  for (growable_array &cell : statue_grid) growable_array_free(&cell);
  growable_array_free(&statues);
}

// A remote rider closes in at half his speed less 10 ft/s: 30 ft/s acts as 5, 15
// as standing; his own velocities are put back afterwards.
TEST_F(BikeCollide, RemoteRiderClosesInAtReducedSpeed) {
  const struct {
    float speed, acts_as;
  } rows[] = {{30, 5}, {15, 0}};
  for (const auto &row : rows) {
    float force[2];
    for (int pass = 0; pass < 2; pass++) {
      bike *own = make_bike(8, 20, 4), *remote = make_bike(8.3f, 20, 4);
      own->last_bike_contact_tick = race_current_tick;  // penalty forces show the closing speed
      for (dBodyID body : remote->bodies) dBodySetLinearVel(body, pass ? row.acts_as : row.speed, 0, 0);
      if (pass)
        bike_collide_bike(own, remote);
      else
        bike_collide_remote_bike(own, remote);
      force[pass] = (float)dBodyGetForce(own->bodies[bike_body_frame])[0];
      EXPECT_EQ(dBodyGetLinearVel(remote->bodies[bike_body_rider])[0], pass ? row.acts_as : row.speed);
      bike_free(own);
      bike_free(remote);
    }
    EXPECT_NEAR(force[0], force[1], 1e-3f) << row.speed;
  }
}

TEST_F(BikeCollide, TetherPullsOnlyPastItsSlack) {
  dBodyID a = sphere_body(1, 0.5f, 8, 10, 8), b = sphere_body(1, 0.5f, 10, 10, 8);
  dWorldSetGravity(ode_world, 0, 0, 0);
  const float origin[3] = {0, 0, 0};
  bike_tether(a, origin, b, origin, 2.5f);
  EXPECT_EQ(dBodyGetNumJoints(a), 0);
  bike_tether(a, origin, b, origin, 1.9f);
  EXPECT_EQ(dBodyGetNumJoints(b), 1);
  step();
  EXPECT_GT(dBodyGetLinearVel(a)[0], 0);
  EXPECT_LT(dBodyGetLinearVel(b)[0], 0);
  EXPECT_NEAR(dBodyGetLinearVel(a)[0], -dBodyGetLinearVel(b)[0], 1e-9);
  dBodyDestroy(a);
  dBodyDestroy(b);
}
