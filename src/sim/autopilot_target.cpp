// Where the foot-down assist turns a slow bike: for a robot its own target point,
// for anyone else a point a little ahead on the section's fastest recorded line,
// and the next gate when there is no line to go by.
#include "data/track.h"
#include "sim/autopilot.h"
#include "sim/lines.h"
#include "sim/race_results.h"

static void autopilot_copy(float out[3], const float p[3]) {
  out[0] = p[0];
  out[1] = p[1];
  out[2] = p[2];
}

// The centre of the bike's next gate; the frame position on a track without timing.
static void autopilot_next_gate(const bike *b, float out[3]) {
  int32_t m = lines_sequence_index(b->gates_passed);
  int32_t entry = m >= 0 ? lap_sequence[m] % lap_entry_no_section : -1;
  if (entry >= 0 && entry < checkpoint_count && checkpoints) {
    autopilot_copy(out, checkpoints[entry].centre);
    return;
  }
  const dReal *p = dBodyGetPosition(b->bodies[bike_body_frame]);
  out[0] = (float)p[0];
  out[1] = (float)p[1];
  out[2] = (float)p[2];
}

// The line with points and the smallest recorded section time in section s; null none.
static const line_slot *autopilot_fastest_line(int32_t s) {
  int32_t row = lines_db ? lines_row_of_section(s) : -1;
  if (row < 0) return nullptr;
  const line_slot *best = nullptr;
  for (const line_slot &slot : lines_db[row])
    if (slot.point_count > 0 && (!best || slot.section_ticks < best->section_ticks)) best = &slot;
  return best;
}

static int32_t autopilot_nearest_point(const line_slot *line, const dReal pos[3]) {
  int32_t nearest = 0;
  double best = 0;
  for (int32_t i = 0; i < line->point_count; i++) {
    const float *p = line->points[i].position;
    double dx = p[0] - pos[0], dy = p[1] - pos[1], dz = p[2] - pos[2], d = dx * dx + dy * dy + dz * dz;
    if (i == 0 || d < best) {
      best = d;
      nearest = i;
    }
  }
  return nearest;
}

void autopilot_line_target(bike *b, float out[3], int32_t section_offset) {
  if (b->personality != 0) {
    if (b->robot_point >= 0 && b->robot_point < b->robot_line.count) {
      autopilot_copy(out, static_cast<const line_point *>(b->robot_line.data)[b->robot_point].position);
    } else {
      autopilot_next_gate(b, out);
    }
    return;
  }
  const dReal *pos = dBodyGetPosition(b->bodies[bike_body_frame]);
  int32_t s = gates_timed_count(b->gates_passed), k = section_offset;
  for (;;) {
    const line_slot *line = autopilot_fastest_line(s + k);
    if (!line || line->point_count < 2 || k > 1) {
      autopilot_next_gate(b, out);
      return;
    }
    int32_t m = autopilot_nearest_point(line, pos), c = line->point_count;
    if (m == c - 1) {
      k++;
      continue;
    }
    if (m + 4 < c) {
      autopilot_copy(out, line->points[m + 4].position);
      return;
    }
    const line_slot *next = autopilot_fastest_line(s + k + 1);
    if (!next) {
      autopilot_copy(out, line->points[m].position);
      return;
    }
    int32_t i = m + 4 - c;
    if (i > next->point_count - 1) i = next->point_count - 1;
    autopilot_copy(out, next->points[i].position);
    return;
  }
}
