// A race of robots on the default track "ostvane" as the game loads it from the
// built data, on the amateur lines the builder ships: every row of the database has
// lines, the whole field gets away from the gate, through the holeshot and round the
// first turn without a recovery, and every robot completes a lap (no shorter than a
// lap can be ridden) within four minutes. The lap times and the seconds each robot
// spent recovering are printed.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "built_race_fixture.h"
#include "data/track.h"
#include "sim/bike.h"
#include "sim/lines.h"
#include "sim/physics_world.h"
#include "sim/race.h"
#include "sim/race_globals.h"
#include "sim/race_results.h"
#include "sim/series.h"
#include "test_support.h"

namespace {

const char *const folders[] = {"ostvane"};
const int ticks_per_second = 128;
const int32_t robots = 6;
const int32_t race_laps_set = 2;
const int race_seconds = 240;         // the longest the race may run, gate wait included
const int start_seconds = 20;         // after the drop, by when the field is round the first turn
const int32_t first_turn_passes = 2;  // the holeshot and the first turn's apex
const float shortest_lap = 60;        // seconds: no robot rides a lap faster without cutting it

struct RobotRace : testing::Test {
  void SetUp() override {
    if (!built_race_open(folders, 1)) GTEST_SKIP() << "no built data";
  }
  void TearDown() override {
    built_race_close();
  }
};

TEST_F(RobotRace, AmateurRobotsRideTheShippedLinesRoundOstvane) {
  int32_t codes[race_slot_count] = {};
  for (int32_t slot = 0; slot < robots; slot++) codes[slot] = rider_slot_robot;
  race_current_tick = 0;
  race_start(codes, 0, 0, 0, race_laps_set, 1);
  ASSERT_NE(track_dir, nullptr);
  ASSERT_NE(lines_db, nullptr);
  for (int32_t row = 0; row < lines_db_rows; row++) {
    int lines = 0;
    for (const line_slot &slot : lines_db[row]) lines += slot.point_count > 0;
    EXPECT_GE(lines, 5) << "row " << row;
  }
  int recovering[robots] = {}, recovered_at_start[robots] = {};
  for (int t = 0; t < race_seconds * ticks_per_second; t++) {
    race_tick();
    int all_finished = 1, starting = race_current_tick < race_start_tick + start_seconds * ticks_per_second;
    for (int32_t slot = 0; slot < robots; slot++) {
      const bike *b = bike_table[slot];
      ASSERT_NE(b, nullptr);
      int trouble = !b->finished && (b->robot_state > 0 || b->crash_timer > 0);
      recovering[slot] += trouble;
      if (starting) recovered_at_start[slot] += trouble;
      if (race_current_tick == race_start_tick + start_seconds * ticks_per_second)
        EXPECT_GE(b->gates_passed, first_turn_passes) << "robot " << slot << " is not round the first turn";
      all_finished &= b->finished != 0;
    }
    if (all_finished) break;
  }
  for (int32_t slot = 0; slot < robots; slot++) {
    const bike *b = bike_table[slot];
    int32_t done = bike_laps_completed(b);
    printf("robot %d (%s): %d laps,", slot, bike_number(b), done);
    for (int32_t lap = 1; lap <= done; lap++) printf(" %.2f s", bike_lap_time(b, lap));
    printf(", %.2f s crashed or recovering\n", (float)recovering[slot] / ticks_per_second);
    EXPECT_EQ(recovered_at_start[slot], 0) << "robot " << slot << " crashed or got lost at the start";
    EXPECT_GE(done, 1) << "robot " << slot;
    for (int32_t lap = 1; lap <= done; lap++)
      EXPECT_GE(bike_lap_time(b, lap), shortest_lap) << "robot " << slot << " lap " << lap;
  }
}

}  // namespace
