// A robot's choice of the next section's line: a score that mixes a short plan
// ahead, the race plan, how well the line continues what the robot is riding and
// how recently it was picked; then the line is appended to the robot's buffer
// and joined onto it with a smooth curve.
#include <cmath>
#include <cstring>

#include "data/console.h"
#include "platform/vemo.h"
#include "sim/autopilot.h"
#include "sim/bike_clamp.h"
#include "sim/line_planner.h"
#include "sim/physics_world.h"
#include "sim/race_globals.h"

enum {
  autopilot_plan_sections = 8,  // sections the short plan looks ahead
  autopilot_kept_behind = 30,   // buffer points kept behind the target point
  autopilot_lead_in = 5,        // copies of the first point an empty buffer starts with
};

static line_point *autopilot_points(const bike *b) { return static_cast<line_point *>(b->robot_line.data); }

// The seconds by which this bike leads the second rider at the second's last gate.
static int32_t autopilot_lead_ticks(const bike *b) {
  if (race_ranking_count < 2 || race_ranking[0].slot != b->slot) return 0;
  const bike *second = bike_table[race_ranking[1].slot];
  if (!second) return 0;
  int32_t g = race_ranking[1].gates - 1;
  int32_t theirs = bike_gate_time(second, g), ours = bike_gate_time(b, g);
  return theirs >= 1 && ours >= 1 && theirs > ours ? theirs - ours : 0;
}

int32_t autopilot_cost_type(const bike *b) {
  const autopilot_personality_row &p = autopilot_personality[b->personality];
  return (float)autopilot_lead_ticks(b) * tick_seconds > p.lead_margin ? p.leading_cost_type : p.cost_type;
}

// Plan scores: the best chain through each line over the next sections, relative
// to the best of all; the race plan's line raised as the race goes on.
static void autopilot_plan_scores(int32_t s, int32_t row, int32_t type, float score[lines_row_slots]) {
  static lines_choice_block choices[autopilot_plan_sections - 1];
  static lines_cost_matrix cost;
  lines_plan(choices, cost, s, autopilot_plan_sections, type);
  int32_t best[lines_row_slots], overall = lines_cost_impossible;
  for (int32_t k = 0; k < lines_row_slots; k++) {
    best[k] = cost[k][0];
    for (int32_t x = 1; x < lines_row_slots; x++)
      if (cost[k][x] < best[k]) best[k] = cost[k][x];
    if (k == 0 || best[k] < overall) overall = best[k];
  }
  for (int32_t k = 0; k < lines_row_slots; k++) score[k] = best[k] > 0 ? (float)overall / (float)best[k] : 1.0f;
  if (type <= 2 && line_plans) {
    float w = bike_clamp(((float)race_current_tick * tick_seconds - 40) * 0.05f, 0, 1);
    int32_t planned = line_plans[type * lines_db_rows + row];
    for (int32_t k = 0; k < lines_row_slots; k++)
      if (planned != 0 && lines_db[row][k].line_id == planned) score[k] += (1 - score[k]) * w;
  }
  if (s == 0)
    for (int32_t k = 0; k < lines_row_slots; k++) score[k] = 0.2f * score[k] + 0.8f;
}

static float autopilot_cube(float x) { return x * x * x; }

static double autopilot_distance_xz(const double c[3], const float p[3]) {
  double dx = p[0] - c[0], dz = p[2] - c[2];
  return std::sqrt(dx * dx + dz * dz);
}

// How well each line continues the buffer: its start near the robot, or on the
// arc the buffer ends on at a speed it can take.
static void autopilot_match_scores(const bike *b, int32_t row, float match[lines_row_slots]) {
  const line_slot *slots = lines_db[row];
  int32_t count = b->robot_line.count;
  if (count < 3) {
    const dReal *p = dBodyGetPosition(b->bodies[bike_body_frame]);
    for (int32_t k = 0; k < lines_row_slots; k++) {
      match[k] = 0;
      if (slots[k].point_count < 1) continue;
      const float *q = slots[k].points[0].position;
      float d = (float)std::sqrt((q[0] - p[0]) * (q[0] - p[0]) + (q[1] - p[1]) * (q[1] - p[1]) +
                                 (q[2] - p[2]) * (q[2] - p[2]));
      match[k] = 10 * autopilot_cube(bike_clamp((100 - d) / 96, 0, 1));
    }
    return;
  }
  const line_point *end = autopilot_points(b) + count - 1;
  double c[3];
  lines_circle_center(c, end - 2, end - 1, end);
  float r = (float)autopilot_distance_xz(c, end->position), v = std::fabs(end->speed);
  for (int32_t k = 0; k < lines_row_slots; k++) {
    match[k] = 0;
    if (slots[k].point_count < 2) continue;
    const line_point *q = slots[k].points;
    float d0 = (float)autopilot_distance_xz(c, q[0].position), d1 = (float)autopilot_distance_xz(c, q[1].position);
    float speed = bike_clamp((15 + std::fabs(q[0].speed) - v) / 5, 0, 1);
    float on_arc = bike_clamp((5 - std::fabs(r - d0)) / 3.5f, 0, 1) * bike_clamp((3 - std::fabs(d1 - d0)) / 2, 0, 1);
    match[k] = speed * autopilot_cube(on_arc);
  }
}

static float autopilot_distance2(const float a[3], const float b[3]) {
  float dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
  return dx * dx + dy * dy + dz * dz;
}

