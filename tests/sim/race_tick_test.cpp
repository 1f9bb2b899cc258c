// The race tick over an in-memory flat ground with scripted local riders: the
// order of bike-against-bike collisions, which bikes take part in collisions, the
// world step of a race without bikes, and the starting-gate pieces' drop.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "flat_ground_fixture.h"
#include "data/terrain.h"
#include "data/track.h"
#include "data/track_objects.h"
#include "data/util.h"
#include "sim/bike_assembly.h"
#include "sim/net_race_state.h"
#include "sim/physics_world.h"
#include "sim/race.h"
#include "sim/race_globals.h"
#include "sim/rider_frame.h"
#include "sim/roost.h"
#include "test_support.h"

namespace {

const float ground = 10.0f;

struct RaceTick : testing::Test {
  flat_ground flat;

  void SetUp() override {
    // The bikes' collision shapes come from the built data.
    if (test_file_exists(TARVEX_DATA_DIR "/base.vrk")) setenv("QZ_HOME", TARVEX_DATA_DIR, 1);
    flat_ground_open(&flat, ground);
    roost_reset();
    race_current_tick = 0;
    race_start_tick = 1664;
    starting_gate_count = 0;
  }
  void TearDown() override {
    net_socket = -1;
    net_client_slot = net_race_slot = net_no_slot;
    for (int32_t slot = 0; slot < race_slot_count; slot++) race_free_slot(slot);
    starting_gate_count = 0;
    flat_ground_close(&flat);
  }

  // A bike standing on the ground in a slot, riding towards -z.
  bike *add_bike(int32_t slot, int32_t kind, float x, float z) {
    bike *b = bike_create("crf250(2009)", slot, "1", nullptr, nullptr, nullptr, nullptr);
    race_place_bike(b, x, z, 0);
    dJointGroupEmpty(contact_group);
    bike_table[slot] = b;
    bike_kind[slot] = kind;
    return b;
  }
  static float frame_y(const bike *b) { return (float)dBodyGetPosition(bike_main_body(b))[1]; }

