// A counted gate pass: its tick, the section it ends, the finish it may bring and
// the ranking after it.
#include <cstdint>

#include "data/track.h"
#include "sim/autopilot.h"
#include "sim/bike.h"
#include "sim/lines.h"
#include "sim/lines_learn_internal.h"
#include "sim/race_globals.h"
#include "sim/race_results.h"

// A finished robot rolls out: the rest of its line slows from full speed to a
// quarter at the end.
static void lines_roll_out(bike *b) {
  int32_t c = b->robot_line.count;
  int32_t p = static_cast<int32_t>(autopilot_line_progress(b));
  if (p < 0) p = 0;
  line_point *points = static_cast<line_point *>(b->robot_line.data);
  for (int32_t j = p; j < c; j++)
    points[j].speed *= 0.25f + 0.75f * static_cast<float>(c - j) / static_cast<float>(c - p);
}

// At the lap line: the race is over for a rider once the leader has ridden the
// final lap, or once it has ridden that many laps itself.
static void lines_check_finish(bike *b) {
  int64_t final_gate =
      race_final_lap == 0 ? 0 : first_lap_gates - 1 + static_cast<int64_t>(lap_gates) * (race_final_lap - 1);
  int leader_done = race_ranking_count > 0 && race_ranking[0].gates > final_gate;
  if (!leader_done && bike_laps_completed(b) < race_final_lap) return;
  b->finished = 1;
  if (b->personality != 0) lines_roll_out(b);
}

void lines_count_pass(bike *b, int32_t k, int32_t offset) {
  if (b->section_mishap != 0) b->section_lines_spoiled |= 1 << (gates_timed_count(b->gates_passed) & 1);
  b->gates_passed = k;
  bike_gate_time_set(b, k, race_current_tick);
  if (lines_gate_ends_section(k)) lines_section_end(b, k, offset);
  b->gates_passed = k + 1;
  if (lines_gate_ends_lap(k) && !b->finished) lines_check_finish(b);
  race_results_update();
  b->section_mishap = 0;
}
