// Which line a full section gives up, and the thinning of crowded first-lap
// sections at race start.
#include <gtest/gtest.h>

#include <cstdint>

#include "data/track.h"
#include "data/util.h"
#include "sim/lines.h"

namespace {

struct LinesRow : testing::Test {
  void SetUp() override {
    first_lap_sections = 1;
    lap_sections = 1;
    lines_create(2);
  }
  void TearDown() override {
    lines_free();
    first_lap_sections = lap_sections = 0;
  }
  // A straight line of `points` points from (x0, z0) to (x1, z1).
  line_slot *put(int32_t row, int32_t i, float x0, float z0, float x1, float z1, int32_t two_section_ticks,
                 int32_t points = 3) {
    line_slot *slot = &lines_db[row][i];
    lines_slot_empty(slot);
    slot->points = static_cast<line_point *>(xmalloc(sizeof(line_point) * points));
    for (int32_t j = 0; j < points; j++) {
      float t = static_cast<float>(j) / static_cast<float>(points - 1);
      slot->points[j] = line_point{{x0 + (x1 - x0) * t, 0, z0 + (z1 - z0) * t}, 30, 0};
    }
    slot->point_count = points;
    slot->two_section_ticks = two_section_ticks;
    slot->line_id = ++line_id_counter;
    return slot;
  }
  // Lines 3 ft apart side by side, running along -z.
  void fill(int32_t row, int32_t count, int32_t two_section_ticks) {
    for (int32_t i = 0; i < count; i++) put(row, i, 3.0f * i, 0, 3.0f * i, -100, two_section_ticks);
  }
  int row_lines(int32_t row) const {
    int n = 0;
    for (const line_slot &slot : lines_db[row]) n += slot.point_count > 0;
    return n;
  }
};

TEST(LinesEstimate, TicksExpectedOverTwoSections) {
  struct {
    int32_t uses, failures, two_section_sum, two_section_ticks, estimate;
  } cases[] = {
      {0, 0, 0, 800, 1000},           // untested: the recording's time and a quarter
      {0, 2, 0, 801, 1641},           // untested with failures: 5 s more
      {4, 0, 4000, 9999, 1000},       // tested: the robots' average
      {2, 2, 2000, 9999, 1320},       // and 5 s times the share of failures
      {0, 0, 0, INT32_MAX, INT32_MAX},
  };
  for (const auto &c : cases) {
    line_slot slot = {};
    slot.uses = c.uses;
    slot.failures = c.failures;
    slot.two_section_sum = c.two_section_sum;
    slot.two_section_ticks = c.two_section_ticks;
    EXPECT_EQ(lines_slot_estimate(&slot), c.estimate) << c.uses << " " << c.failures;
  }
}

TEST(LinesCross, SidesInTheGroundPlane) {
  struct {
    float a1[2], a2[2], b1[2], b2[2];
    int cross;
  } cases[] = {
      {{0, 0}, {10, 0}, {5, -5}, {5, 5}, 1},
      {{0, 0}, {10, 0}, {5, 1}, {5, 5}, 0},
      {{0, 0}, {10, 0}, {5, 0}, {5, 5}, 0},   // on the line counts as the positive side
      {{0, 0}, {10, 0}, {5, 0}, {5, -5}, 1},
      {{0, 0}, {10, 0}, {20, -5}, {20, 5}, 1},  // only the line through a1, a2 counts
  };
  for (const auto &c : cases) {
    line_point a1{{c.a1[0], 7, c.a1[1]}, 0, 0}, a2{{c.a2[0], -3, c.a2[1]}, 0, 0};
    line_point b1{{c.b1[0], 0, c.b1[1]}, 0, 0}, b2{{c.b2[0], 0, c.b2[1]}, 0, 0};
    EXPECT_EQ(segments_cross_xz(&a1, &a2, &b1, &b2), c.cross) << c.b1[0] << " " << c.b1[1];
  }
}

TEST_F(LinesRow, HealthyLinesAreKeptWhileFew) {
  fill(0, lines_row_slots, 1000);
  // Ten lines robots ride well, yet the slowest of all.
  for (int32_t i = 0; i < 10; i++) {
    line_slot &slot = lines_db[0][4 * i];
    slot.uses = 5;
    slot.two_section_sum = 5 * 90000;
  }
  lines_db[0][7].two_section_ticks = 2000;
  EXPECT_EQ(lines_pick_evict_slot(0), 7);
  // Repeated eviction never reaches them.
  for (int round = 0; round < lines_row_slots - 10; round++) {
    int32_t evicted = lines_pick_evict_slot(0);
    ASSERT_GE(evicted, 0);
    EXPECT_NE(lines_db[0][evicted].uses, 5);
    lines_slot_empty(&lines_db[0][evicted]);
  }
  EXPECT_EQ(lines_pick_evict_slot(0), -1);
  EXPECT_EQ(row_lines(0), 10);
}

TEST_F(LinesRow, ManyHealthyLinesCompeteOnTime) {
  fill(0, lines_row_slots, 1000);
  for (int32_t i = 0; i < 23; i++) {
    lines_db[0][i].uses = 1;
    lines_db[0][i].two_section_sum = i == 11 ? 5000 : 1000;
  }
  EXPECT_EQ(lines_pick_evict_slot(0), 11);
}

TEST_F(LinesRow, LineStartingAloneLooksFaster) {
  fill(0, lines_row_slots, 1000);
  // Slot 3 starts alone and slot 30 next to slot 31, both a little slower than the rest.
  put(0, 3, 500, 0, 500, -100, 1200);
  put(0, 30, 92, 0, 300, -100, 1100);
  EXPECT_EQ(lines_pick_evict_slot(0), 30);
  EXPECT_EQ(lines_pick_evict_slot(1), -1);
}

TEST_F(LinesRow, CrowdedFirstLapRowLosesItsMostCrossingLine) {
  fill(0, 43, 1000);
  lines_db[0][5].two_section_ticks = 5000;
  put(0, 43, -10, -10, 200, -90, 1000);  // across every other line
  fill(1, 44, 1000);
  put(1, 44, -10, -10, 200, -90, 1000);
  lines_prune();
  EXPECT_EQ(row_lines(0), 42);
  EXPECT_EQ(lines_db[0][43].point_count, 0);
  EXPECT_EQ(lines_db[0][5].point_count, 0);  // then the full row's choice
  EXPECT_EQ(row_lines(1), lines_row_slots);  // the normal lap is not thinned
}

TEST_F(LinesRow, CrossingTieKeepsTheFasterLine) {
  struct {
    int32_t uses_a, time_a, uses_b, time_b, taken;
  } cases[] = {
      {0, 1000, 0, 900, 44},    // untested: the shorter recording goes
      {0, 900, 0, 1000, 43},
      {1, 1000, 0, 900, 43},    // a tested line goes before an untested one
      {2, 1800, 1, 800, 44},    // both tested: the faster average goes
      {1, 800, 2, 1800, 43},
      {0, 900, 1, 2000, 44},    // an untested line gives way to a tested one
  };
  for (const auto &c : cases) {
    lines_db_empty();
    // 42 lines side by side, all crossed by both diagonals (which cross each other too).
    fill(0, 42, 100);
    for (int32_t i = 0; i < 42; i++) lines_db[0][i].uses = 1;  // healthy: never the full row's choice
    for (int32_t i = 0; i < 42; i++) lines_db[0][i].two_section_sum = 100;
    lines_db[0][7].two_section_sum = 1000000;  // the full row's choice
    line_slot *a = put(0, 43, -10, -10, 200, -90, c.uses_a ? 0 : c.time_a);
    line_slot *b = put(0, 44, -10, -90, 180, -10, c.uses_b ? 0 : c.time_b);
    a->uses = c.uses_a;
    a->two_section_sum = c.time_a;
    b->uses = c.uses_b;
    b->two_section_sum = c.time_b;
    lines_prune();
    int32_t kept = c.taken == 43 ? 44 : 43;
    EXPECT_EQ(lines_db[0][c.taken].point_count, 0) << c.uses_a << " " << c.time_a;
    EXPECT_GT(lines_db[0][kept].point_count, 0) << c.uses_a << " " << c.time_a;
    EXPECT_EQ(lines_db[0][7].point_count, 0);
    EXPECT_EQ(row_lines(0), 42);
  }
}

}  // namespace