// The slot with the best score among those with points; the first slot with
// points when no score is above 0; -1 when the row has no line.
static int32_t autopilot_pick_slot(int32_t row, const float plan[lines_row_slots],
                                   const float match[lines_row_slots]) {
  const line_slot *slots = lines_db[row];
  int32_t now = race_current_tick, chosen = -1, first = -1;
  float best = 0;
  for (int32_t k = 0; k < lines_row_slots; k++) {
    if (slots[k].point_count < 1) continue;
    if (first < 0) first = k;
    float rested = bike_clamp((float)((double)now - slots[k].last_pick_tick) * tick_seconds / 3, 0, 1);
    float score = plan[k] * rested + match[k];
    if (score > best) {
      best = score;
      chosen = k;
    }
  }
  if (chosen < 0) chosen = first;
  if (chosen >= 0 && log_verbose > 0)
    vemo_log("auto pilot: picking %d score = %f match = %f last_picked = %f\n", chosen, plan[chosen], match[chosen],
             (float)((double)now - slots[chosen].last_pick_tick) * tick_seconds);
  return chosen;
}

// Every line ending where the chosen one ends counts as picked too.
static void autopilot_mark_picked(int32_t row, int32_t chosen) {
  line_slot *slots = lines_db[row];
  const float *end = slots[chosen].points[slots[chosen].point_count - 1].position;
  slots[chosen].last_pick_tick = race_current_tick;
  for (line_slot &slot : lines_db[row])
    if (slot.point_count > 0 && autopilot_distance2(slot.points[slot.point_count - 1].position, end) < 9)
      slot.last_pick_tick = race_current_tick;
}

// Drops what lies more than 30 points behind the target point.
static void autopilot_trim(bike *b) {
  if (b->robot_point <= autopilot_kept_behind) return;
  int32_t drop = b->robot_point - autopilot_kept_behind, count = b->robot_line.count;
  if (drop >= count) {
    b->robot_line.count = 0;
  } else {
    line_point *p = autopilot_points(b);
    memmove(p, p + drop, sizeof(line_point) * (size_t)(count - drop));
    b->robot_line.count = count - drop;
  }
  b->robot_point = autopilot_kept_behind;
}

static void autopilot_hermite(float out[3], const float a[3], const float t0[3], const float b[3], const float t1[3],
                              float u) {
  float u2 = u * u, u3 = u2 * u;
  for (int i = 0; i < 3; i++)
    out[i] = a[i] + t0[i] * u + (3 * (b[i] - a[i]) - 2 * t0[i] - t1[i]) * u2 + (2 * (a[i] - b[i]) + t0[i] + t1[i]) * u3;
}

// Replaces the points between m0 and c by a cubic from where the robot rides to
// the start of the new line.
static void autopilot_join(bike *b, int32_t m0, int32_t c) {
  line_point *p = autopilot_points(b);
  int32_t count = b->robot_line.count;
  if (m0 >= c || c >= count || std::signbit(p[m0].speed) || std::signbit(p[c].speed)) return;
  float span = (float)(c - m0), a[3], t0[3], t1[3] = {0, 0, 0};
  line_point start = p[m0], end = p[c];
  if (m0 == 0) {
    dBodyID frame = b->bodies[bike_body_frame];
    const dReal *pos = dBodyGetPosition(frame), *r = dBodyGetRotation(frame);
    for (int i = 0; i < 3; i++) {
      a[i] = (float)pos[i];
      t0[i] = (float)-r[4 * i + 2] * 7.5f * (float)c;
    }
  } else {
    for (int i = 0; i < 3; i++) {
      a[i] = start.position[i];
      t0[i] = (start.position[i] - p[m0 - 1].position[i]) * span;
    }
  }
  if (c + 1 < count)
    for (int i = 0; i < 3; i++) t1[i] = (p[c + 1].position[i] - end.position[i]) * span;
  for (int32_t i = m0 + 1; i < c; i++) {
    float u = (float)(i - m0) / span;
    autopilot_hermite(p[i].position, a, t0, end.position, t1, u);
    float speed = start.speed + (end.speed - start.speed) * u;
    if (speed < p[i].speed) p[i].speed = speed;
    p[i].lean = start.lean + (end.lean - start.lean) * u;
  }
}

static void autopilot_append(bike *b, const line_slot *line) {
  if (b->robot_line.count == 0)
    for (int32_t i = 0; i < autopilot_lead_in; i++) vemo_array_append(&b->robot_line, &line->points[0]);
  int32_t c = b->robot_line.count, m0 = c - autopilot_lead_in;
  if (m0 < b->robot_point) m0 = b->robot_point;
  for (int32_t i = 0; i < line->point_count; i++) vemo_array_append(&b->robot_line, &line->points[i]);
  autopilot_join(b, m0, c);
}

// In the first section the robot aims past its starting gate's clutter at once.
static void autopilot_first_target(bike *b) {
  const line_point *p = autopilot_points(b);
  int32_t count = b->robot_line.count, i = 0;
  while (i < count - 1 && !(autopilot_distance2(p[i].position, p[0].position) > 100)) i++;
  b->robot_point = i;
  b->robot_advance_tick = 3840;
}

void autopilot_choose_line(bike *b) {
  int32_t s = b->robot_section, row = lines_row_of_section(s);
  if (row < 0) return;
  int32_t type = autopilot_cost_type(b);
  float plan[lines_row_slots], match[lines_row_slots];
  autopilot_plan_scores(s, row, type, plan);
  autopilot_match_scores(b, row, match);
  int32_t chosen = autopilot_pick_slot(row, plan, match);
  if (chosen < 0) return;
  autopilot_mark_picked(row, chosen);
  const line_slot *line = &lines_db[row][chosen];
  b->recent_line_ids[s % 4] = line->line_id;
  b->robot_section = s + 1;
  autopilot_trim(b);
  autopilot_append(b, line);
  if (s == 0) autopilot_first_target(b);
}
