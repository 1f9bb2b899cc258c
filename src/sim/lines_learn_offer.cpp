// The end of a line section: a human's recording of the section before it is
// offered to the database (it needs the section after it for its two-section
// time), and a robot's line of that section is credited or charged a failure.
#include <cmath>
#include <cstring>

#include "data/console.h"
#include "data/util.h"
#include "platform/vemo.h"
#include "sim/autopilot.h"
#include "sim/bike.h"
#include "sim/lines.h"
#include "sim/lines_learn_internal.h"
#include "sim/physics_world.h"
#include "sim/race_results.h"

// Points of a duplicate lie this close: speed in ft/s, position squared in ft^2.
static const float lines_duplicate_speed = 0.0625f;
static const float lines_duplicate_distance = 0.00390625f;
// A robot farther from its own line than this is off it, ft^2.
static const float lines_off_line_distance = 16.0f;
// A robot faster than its line's points by more than 1/15 was not riding it.
static const float lines_too_fast_factor = 0.9375f;

// Section-ending gate passes: ends[2] = k, ends[1] and ends[0] the two before it
// (-1 when there is none).
static void lines_section_gates(int32_t k, int32_t ends[3]) {
  ends[2] = k;
  int32_t j = k - 1;
  for (int n = 1; n >= 0; n--) {
    while (j >= 0 && !lines_gate_ends_section(j)) j--;
    ends[n] = j;
    if (j >= 0) j--;
  }
}

// The first pass from..to with no known time, -1 when all are known.
static int32_t lines_first_unknown(const bike *b, int32_t from, int32_t to) {
  for (int32_t j = from < 0 ? 0 : from; j <= to; j++)
    if (bike_gate_time(b, j) == -1) return j;
  return -1;
}

static int32_t lines_end_tick(const bike *b, int32_t k) { return k < 0 ? 0 : bike_gate_time(b, k); }

static int lines_points_match(const line_point *a, const line_point *b) {
  float dx = a->position[0] - b->position[0], dy = a->position[1] - b->position[1],
        dz = a->position[2] - b->position[2];
  return std::abs(a->speed - b->speed) <= lines_duplicate_speed &&
         dx * dx + dy * dy + dz * dz <= lines_duplicate_distance;
}

static int lines_is_duplicate(int32_t row, const line_point *points, int32_t count) {
  for (const line_slot &slot : lines_db[row]) {
    if (slot.point_count != count) continue;
    int32_t i = 0;
    while (i < count && lines_points_match(&slot.points[i], &points[i])) i++;
    if (i == count) return 1;
  }
  return 0;
}

static int32_t lines_free_slot(int32_t row) {
  for (int32_t i = 0; i < lines_row_slots; i++)
    if (lines_db[row][i].point_count <= 0) return i;
  return lines_pick_evict_slot(row);
}

static void lines_store(line_slot *slot, const line_point *points, int32_t count, int32_t section_ticks,
                        int32_t two_section_ticks) {
  lines_slot_empty(slot);
  slot->points = static_cast<line_point *>(xmalloc(sizeof *points * static_cast<size_t>(count)));
  memcpy(slot->points, points, sizeof *points * static_cast<size_t>(count));
  slot->point_count = count;
  slot->section_ticks = section_ticks;
  slot->two_section_ticks = two_section_ticks;
  slot->line_id = ++line_id_counter;
}

static void lines_log_evict(int32_t row, const line_slot *old, int32_t section_ticks, int32_t two_section_ticks) {
  double average = 0, two_average = 0;
  if (old->uses > 0) {
    average = static_cast<double>(old->section_sum) / old->uses * tick_seconds;
    two_average = static_cast<double>(old->two_section_sum) / old->uses * tick_seconds;
  }
  vemo_log("auto pilot: evicting %d (times: %.2f %.2f tested (%d %d): %.2f %.2f repl: %f %f)\n", row,
           old->section_ticks * tick_seconds, old->two_section_ticks * tick_seconds, old->uses, old->failures,
           average, two_average, section_ticks * tick_seconds, two_section_ticks * tick_seconds);
}

