// The gate passes a bike has made: its pass count, the tick of every pass and
// the laps and lap times they add up to.
#include "data/track.h"
#include "sim/bike.h"
#include "sim/physics_world.h"
#include "sim/race_results.h"

// Keeps a bike's progress as a pass count and a tick per pass, and works out laps and lap times
// from them on demand. Passes are numbered from 0, so lap ends come from race_lap_end_pass as pass
// indices. A tick of -1 means unknown, and a lap bounded by one counts as 0 ticks.
int32_t bike_gates_passed(const bike *b) { return b->gates_passed; }

void bike_gate_time_set(bike *b, int32_t k, int32_t tick) {
  if (k < 0) return;
  const int32_t unknown = -1;
  // Skipped passes are filled with -1, so index k always equals the pass number.
  while (b->gate_ticks.count <= k)
    if (!vemo_array_append(&b->gate_ticks, &unknown)) return;
  static_cast<int32_t *>(b->gate_ticks.data)[k] = tick;
}

void bike_gates_passed_set(bike *b, int32_t n) {
  if (n < 0) n = 0;
  if (n < b->gates_passed) b->finished = 0;
  if (b->gate_ticks.count > n) b->gate_ticks.count = n;
  b->gates_passed = n;
  b->section_mishap = 0;
}

int32_t bike_laps_completed(const bike *b) { return race_laps_for_passes(b->gates_passed); }

int32_t bike_gate_in_lap(const bike *b) {
  if (!race_timing_present()) return 0;
  int32_t p = b->gates_passed;
  if (p < first_lap_gates) return p;
  // Runs 1..lap_gates after the first lap: with 5 first-lap gates and 4 per lap, 5 passes give 5 -
  // 4 = 1 and 8 give 4.
  return p - static_cast<int32_t>(race_lap_end_pass(race_laps_for_passes(p)));
}

int32_t race_pass_tick(const bike *b, int64_t pass) {
  if (pass < 0 || pass > INT32_MAX) return -1;
  return bike_gate_time(b, static_cast<int32_t>(pass));
}

int32_t bike_lap_ticks(const bike *b, int32_t n) {
  if (n < 1 || n > bike_laps_completed(b)) return 0;
  int32_t start = n == 1 ? race_start_tick : race_pass_tick(b, race_lap_end_pass(n - 1));
  int32_t end = race_pass_tick(b, race_lap_end_pass(n));
  if (start < 0 || end < 0 || end < start) return 0;
  return end - start;
}

float bike_lap_time(const bike *b, int32_t n) {
  if (n < 0) n = bike_laps_completed(b);
  return static_cast<float>(bike_lap_ticks(b, n)) * tick_seconds;
}
