// Which line a robot rides: the personality table and its cost types, the choice
// of the next section's line with its tie rule and the damping of lines just
// picked, the smooth join onto an empty buffer, and the point the foot-down
// assist turns a bike toward.
#include "autopilot_fixture.h"

#include "sim/race_results.h"

namespace {

struct AutopilotChoice : AutopilotBike {
  // Two sections: row 0 of the first lap, row 1 of the normal lap.
  void make_rows(void) {
    first_lap_sections = 1;
    lap_sections = 1;
    lines_create(2);
  }
  // A straight line along -z starting ahead of the frame, 10 ft between points.
  line_slot &put(int32_t row, int32_t slot, float dx, float ahead, int32_t points = 8, int32_t section_ticks = 1000) {
    line_slot &s = lines_db[row][slot];
    lines_slot_empty(&s);
    s.points = static_cast<line_point *>(malloc(sizeof(line_point) * points));
    for (int32_t i = 0; i < points; i++) s.points[i] = point_at(dx, ahead + 10.0f * i);
    s.point_count = points;
    s.section_ticks = section_ticks;
    s.line_id = ++line_id_counter;
    return s;
  }
  void gate_ticks(bike *x, int32_t count, int32_t first_tick) {
    x->gate_ticks.count = 0;
    for (int32_t i = 0; i < count; i++) {
      int32_t t = first_tick + 1000 * i;
      vemo_array_append(&x->gate_ticks, &t);
    }
    x->gates_passed = count;
  }
};

TEST_F(AutopilotChoice, PersonalityTable) {
  struct row {
    const char *name;
    int32_t index, type, leading_type;
    float margin, reaction_min, reaction_max;
  } rows[] = {
      {"dobb", 1, 0, 0, 1, 0.2f, 0.4f},  {"korvan", 2, 2, 1, 10, 0.2f, 0.4f}, {"selm", 3, 1, 0, 10, 0, 0.1f},
      {"tester", 4, 3, 3, 1, 0.2f, 0.4f}, {"nobody", 1, 0, 0, 1, 0.2f, 0.4f},  {"empty", 1, 0, 0, 1, 0.2f, 0.4f},
  };
  for (const row &r : rows) {
    SCOPED_TRACE(r.name);
    b->personality = 0;
    bike_personality_set(b, r.name);
    ASSERT_EQ(b->personality, r.index);
    const autopilot_personality_row &p = autopilot_personality[b->personality];
    EXPECT_EQ(p.cost_type, r.type);
    EXPECT_EQ(p.leading_cost_type, r.leading_type);
    EXPECT_FLOAT_EQ(p.lead_margin, r.margin);
    EXPECT_FLOAT_EQ(p.reaction_min, r.reaction_min);
    EXPECT_FLOAT_EQ(p.reaction_max, r.reaction_max);
  }
}

TEST_F(AutopilotChoice, LeaderSwitchesCostType) {
  bike *second = bike_create("crf250(2009)", 1, "2", nullptr, nullptr, nullptr, nullptr);
  bike_table[0] = b;
  bike_table[1] = second;
  b->slot = 0;
  struct row {
    const char *personality;
    float lead_seconds;
    int leads;
    int32_t type;
  } rows[] = {
      {"korvan", 11, 1, 1}, {"korvan", 10, 1, 2}, {"korvan", 9, 1, 2}, {"korvan", 11, 0, 2},
      {"selm", 11, 1, 0},   {"selm", 9, 1, 1},    {"dobb", 11, 1, 0},  {"dobb", 0, 1, 0},
      {"tester", 11, 1, 3},
  };
  for (const row &r : rows) {
    SCOPED_TRACE(testing::Message() << r.personality << " leading by " << r.lead_seconds);
    bike_personality_set(b, r.personality);
    gate_ticks(b, 4, 2000);
    gate_ticks(second, 3, 2000 + (int32_t)(r.lead_seconds * 128));
    race_ranking_count = 2;
    race_ranking[0] = {r.leads ? 0 : 1, r.leads ? 4 : 3, 0};
    race_ranking[1] = {r.leads ? 1 : 0, 3, 0};
    EXPECT_EQ(autopilot_cost_type(b), r.type);
  }
}

TEST_F(AutopilotChoice, TiesAndRecentlyPickedLines) {
  make_rows();
  struct row {
    const char *name;
    float age2, age5;  // seconds since slots 2 and 5 were picked, < 0 never
    int32_t picked;
  } rows[] = {
      {"equal scores: the lower slot", -1, -1, 2},
      {"picked 1 s ago: a third of its score", 1, -1, 5},
      {"1 s against 0.9 s", 1, 0.9f, 2},
      {"1 s against 1.1 s", 1, 1.1f, 5},
      {"3 s ago counts as never", 3, -1, 2},
  };
  for (const row &r : rows) {
    SCOPED_TRACE(r.name);
    // Two identical lines far away (no match score); slots 0 and 1 empty.
    line_slot &a = put(0, 2, 0, 200), &c = put(0, 5, 0, 200);
    a.last_pick_tick = r.age2 < 0 ? lines_never_picked : race_current_tick - (int32_t)(r.age2 * 128);
    c.last_pick_tick = r.age5 < 0 ? lines_never_picked : race_current_tick - (int32_t)(r.age5 * 128);
    b->robot_line.count = b->robot_point = b->robot_section = 0;
    autopilot_choose_line(b);
    int32_t id = lines_db[0][r.picked].line_id;
    EXPECT_EQ(b->recent_line_ids[0], id);
    EXPECT_EQ(b->robot_section, 1);
    // Both end at the same place, so both count as picked now.
    EXPECT_EQ(a.last_pick_tick, race_current_tick);
    EXPECT_EQ(c.last_pick_tick, race_current_tick);
  }
}

TEST_F(AutopilotChoice, NearLineWinsAndIsJoinedFromTheBike) {
  make_rows();
  put(0, 0, 0, 200);
  put(0, 1, 3, 40);  // starts 40 ft ahead, 3 ft to the right
  autopilot_choose_line(b);
  ASSERT_EQ(b->recent_line_ids[0], lines_db[0][1].line_id);
  // Five lead-in points, then the line; the lead-in bends from the bike onto it.
  ASSERT_EQ(b->robot_line.count, 5 + 8);
  const line_point *p = static_cast<const line_point *>(b->robot_line.data);
  const dReal *f = frame_position();
  float last_ahead = 0;
  for (int i = 1; i < 5; i++) {
    float ahead = (float)f[2] - p[i].position[2];
    EXPECT_GT(ahead, last_ahead);
    EXPECT_LT(ahead, 40);
    EXPECT_GE(p[i].position[0] - f[0], -0.01);
    EXPECT_LE(p[i].position[0] - f[0], 3.01);
    last_ahead = ahead;
  }
  EXPECT_EQ(p[5].position[2], lines_db[0][1].points[0].position[2]);
  // The first section aims at the first point more than 10 ft from the buffer's start
  // (a copy of the line's first point that the join leaves in place).
  int32_t first_far = 0;
  while (std::hypot(p[first_far].position[0] - p[0].position[0], p[first_far].position[2] - p[0].position[2]) <= 10)
    first_far++;
  EXPECT_EQ(b->robot_point, first_far);
  EXPECT_EQ(first_far, 1);
  EXPECT_EQ(b->robot_advance_tick, 3840);
}

TEST_F(AutopilotChoice, TrimKeepsThirtyPointsBehind) {
  make_rows();
  put(1, 0, 0, 200);
  std::vector<line_point> buffer;
  for (int i = 0; i < 50; i++) buffer.push_back(point_at(0, -300.0f + 10 * i));
  set_line(buffer, 45);
  b->robot_section = 1;
  autopilot_choose_line(b);
  EXPECT_EQ(b->robot_point, 30);
  EXPECT_EQ(b->robot_line.count, 35 + 8);
  const line_point *p = static_cast<const line_point *>(b->robot_line.data);
  EXPECT_EQ(p[0].position[2], buffer[15].position[2]);
  EXPECT_EQ(b->robot_section, 2);
  EXPECT_EQ(b->recent_line_ids[1], lines_db[1][0].line_id);
}

TEST_F(AutopilotChoice, LineTargetOfTheFootDownAssist) {
  make_rows();
  checkpoint gates[2] = {};
  gates[0].centre[0] = 11;
  gates[1].centre[0] = 22;
  int32_t sequence[2] = {0, 1};
  checkpoints = gates;
  checkpoint_count = 2;
  lap_sequence = sequence;
  first_lap_gates = lap_gates = 1;
  float out[3];
  // A human without lines: the next gate.
  b->personality = 0;
  autopilot_line_target(b, out, 0);
  EXPECT_EQ(out[0], 11);
  // The fastest line of the section: four points past the nearest one.
  put(0, 3, 5, -20, 8, 900);
  put(0, 1, 9, -20, 8, 1200);
  autopilot_line_target(b, out, 0);
  EXPECT_NEAR(out[0], frame_position()[0] + 5, 1e-3);
  EXPECT_NEAR(frame_position()[2] - out[2], -20 + 10 * (2 + 4), 1e-3);
  // Past the line's end: into the next section's fastest line, or the nearest point without one.
  put(0, 3, 5, -60, 8, 900);  // nearest point index 6 of 8
  autopilot_line_target(b, out, 0);
  EXPECT_NEAR(frame_position()[2] - out[2], 0, 1e-3);
  put(1, 0, -7, 100, 8, 900);
  autopilot_line_target(b, out, 0);
  EXPECT_NEAR(out[0], frame_position()[0] - 7, 1e-3);
  EXPECT_NEAR(frame_position()[2] - out[2], 100 + 10 * 2, 1e-3);
  // A robot: its own target point, or the next gate when its buffer is used up.
  b->personality = 1;
  set_line({point_at(1, 1), point_at(2, 2)}, 1);
  autopilot_line_target(b, out, 0);
  EXPECT_NEAR(out[0], frame_position()[0] + 2, 1e-3);
  b->robot_point = 2;
  b->gates_passed = 1;
  autopilot_line_target(b, out, 0);
  EXPECT_EQ(out[0], 22);
  checkpoints = nullptr;
  lap_sequence = nullptr;
  checkpoint_count = first_lap_gates = lap_gates = 0;
}

}  // namespace
