// The line planner: line costs by type, the circle a line ends on, which lines may
// follow which, and the lap plans over a round track whose lines are arcs of one
// circle of radius 100 ft about the origin.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "data/track.h"
#include "sim/line_planner.h"

namespace {

const double pi = 3.14159265358979;

line_point point(float x, float z, float speed = 30) { return {{x, 5, z}, speed, 0}; }

// A line with its points along the arc from angle a0 to a1 (degrees), one per 10 degrees.
std::vector<line_point> arc(int a0, int a1, float radius = 100) {
  std::vector<line_point> points;
  for (int a = a0; a <= a1; a += 10)
    points.push_back(point((float)(radius * std::cos(a * pi / 180)), (float)(radius * std::sin(a * pi / 180))));
  return points;
}

struct LinePlanner : testing::Test {
  void SetUp() override { set_laps(1, 3); }
  void TearDown() override {
    lines_free();
    first_lap_sections = lap_sections = 0;
  }
  void set_laps(int32_t first, int32_t normal) {
    lines_free();
    first_lap_sections = first;
    lap_sections = normal;
    lines_create(first + normal);
  }
  line_slot &put(int32_t row, int32_t slot, const std::vector<line_point> &points, int32_t uses = 5,
                 int32_t section_sum = 5000) {
    line_slot &s = lines_db[row][slot];
    lines_slot_empty(&s);
    s.points = static_cast<line_point *>(malloc(sizeof(line_point) * points.size()));
    for (size_t i = 0; i < points.size(); i++) s.points[i] = points[i];
    s.point_count = (int32_t)points.size();
    s.uses = uses;
    s.section_sum = section_sum;
    s.section_ticks = s.two_section_ticks = 1000;
    s.line_id = ++line_id_counter;
    return s;
  }
  // The round track: a first-lap arc leading onto the circle, then three arcs of 120 degrees.
  void round_track(void) {
    put(0, 0, arc(-90, -10));
    put(1, 0, arc(0, 110));
    put(2, 0, arc(120, 230));
    put(3, 0, arc(240, 350));
  }
  std::vector<int32_t> plan(int32_t type) {
    std::vector<int32_t> out(lines_db_rows, -1);
    lines_plan_laps(out.data(), type);
    return out;
  }
};

TEST_F(LinePlanner, LineCostsByType) {
  struct row {
    int32_t type, uses, failures, section_sum, cost;
  } rows[] = {
      {0, 4, 0, 4000, 1000000}, {0, 5, 0, 5000, 1000},     {0, 5, 5, 5000, 1320},
      {1, 4, 0, 4000, 1000000}, {1, 5, 5, 5000, 1365},     {1, 5, 0, 5000, 1000},
      {2, 0, 0, 0, 1000000},    {2, 1, 0, 700, 700},       {2, 1, 1, 700, 1340},
      {2, 7, 1, 7000, 1320},    {3, 0, 0, 0, 0},           {3, 1, 0, 0, 5000},
      {3, 2, 0, 0, 6000},       {3, 3, 0, 0, 6000},        {3, 1, 5, 0, 100000},
      {3, 1, 4, 0, 9000},       {3, 0, 1, 0, 7000},        {3, 4, 0, 123456, 7000},
  };
  for (const row &r : rows) {
    SCOPED_TRACE(testing::Message() << "type " << r.type << " uses " << r.uses << " failures " << r.failures);
    line_slot slot = {};
    slot.uses = r.uses;
    slot.failures = r.failures;
    slot.section_sum = r.section_sum;
    EXPECT_EQ(lines_line_cost(&slot, r.type), r.cost);
  }
}

TEST_F(LinePlanner, CircleCentre) {
  std::vector<line_point> p = {point(60, 20), point(10 + 50 * (float)std::cos(0.3), 20 + 50 * (float)std::sin(0.3)),
                               point(10 + 50 * (float)std::cos(0.6), 20 + 50 * (float)std::sin(0.6))};
  double c[3];
  lines_circle_center(c, &p[0], &p[1], &p[2]);
  EXPECT_NEAR(c[0], 10, 1e-3);
  EXPECT_NEAR(c[2], 20, 1e-3);
  EXPECT_EQ(c[1], 5);
  // On one line: a centre a million feet out on the bisector of the first two points.
  std::vector<line_point> q = {point(0, 0), point(0, -10), point(0, -20)};
  lines_circle_center(c, &q[0], &q[1], &q[2]);
  EXPECT_NEAR(std::hypot(c[0], c[2] + 5), 1e6, 1e-3);
  EXPECT_NEAR(c[2], -5, 1e-6);
  // Two equal points have no bisector, and still give a far centre, not a number-less one.
  lines_circle_center(c, &q[0], &q[0], &q[2]);
  EXPECT_TRUE(std::isfinite(c[0]) && std::isfinite(c[2]));
  EXPECT_NEAR(std::hypot(c[0], c[2]), 1e6, 1e-3);
}

TEST_F(LinePlanner, WhichLinesMayFollow) {
  std::vector<line_point> straight = {point(0, 0), point(0, -10), point(0, -20), point(0, -30, 50)};
  struct row {
    const char *name;
    std::vector<line_point> first, next;
    int follows;
  } rows[] = {
      {"straight on", straight, {point(0, -40, 40), point(0, -50)}, 1},
      {"2 ft to the side", straight, {point(2, -40, 40), point(2, -50)}, 1},
      {"3 ft to the side", straight, {point(3, -40, 40), point(3, -50)}, 0},
      {"turning off at once", straight, {point(0, -40, 40), point(3, -50)}, 0},
      {"more than 15 ft/s slower", straight, {point(0, -40, 34), point(0, -50)}, 0},
      {"15 ft/s slower", straight, {point(0, -40, 35), point(0, -50)}, 1},
      {"first line too short", {point(0, -20), point(0, -30)}, {point(0, -40), point(0, -50)}, 0},
      {"next line too short", straight, {point(0, -40)}, 0},
      {"on the arc", arc(0, 110), arc(120, 230), 1},
      {"inside the arc", arc(0, 110), arc(120, 230, 97), 0},
  };
  for (const row &r : rows) {
    SCOPED_TRACE(r.name);
    put(1, 0, r.first);
    put(2, 0, r.next);
    EXPECT_EQ(lines_follows(&lines_db[1][0], &lines_db[2][0]), r.follows);
    lines_choice_block compatible;
    lines_compatibility(compatible, 1, 2);
    EXPECT_EQ(compatible[0][0], r.follows ? 0xFF : 0);
    EXPECT_EQ(compatible[0][1], 0);  // empty slots follow nothing
  }
}

TEST_F(LinePlanner, RoundTrackPlan) {
  round_track();
  EXPECT_EQ(plan(0), (std::vector<int32_t>{1, 2, 3, 4}));
}

TEST_F(LinePlanner, EqualLapCostsPlanTheLowerSlot) {
  round_track();
  lines_slot_empty(&lines_db[1][0]);
  put(1, 7, arc(0, 110));
  put(1, 3, arc(0, 110));
  EXPECT_EQ(plan(0)[1], lines_db[1][3].line_id);
  // A cheaper start line wins whatever its slot.
  lines_db[1][7].section_sum = 4000;
  EXPECT_EQ(plan(0)[1], lines_db[1][7].line_id);
}

TEST_F(LinePlanner, ShortLinesBreakTheChain) {
  round_track();
  put(3, 0, {point(100, 0), point(100, -10)});
  put(3, 4, {point(100, 0), point(100, -10)});
  // Nothing leads through section 3 back to the lap's start: the walk back finds no
  // choice and plans nothing but the lap's start line.
  std::vector<int32_t> p = plan(0);
  EXPECT_EQ(p[3], 0);
  EXPECT_EQ(p[2], 0);
  EXPECT_EQ(p[1], lines_db[1][0].line_id);
  EXPECT_EQ(p[0], lines_db[0][0].line_id);
}

TEST_F(LinePlanner, LinesRiddenFewerThanFiveTimesAreNotPlanned) {
  round_track();
  lines_db[2][0].uses = 3;
  lines_db[2][0].section_sum = 3000;
  std::vector<int32_t> p = plan(2);
  EXPECT_EQ(p, (std::vector<int32_t>{1, 2, 0, 4}));
}

TEST_F(LinePlanner, AnalyzeFillsEveryTypesRow) {
  round_track();
  lines_analyze();
  for (int32_t t = 0; t < lines_plan_types; t++)
    for (int32_t r = 0; r < lines_db_rows; r++) EXPECT_EQ(line_plans[t * lines_db_rows + r], r + 1);
}

TEST_F(LinePlanner, ShortPlanCostsTheChainAhead) {
  round_track();
  put(2, 5, arc(120, 230));
  lines_db[2][5].section_sum = 10000;  // twice as slow
  lines_cost_matrix cost;
  lines_choice_block choices[2];
  lines_plan(choices, cost, 2, 3, 0);
  // From each line of section 2 around to section 5 (= row 2 again): its own cost, 1000 and 1000.
  EXPECT_EQ(cost[0][0], 3000);
  EXPECT_EQ(cost[5][5], 4000);
  EXPECT_EQ(cost[0][5], 3000);
  EXPECT_EQ(cost[1][0], lines_cost_impossible);
  EXPECT_EQ(choices[1][5][0], 0);
  EXPECT_EQ(choices[1][1][0], lines_no_choice);
}

}  // namespace