  // Two gate pieces on the ground, both standing (state 1).
  void add_gate_pieces(void) {
    starting_gate_count = 2;
    for (int i = 0; i < 2; i++) {
      starting_gate_statues[i] = statue_add(500.0f + 4 * (float)i, 0, 500, 0, nullptr, nullptr, nullptr);
      starting_gate_drop[i] = 1.0f;
    }
  }
  static statue *piece(int i) { return (statue *)statues.data + starting_gate_statues[i]; }
};

TEST_F(RaceTick, SpeedOrderPutsTheFastestFirst) {
  bike *a = add_bike(0, 0, 500, 500), *b = add_bike(1, 0, 510, 500);
  struct {
    float speed_a, speed_b;
    int expected;
  } cases[] = {{1, 2, 1}, {2, 1, -1}, {3, 3, 0}, {0, 0, 0}};
  for (const auto &c : cases) {
    dBodySetLinearVel(bike_main_body(a), 0, 0, -c.speed_a);
    dBodySetLinearVel(bike_main_body(b), c.speed_b, 0, 0);
    EXPECT_EQ(race_cmp_speed(&a, &b), c.expected) << c.speed_a << " vs " << c.speed_b;
  }
  bike *list[] = {a, b};
  dBodySetLinearVel(bike_main_body(a), 0, 0, -1);
  dBodySetLinearVel(bike_main_body(b), 0, -5, 0);
  heap_sort(list, 2, sizeof list[0], race_cmp_speed);
  EXPECT_EQ(list[0], b);
}

TEST_F(RaceTick, ARaceWithoutBikesStillStepsAndDropsTheGate) {
  dBodyID stone = dBodyCreate(ode_world);
  dBodySetPosition(stone, 0, 100, 0);
  add_gate_pieces();
  race_start_tick = 4;
  for (int t = 0; t < 8; t++) race_tick();
  EXPECT_EQ(race_current_tick, 8);
  EXPECT_LT(dBodyGetPosition(stone)[1], 100);
  // Ticks 5, 6 and 7 are after the drop: three steps of 1/16.
  EXPECT_FLOAT_EQ(starting_gate_drop[0], 1 - 3.0f / 16);
  EXPECT_FLOAT_EQ(starting_gate_drop[1], 1 - 3.0f / 16);
  dBodyDestroy(stone);
}

TEST_F(RaceTick, GatePiecesFallUnlessTouchedAndSettleTenSecondsAfterTheDrop) {
  add_gate_pieces();
  race_start_tick = 0;
  race_current_tick = 1;
  // A bike leaning on piece 1 in this tick holds it.
  piece(1)->last_touched_tick = race_current_tick;
  race_tick();
  EXPECT_FLOAT_EQ(starting_gate_drop[0], 15.0f / 16);
  EXPECT_FLOAT_EQ(starting_gate_drop[1], 1.0f);
  // Standing tilted back by the state's 3 pi / 16 about its own x axis.
  float basis[9];
  terrain_orient_basis(basis, piece(0)->x, piece(0)->z, piece(0)->heading);
  float a = 15.0f / 16 * 0.5890486f;
  for (int r = 0; r < 3; r++) {
    EXPECT_NEAR(piece(0)->orientation[3 * r], basis[3 * r], 1e-6);
    EXPECT_NEAR(piece(0)->orientation[3 * r + 1], basis[3 * r + 1] * cosf(a) - basis[3 * r + 2] * sinf(a), 1e-6);
    EXPECT_NEAR(piece(0)->orientation[3 * r + 2], basis[3 * r + 1] * sinf(a) + basis[3 * r + 2] * cosf(a), 1e-6);
  }
  for (int t = 0; t < 20; t++) race_tick();
  EXPECT_EQ(starting_gate_drop[0], 0.0f);
  EXPECT_EQ(starting_gate_drop[1], 0.0f);
  // Ten seconds after the drop (1280 ticks) a piece still standing is left alone.
  starting_gate_drop[0] = 1.0f;
  piece(0)->orientation[0] = 7;
  race_current_tick = 1281;
  race_tick();
  EXPECT_EQ(starting_gate_drop[0], 1.0f);
  EXPECT_EQ(piece(0)->orientation[0], 7);
  race_current_tick = 1280;
  race_tick();
  EXPECT_FLOAT_EQ(starting_gate_drop[0], 15.0f / 16);
  EXPECT_NE(piece(0)->orientation[0], 7);
}

TEST_F(RaceTick, APlayedBackRiderOfflineTakesNoCollisions) {
  // Both start enabled on the ground; only the local rider is held up by it.
  bike *local = add_bike(0, 0, 500, 500);
  bike *ghost = add_bike(1, 1, 500, 500);
  float start = frame_y(local);
  for (int t = 0; t < 128; t++) race_tick();
  EXPECT_NEAR(frame_y(local), start, 1.0f);
  EXPECT_LT(frame_y(ghost), ground - 10);
}

TEST_F(RaceTick, LocalRidersCollideWithEachOther) {
  // Two bikes dropped half a foot apart are pushed apart, not left inside each other.
  bike *a = add_bike(0, 0, 500, 500);
  bike *b = add_bike(2, 0, 500.5f, 500);
  for (int t = 0; t < 64; t++) race_tick();
  const dReal *pa = dBodyGetPosition(bike_main_body(a)), *pb = dBodyGetPosition(bike_main_body(b));
  EXPECT_GT(std::hypot(pa[0] - pb[0], pa[2] - pb[2]), 0.75);
}

// Racing online, the own bike meets a remote rider only while the server's news of
// him is less than a second old.
TEST_F(RaceTick, OnlineTheOwnBikeMeetsOnlyRidersHeardFromWithinASecond) {
  net_socket = 3;
  net_client_slot = net_race_slot = 0;
  for (int32_t age : {0, 127, 128}) {
    SCOPED_TRACE(age);
    bike *own = add_bike(0, 0, 500, 500);
    bike *remote = add_bike(1, 1, 500.5f, 500);
    // Its last received state is where it stands, at rest (the second frame's
    // velocities come from no change), so carrying it on keeps it there.
    uint8_t frame[rider_frame_size_v5];
    rider_frame_pack(remote, frame);
    rider_frame_apply(remote, frame, 5, 1);
    rider_frame_apply(remote, frame, 5, 1);
    bike_disable(remote);
    own->last_bike_contact_tick = -1;
    for (int t = 0; t < 64; t++) {
      net_slot_tick[1] = (uint32_t)(race_current_tick - age);
      race_tick();
      EXPECT_EQ(own->last_bike_contact_tick, age < 128 ? race_current_tick - 1 : -1);
    }
    race_free_slot(0);
    race_free_slot(1);
  }
}

}  // namespace
