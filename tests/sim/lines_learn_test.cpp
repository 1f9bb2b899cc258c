// The per-tick line step with the bike put where each case needs it: which gate
// passes count, what a human's laps leave in the database, how a robot's lines are
// credited and charged, and when a rider finishes.
#include <gtest/gtest.h>

#include <cmath>

#include "lines_track_fixture.h"
#include "sim/race_results.h"

namespace {

using LinesGates = LinesTrack;

TEST_F(LinesGates, CountsEachGateOnceInLapOrder) {
  // Laps of six gates, so that the gates two and three passes back are not the next ones.
  lines_free();
  set_track({0, 1, 2, 3, 4, 5}, {0, 1, 2, 3, 4, 5});
  for (int32_t k = 0; k < 14; k++) {
    ride(20, 0);
    pass(k % 6);
    EXPECT_EQ(b->gates_passed, k + 1);
    EXPECT_EQ(tick_of(k), race_current_tick - 1);
    // Standing in the gate just passed, and riding back through older ones, counts nothing.
    for (int i = 0; i < 3; i++) pass(k % 6);
    for (int back = 1; back <= 2; back++)
      if (k >= back) pass((k - back) % 6);
    EXPECT_EQ(b->gates_passed, k + 1);
  }
  ASSERT_EQ(race_ranking_count, 1);
  EXPECT_EQ(race_ranking[0].gates, 14);
  EXPECT_EQ(bike_laps_completed(b), 2);
}

TEST_F(LinesGates, SkippedGateStaysUnknownAndCanBeTakenBack) {
  pass(0);
  ride(20, 0);
  pass(2);  // gate 1 skipped
  EXPECT_EQ(b->gates_passed, 3);
  EXPECT_EQ(tick_of(1), -1);
  int32_t passed_at = tick_of(2);
  EXPECT_GE(passed_at, 0);
  // Behind the skipped gate too, the gate just passed does not count again.
  for (int i = 0; i < 3; i++) pass(2);
  EXPECT_EQ(tick_of(2), passed_at);
  // Going back for the skipped gate (two back) counts it.
  pass(1);
  EXPECT_EQ(b->gates_passed, 2);
  EXPECT_GE(tick_of(1), 0);
}

TEST_F(LinesGates, NothingBeyondAnUncrossedFinishLine) {
  for (int k = 0; k < 3; k++) pass(k);
  // Gate 4 of the pass order is checkpoint 0 again: not before the lap line (checkpoint 3).
  pass(0);
  EXPECT_EQ(b->gates_passed, 3);
  pass(3);
  pass(0);
  EXPECT_EQ(b->gates_passed, 5);
}

TEST_F(LinesGates, NoTimingOrFinishedDoesNothing) {
  b->finished = 1;
  pass(0);
  EXPECT_EQ(b->gates_passed, 0);
  b->finished = 0;
  checkpoint_count = 0;
  pass(0);
  EXPECT_EQ(b->gates_passed, 0);
}

using LinesHuman = LinesTrack;

// Riding the first lap cleanly offers every section once the next one is done.
TEST_F(LinesHuman, CleanLapOffersEachSectionWithItsTimes) {
  for (int k = 0; k < 5; k++) {
    ride(100, 0);
    pass(k % 4);
  }
  // Section s is timed from the pass that began it to its end, and over the next section too.
  for (int32_t row = 0; row < 4; row++) {
    ASSERT_EQ(row_lines(row), 1) << row;
    const line_slot &slot = lines_db[row][0];
    int32_t t0 = row == 0 ? 0 : tick_of(row - 1);
    EXPECT_EQ(slot.section_ticks, tick_of(row) - t0);
    EXPECT_EQ(slot.two_section_ticks, tick_of(row + 1) - t0);
    EXPECT_EQ(slot.uses, 0);
    EXPECT_EQ(slot.best_two_section_ticks, lines_no_ticks);
    EXPECT_NE(slot.line_id, 0);
    EXPECT_GE(slot.point_count, 3);
    // Points of a ride that left the ground carry the sign bit on the speed.
    EXPECT_TRUE(std::signbit(slot.points[0].speed));
    EXPECT_FLOAT_EQ(std::fabs(slot.points[0].speed), 30);
  }
  EXPECT_NE(log().find("auto pilot: evicting 0 (times: 7812.50 7812.50 tested (0 0): 0.00 0.00 repl: "),
            std::string::npos);
}

TEST_F(LinesHuman, SkippedGateOffersNothingForTheSectionsItSpans) {
  pass(0);
  ride(100, 0);
  pass(1);
  ride(100, 0);
  pass(3);  // gate 2 skipped
  for (int k = 4; k < 6; k++) {
    ride(100, 0);
    pass(k % 4);
  }
  EXPECT_EQ(tick_of(2), -1);
  EXPECT_EQ(b->gates_passed, 6);
  EXPECT_EQ(row_lines(0), 1);
  EXPECT_EQ(row_lines(1), 0);  // its two sections end at the skipped gate
  EXPECT_EQ(row_lines(2), 0);  // offered by the pass that skipped
  EXPECT_EQ(row_lines(3), 0);  // timed from the skipped gate
  EXPECT_EQ(row_lines(4), 1);
}

TEST_F(LinesHuman, CrashedSectionIsCanceled) {
  pass(0);
  ride(100, 0);
  b->section_mishap = 1;  // a crash-like ground touch in section 1
  ride(100, 0);
  pass(1);
  EXPECT_EQ(b->section_mishap, 0);
  ride(100, 0);
  pass(2);
  ride(100, 0);
  pass(3);
  EXPECT_EQ(row_lines(0), 1);
  EXPECT_EQ(row_lines(1), 0);
  EXPECT_EQ(row_lines(2), 1);
  EXPECT_NE(log().find("auto pilot: 1 canceled\n"), std::string::npos);
}

TEST_F(LinesHuman, StallAfterTheDropSpoilsTheSection) {
  pass(0);
  set_speed(2);
  race_current_tick = 300;  // more than 2 s after the drop
  ride(100, 0);
  EXPECT_EQ(b->section_mishap, 2);
  set_speed(30);
  pass(1);
  ride(100, 0);
  pass(2);
  EXPECT_EQ(row_lines(1), 0);
  EXPECT_NE(log().find("auto pilot: 1 canceled\n"), std::string::npos);
}

TEST_F(LinesHuman, SameRideTwiceIsADuplicate) {
  for (int lap = 0; lap < 3; lap++)
    for (int g = 0; g < 4; g++) {
      race_current_tick = 10240 * (lap * 4 + g);  // the same ride in every section
      ride(96, 0);
      pass(g);
    }
  // The normal lap's first rows were offered by laps 2 and 3 with the same points.
  EXPECT_EQ(row_lines(4), 1);
  EXPECT_EQ(row_lines(5), 1);
  EXPECT_NE(log().find("auto pilot: 4 rejected (duplicate)\n"), std::string::npos);
}

// A full row: a new line replaces the slowest only when it is expected to be faster.
TEST_F(LinesHuman, FullRowTakesOnlyAFasterLine) {
  struct {
    int32_t stored_two_ticks;
    const char *message;
    bool replaced;
  } cases[] = {
      {100, "auto pilot: 0 rejected (too slow)\n", false},
      {100000, "auto pilot: evicting 0 (times: ", true},
  };
  for (const auto &c : cases) {
    lines_db_empty();
    for (int32_t i = 0; i < lines_row_slots; i++) put_line(0, i, 4, 1000.0f + 10 * i, 0, c.stored_two_ticks);
    int32_t ids = line_id_counter;
    b->gates_passed = 0;
    b->gate_ticks.count = 0;
    race_current_tick = 0;
    ride(100, 0);
    pass(0);
    ride(100, 0);
    pass(1);
    EXPECT_NE(log().find(c.message), std::string::npos) << c.stored_two_ticks;
    int32_t newest = 0;
    for (const line_slot &slot : lines_db[0]) newest = slot.line_id > newest ? slot.line_id : newest;
    EXPECT_EQ(newest > ids, c.replaced);
    EXPECT_EQ(row_lines(0), lines_row_slots);
  }
}

TEST_F(LinesHuman, GateThatEndsNoSectionKeepsTheRecording) {
  lines_free();
  set_track({0, lap_entry_no_section + 1, 2, 3}, {0, 1, 2, 3});
  ASSERT_EQ(lines_db_rows, 7);
  pass(0);
  ride(64, 0);
  pass(1);
  ride(64, 0);
  pass(2);
  // Section 0 ends at gate 0; the section after it runs over gate 1 up to gate 2.
  ASSERT_EQ(row_lines(0), 1);
  EXPECT_EQ(lines_db[0][0].section_ticks, tick_of(0));
  EXPECT_EQ(lines_db[0][0].two_section_ticks, tick_of(2));
  ride(64, 0);
  pass(3);
  ASSERT_EQ(row_lines(1), 1);
  EXPECT_EQ(lines_db[1][0].two_section_ticks, tick_of(3) - tick_of(0));
  EXPECT_EQ(lines_db[1][0].point_count, 4);  // two rides of 64 ticks, a point every 32
}

struct LinesRobot : LinesTrack {
  void SetUp() override {
    LinesTrack::SetUp();
    b->personality = 1;
  }
  // The robot's own line: one point at the frame, as fast as given.
  void line_here(float speed) {
    const dReal *p = dBodyGetPosition(b->bodies[bike_body_frame]);
    line_point point{{(float)p[0], (float)p[1], (float)p[2]}, speed, 0};
    b->robot_line.count = 0;
    vemo_array_append(&b->robot_line, &point);
    b->robot_point = 0;
  }
  void robot_pass(int index, float line_speed) {
    place(0, gates[index].centre[2] - 1);
    line_here(line_speed);
    tick();
  }
};

TEST_F(LinesRobot, OnItsLineCreditsTheSectionBefore) {
  line_slot *line = put_line(0, 3, 5, 0, 0, 900);
  race_current_tick = 100;
  robot_pass(0, 40);
  b->recent_line_ids[0] = line->line_id;
  race_current_tick = 500;
  robot_pass(1, 40);
  EXPECT_EQ(line->uses, 1);
  EXPECT_EQ(line->section_sum, tick_of(0));
  EXPECT_EQ(line->two_section_sum, tick_of(1));
  EXPECT_EQ(line->best_section_ticks, tick_of(0));
  EXPECT_EQ(line->best_two_section_ticks, tick_of(1));
  EXPECT_EQ(line->failures, 0);
  EXPECT_EQ(b->section_lines[0].count, 0);
}

TEST_F(LinesRobot, OffItsLineOrTooFastChargesTheSectionAhead) {
  struct {
    float lateral;
    float line_speed;
  } cases[] = {{5, 40}, {0, 20}};
  for (const auto &c : cases) {
    lines_db_empty();
    b->gates_passed = 0;
    b->gate_ticks.count = 0;
    line_slot *before = put_line(0, 0, 5, 0, 0, 900);
    line_slot *ahead = put_line(1, 7, 5, 0, 0, 900);
    robot_pass(0, c.line_speed);
    b->recent_line_ids[0] = before->line_id;
    b->recent_line_ids[1] = ahead->line_id;
    place(0, gates[1].centre[2] - 1);
    line_here(c.line_speed);
    static_cast<line_point *>(b->robot_line.data)[0].position[0] += c.lateral;
    tick();
    EXPECT_EQ(before->uses, 0);
    EXPECT_EQ(ahead->failures, 1);
    for (int32_t id : b->recent_line_ids) EXPECT_EQ(id, 0);
  }
}

TEST_F(LinesRobot, MishapChargesRememberedLinesOnly) {
  // Slot 0 of each row is empty (line id 0); nothing may land on it.
  line_slot *closed = put_line(0, 1, 5, 0, 0, 900);
  line_slot *current = put_line(1, 2, 5, 0, 0, 900);
  robot_pass(0, 40);
  b->section_mishap = 1;
  tick();
  EXPECT_EQ(lines_db[0][0].failures, 0);
  EXPECT_EQ(lines_db[1][0].failures, 0);
  EXPECT_EQ(closed->failures + current->failures, 0);
  // Remembered lines: the current section's, and the one its last gate closed under a second ago.
  b->recent_line_ids[0] = closed->line_id;
  b->recent_line_ids[1] = current->line_id;
  b->section_mishap = 1;
  tick();
  EXPECT_EQ(b->section_mishap, 2);
  EXPECT_EQ(closed->failures, 1);
  EXPECT_EQ(current->failures, 1);
  EXPECT_EQ(lines_db[1][0].failures, 0);
  for (int32_t id : b->recent_line_ids) EXPECT_EQ(id, 0);
  // More than a second after the gate only the current section's line is charged.
  b->recent_line_ids[0] = closed->line_id;
  b->recent_line_ids[1] = current->line_id;
  race_current_tick += 200;
  b->section_mishap = 1;
  tick();
  EXPECT_EQ(closed->failures, 1);
  EXPECT_EQ(current->failures, 2);
}

TEST_F(LinesRobot, FinishingRobotRollsOut) {
  race_final_lap = 1;
  for (int k = 0; k < 3; k++) robot_pass(k, 40);
  place(0, gates[3].centre[2] - 1);
  b->robot_line.count = 0;
  for (int j = 0; j < 4; j++) {
    line_point point{{0, 2, -1000.0f - j}, 40, 0};
    vemo_array_append(&b->robot_line, &point);
  }
  tick();
  EXPECT_EQ(b->finished, 1);
  const line_point *points = static_cast<const line_point *>(b->robot_line.data);
  // Progress 0: from full speed down toward a quarter at the end.
  EXPECT_FLOAT_EQ(points[0].speed, 40);
  EXPECT_FLOAT_EQ(points[3].speed, 40 * (0.25f + 0.75f * 1 / 4));
  pass(0);
  EXPECT_EQ(b->gates_passed, 4);
}

TEST_F(LinesGates, RiderFinishesAtTheLapLineOnceTheLeaderHas) {
  race_final_lap = 2;
  bike *leader = bike_create("crf250(2009)", 1, "2", nullptr, nullptr, nullptr, nullptr);
  bike_table[1] = leader;
  for (int32_t k = 0; k < 8; k++) bike_gate_time_set(leader, k, k + 1);
  leader->gates_passed = 8;  // the pass that ends lap 2 is pass 7
  race_results_update();
  for (int k = 0; k < 3; k++) pass(k);
  EXPECT_EQ(b->finished, 0);
  pass(3);
  EXPECT_EQ(b->finished, 1);
  EXPECT_EQ(bike_laps_completed(b), 1);
}

}  // namespace
