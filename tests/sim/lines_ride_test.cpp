// A crf250 coasting along -z over flat ground through four timing gates, ticked
// as the race tick does (collisions, world step, bike update, then the line step):
// the gates count as the front wheel rolls through them, the lap ends at the last
// one, and the human's ride is offered to the database section by section.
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
#include "sim/bike_physics.h"
#include "sim/collide_bikes.h"
#include "sim/lines.h"
#include "sim/physics_world.h"
#include "sim/race_globals.h"
#include "sim/race_results.h"
#include "test_support.h"

namespace {

struct LinesRide : testing::Test {
  flat_ground flat;
  checkpoint gates[4] = {};
  int32_t sequence[8] = {0, 1, 2, 3, 0, 1, 2, 3};
  bike *b = nullptr;

  void SetUp() override {
    if (test_file_exists(TARVEX_DATA_DIR "/base.vrk")) setenv("QZ_HOME", TARVEX_DATA_DIR, 1);
    flat_ground_open(&flat, 10.0f);
    // Gates 25 ft apart across the bike's path, each facing the way it rides.
    for (int i = 0; i < 4; i++) {
      gates[i].centre[0] = 512;
      gates[i].centre[1] = 10;
      gates[i].centre[2] = 880.0f - 25.0f * i;
      gates[i].direction[2] = -1;
      gates[i].radius = 12;
    }
    checkpoints = gates;
    checkpoint_count = 4;
    lap_sequence = sequence;
    first_lap_gates = lap_gates = 4;
    first_lap_sections = lap_sections = 4;
    lines_create(8);
    race_current_tick = race_start_tick = 0;
    race_time_limit = 0;
    race_laps = race_final_lap = 1;
    race_halfway_lap = 1;
    race_results_final = 0;
    b = bike_create("crf250(2009)", 0, "1", nullptr, nullptr, nullptr, nullptr);
    bike_table[0] = b;
    bike_kind[0] = 0;
  }
  void TearDown() override {
    bike_table[0] = nullptr;
    bike_free(b);
    lines_free();
    checkpoints = nullptr;
    lap_sequence = nullptr;
    checkpoint_count = first_lap_gates = lap_gates = first_lap_sections = lap_sections = 0;
    flat_ground_close(&flat);
  }
  void tick(void) {
    bike_collide_world(b);
    dWorldStep(ode_world, tick_seconds);
    dJointGroupEmpty(contact_group);
    bike_step(b, 1);
    lines_learn_step(b);
    race_current_tick++;
  }
  double front_z(void) const { return dBodyGetPosition(b->bodies[bike_body_front_wheel])[2]; }
};

TEST_F(LinesRide, CoastingThroughTheGatesRidesALap) {
  bike_reset(b);
  const bike_wheel_info &rear = b->info.rear;
  bike_translate(b, 512, 10 - (rear.position[1] - rear.ring_radius - rear.tyre_radius), 900);
  bike_set_clutch(b, 0);
  const float speed = 30;
  for (dBodyID body : b->bodies) dBodySetLinearVel(body, 0, 0, -speed);
  for (float *v : b->rider_velocity_ring) v[0] = v[1] = 0, v[2] = -speed;
  for (const wheel *w : {&b->front_wheel, &b->rear_wheel})
    dBodySetAngularVel(w->body, -speed / (w->ring_radius + w->tyre_radius), 0, 0);
  std::vector<double> pass_z;
  for (int t = 0; t < 5 * 128 && !b->finished; t++) {
    int32_t before = b->gates_passed;
    tick();
    if (b->gates_passed != before) pass_z.push_back(front_z());
  }
  ASSERT_EQ(b->gates_passed, 4);
  ASSERT_EQ(pass_z.size(), 4u);
  // Each gate counts on the tick the front wheel crosses its line.
  for (int i = 0; i < 4; i++) {
    EXPECT_LE(pass_z[i], gates[i].centre[2]) << i;
    EXPECT_GT(pass_z[i], gates[i].centre[2] - 1) << i;
    EXPECT_GT(bike_gate_time(b, i), i == 0 ? 0 : bike_gate_time(b, i - 1)) << i;
  }
  EXPECT_EQ(b->finished, 1);
  EXPECT_EQ(bike_laps_completed(b), 1);
  ASSERT_EQ(race_ranking_count, 1);
  EXPECT_EQ(race_ranking[0].gates, 4);
  // Sections 0 to 2 were followed by another section, so they were offered; the
  // points lie on the ride, with the wheels on the ground.
  for (int32_t row = 0; row < 3; row++) {
    const line_slot &slot = lines_db[row][0];
    ASSERT_GT(slot.point_count, 0) << row;
    EXPECT_EQ(slot.two_section_ticks, bike_gate_time(b, row + 1) - (row == 0 ? 0 : bike_gate_time(b, row - 1)));
    for (int32_t i = 0; i < slot.point_count; i++) {
      const line_point &p = slot.points[i];
      EXPECT_NEAR(p.position[0], 512, 1) << row;
      EXPECT_NEAR(std::fabs(p.speed), speed, 3) << row;
      EXPECT_LT(std::fabs(p.lean), 0.1) << row;
    }
    float z_end = gates[row].centre[2];
    EXPECT_GT(slot.points[slot.point_count - 1].position[2], z_end - 3) << row;
  }
  EXPECT_EQ(lines_db[3][0].point_count, 0);
}

}  // namespace
