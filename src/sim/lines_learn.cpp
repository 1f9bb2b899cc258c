// The per-tick line step of a bike: a human's line recorded every quarter second,
// a stall noticed, a mishap charged to the robot's lines, and the gates the bike
// passes found and counted.
#include <cmath>
#include <cstring>

#include "data/track.h"
#include "sim/bike.h"
#include "sim/lines.h"
#include "sim/lines_learn_internal.h"
#include "sim/physics_world.h"
#include "sim/race_globals.h"
#include "sim/race_results.h"

// Below this a bike more than 2 s after the gate drop counts as stalled, ft/s.
static const float lines_stall_speed = 5.0f;
static const float lines_stall_grace_seconds = 2.0f;
static const float lines_mishap_gate_seconds = 1.0f;

float lines_frame_speed(const bike *b) {
  const dReal *v = dBodyGetLinearVel(b->bodies[bike_body_frame]);
  return static_cast<float>(std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]));
}

void lines_recording_empty(bike *b, int32_t parity) {
  b->section_lines[parity & 1].count = 0;
  b->section_lines_spoiled &= ~(1 << (parity & 1));
}

static void lines_record_point(bike *b) {
  const dReal *p = dBodyGetPosition(b->bodies[bike_body_frame]);
  line_point point;
  for (int i = 0; i < 3; i++) point.position[i] = static_cast<float>(p[i]);
  point.speed = lines_frame_speed(b);
  if (b->front_wheel.depth == 0 && b->rear_wheel.depth == 0) point.speed = -point.speed;
  point.lean = bike_lean_angle(b->bodies[bike_body_frame]);
  vemo_array_append(&b->section_lines[gates_timed_count(b->gates_passed) & 1], &point);
}

static void lines_watch_stall(bike *b) {
  if (b->section_mishap != 0) return;
  if (race_current_tick * tick_seconds <= race_start_tick * tick_seconds + lines_stall_grace_seconds) return;
  if (lines_frame_speed(b) < lines_stall_speed) b->section_mishap = 1;
}

// The robot's line of the section it rides fails, and so does the line of the
// section it closed less than a second ago: the mishap may have begun there.
static void lines_charge_mishap(bike *b) {
  if (b->section_mishap != 1) return;
  b->section_mishap = 2;
  if (b->personality == 0) return;
  int32_t s = gates_timed_count(b->gates_passed);
  lines_charge_failure(lines_row_of_section(s), b->recent_line_ids[s & 3]);
  b->recent_line_ids[s & 3] = 0;
  int32_t last = b->gates_passed - 1;
  int32_t last_tick = bike_gate_time(b, last);
  if (last >= 0 && last_tick >= 0 && lines_gate_ends_section(last) &&
      (race_current_tick - last_tick) * tick_seconds < lines_mishap_gate_seconds) {
    int32_t closed = gates_timed_count(last);
    lines_charge_failure(lines_row_of_section(closed), b->recent_line_ids[closed & 3]);
  }
  memset(b->recent_line_ids, 0, sizeof b->recent_line_ids);
}

// In the x-z plane: within the gate's reach and on the side its direction points to.
static int lines_through_gate(const bike *b, const checkpoint *gate) {
  const dReal *p = dBodyGetPosition(b->bodies[bike_body_front_wheel]);
  float dx = static_cast<float>(p[0]) - gate->centre[0], dz = static_cast<float>(p[2]) - gate->centre[2];
  return dx * dx + dz * dz <= gate->radius * gate->radius && dx * gate->direction[0] + dz * gate->direction[2] >= 0;
}

// The gate just passed (offset -1) is never looked at; two or three back count
// only behind a skipped gate, so riding back over a gate never counts it twice.
static void lines_detect_gates(bike *b) {
  static const int32_t offsets[] = {-3, -2, 0, 1, 2};
  int unknown_seen = 0;
  for (int32_t offset : offsets) {
    int32_t k = b->gates_passed + offset;
    int32_t m = lines_sequence_index(k);
    if (m < 0) continue;
    int known = bike_gate_time(b, k) != -1;
    if (!known) unknown_seen = 1;
    int32_t entry = lap_sequence[m];
    int32_t index = entry >= lap_entry_no_section ? entry - lap_entry_no_section : entry;
    int through = index >= 0 && index < checkpoint_count && lines_through_gate(b, &checkpoints[index]);
    if (through) {
      if (offset < 0 && !unknown_seen) continue;
      lines_count_pass(b, k, offset);
      return;
    }
    // Gates beyond a finish line not yet crossed wait for it.
    if (lines_gate_ends_lap(k) && !known) return;
  }
}

void lines_learn_step(bike *b) {
  if (checkpoint_count <= 0 || !checkpoints || !lap_sequence || b->finished) return;
  if ((race_current_tick & (lines_point_interval - 1)) == 0 && b->personality == 0) lines_record_point(b);
  lines_watch_stall(b);
  lines_charge_mishap(b);
  lines_detect_gates(b);
}
