// Whether a bike has finished the race: it has crossed the lap line at or
// after the tick at which the leader completed the final lap.
#include <cstdint>

#include "data/track.h"
#include "sim/bike.h"
#include "sim/race_globals.h"

static const bike *bike_race_leader(void) {
  if (race_ranking_count <= 0) return nullptr;
  int32_t slot = race_ranking[0].slot;
  if (slot < 0 || slot >= bike_slot_count) return nullptr;
  return bike_table[slot];
}

// Index of the pass that ends the final lap.
static int64_t bike_finish_pass(void) {
  if (race_final_lap == 0) return 0;
  return static_cast<int64_t>(race_final_lap - 1) * lap_gates + first_lap_gates - 1;
}

// Index of the bike's latest lap-line pass; a track without laps has only the
// first lap's line.
static int64_t bike_last_lap_line_pass(const bike *b) {
  if (b->gates_passed < first_lap_gates) return 0;
  if (lap_gates <= 0) return first_lap_gates - 1;
  return first_lap_gates - 1 + static_cast<int64_t>(lap_gates) * ((b->gates_passed - first_lap_gates) / lap_gates);
}

static int32_t bike_pass_tick(const bike *b, int64_t pass) {
  if (pass < 0 || pass > INT32_MAX) return -1;
  return bike_gate_time(b, static_cast<int32_t>(pass));
}

int32_t bike_check_finished(bike *b) {
  if (b->finished) return 1;
  const bike *leader = bike_race_leader();
  if (!leader) return 0;
  int64_t finish = bike_finish_pass();
  if (leader->gates_passed <= finish) return 0;
  int32_t leader_tick = bike_pass_tick(leader, finish);
  if (leader_tick < 0) return 0;
  int32_t tick = bike_pass_tick(b, bike_last_lap_line_pass(b));
  if (tick < 0 || tick < leader_tick) return 0;
  b->finished = 1;
  return 1;
}