// The human's recording of section s - 1, timed over it and over section s.
static void lines_offer(bike *b, int32_t s, const int32_t ends[3]) {
  int32_t row = lines_row_of_section(s - 1);
  if (row < 0 || lines_first_unknown(b, ends[0], ends[2]) >= 0) return;
  int32_t t0 = lines_end_tick(b, ends[0]);
  int32_t section_ticks = lines_end_tick(b, ends[1]) - t0;
  int32_t two_section_ticks = lines_end_tick(b, ends[2]) - t0;
  int32_t parity = (s - 1) & 1;
  const line_point *points = static_cast<const line_point *>(b->section_lines[parity].data);
  int32_t count = b->section_lines[parity].count;
  int verbose = log_verbose > 0;
  if (count <= 0 || (b->section_lines_spoiled & (1 << parity))) {
    if (verbose) vemo_log("auto pilot: %d canceled\n", row);
    return;
  }
  if (lines_is_duplicate(row, points, count)) {
    if (verbose) vemo_log("auto pilot: %d rejected (duplicate)\n", row);
    return;
  }
  int32_t i = lines_free_slot(row);
  if (i < 0) return;
  line_slot *slot = &lines_db[row][i];
  if (lines_slot_estimate(slot) < static_cast<int64_t>(two_section_ticks) * 5 / 4) {
    if (verbose) vemo_log("auto pilot: %d rejected (too slow)\n", row);
    return;
  }
  if (verbose) lines_log_evict(row, slot, section_ticks, two_section_ticks);
  lines_store(slot, points, count, section_ticks, two_section_ticks);
}

// 1 on the line and not faster than it, 0 off it or too fast, -1 without a line.
static int lines_robot_on_line(const bike *b) {
  int32_t c = b->robot_line.count;
  if (c <= 0) return -1;
  const line_point *points = static_cast<const line_point *>(b->robot_line.data);
  int32_t n = static_cast<int32_t>(autopilot_line_progress(b));
  int32_t ip = n - 1 < 0 ? 0 : (n - 1 >= c ? c - 1 : n - 1);
  int32_t iq = n < 0 ? 0 : (n >= c ? c - 1 : n);
  const line_point &p = points[ip], &q = points[iq];
  const dReal *pos = dBodyGetPosition(b->bodies[bike_body_frame]);
  float d[3], w[3], dd = 0, wd = 0, ww = 0;
  for (int i = 0; i < 3; i++) {
    d[i] = q.position[i] - p.position[i];
    w[i] = static_cast<float>(pos[i]) - p.position[i];
    dd += d[i] * d[i];
    wd += w[i] * d[i];
    ww += w[i] * w[i];
  }
  float offset = dd > 0 ? ww - wd * wd / dd : ww;
  if (offset > lines_off_line_distance) return 0;
  float speed = lines_frame_speed(b) * lines_too_fast_factor;
  return speed <= std::abs(p.speed) || speed <= std::abs(q.speed);
}

static void lines_charge_section(bike *b, int32_t section) {
  lines_charge_failure(lines_row_of_section(section), b->recent_line_ids[section & 3]);
  memset(b->recent_line_ids, 0, sizeof b->recent_line_ids);
}

static void lines_credit(const bike *b, int32_t s, const int32_t ends[3]) {
  int32_t id = b->recent_line_ids[(s - 1) & 3];
  int32_t row = lines_row_of_section(s - 1);
  if (id == 0 || row < 0) return;
  int32_t t0 = lines_end_tick(b, ends[0]);
  int32_t section_ticks = lines_end_tick(b, ends[1]) - t0;
  int32_t two_section_ticks = lines_end_tick(b, ends[2]) - t0;
  for (line_slot &slot : lines_db[row]) {
    if (slot.line_id != id) continue;
    slot.uses++;
    if (section_ticks < slot.best_section_ticks) slot.best_section_ticks = section_ticks;
    if (two_section_ticks < slot.best_two_section_ticks) slot.best_two_section_ticks = two_section_ticks;
    slot.section_sum += section_ticks;
    slot.two_section_sum += two_section_ticks;
    return;
  }
}

// The robot's ride of section s - 1 (and s) is credited to the line it chose
// for s - 1 when it arrives on its line; off it, its line for s failed.
static void lines_robot_section_end(bike *b, int32_t s, const int32_t ends[3]) {
  int on_line = lines_robot_on_line(b);
  if (on_line == 0) {
    lines_charge_section(b, s);
    return;
  }
  if (on_line < 0) return;
  int32_t gap = lines_first_unknown(b, ends[0] + 1, ends[1]);
  if (gap >= 0) {
    lines_charge_section(b, gates_timed_count(gap));
    return;
  }
  if (lines_first_unknown(b, ends[0], ends[2]) < 0) lines_credit(b, s, ends);
}

void lines_section_end(bike *b, int32_t k, int32_t offset) {
  int32_t s = gates_timed_count(k);
  int robot = b->personality != 0;
  if ((!robot && offset != 0) || ((s < 1 || !lines_db) && robot)) {
    lines_recording_empty(b, 0);
    lines_recording_empty(b, 1);
    return;
  }
  if (s < 1 || !lines_db) {
    lines_recording_empty(b, (s + 1) & 1);
    return;
  }
  int32_t ends[3];
  lines_section_gates(k, ends);
  if (robot) {
    lines_robot_section_end(b, s, ends);
    lines_recording_empty(b, 0);
    lines_recording_empty(b, 1);
  } else {
    lines_offer(b, s, ends);
    lines_recording_empty(b, (s + 1) & 1);
  }
}
