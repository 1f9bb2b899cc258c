// The running ranking of the race, the halfway and final laps of a timed race,
// and the moment everyone has finished: the final ranking with the cutting
// penalties charged, the results file and the points-series result.
#include "data/util.h"
#include "sim/bike.h"
#include "sim/net_race_state.h"
#include "sim/physics_world.h"
#include "sim/race_results.h"

int results_cmp(const void *a, const void *b) {
  const race_result_entry *x = static_cast<const race_result_entry *>(a);
  const race_result_entry *y = static_cast<const race_result_entry *>(b);
  if (x->gates != y->gates) return x->gates < y->gates ? 1 : -1;
  if (x->last_tick != y->last_tick) return x->last_tick > y->last_tick ? 1 : -1;
  return (x->slot > y->slot) - (x->slot < y->slot);
}

// One entry per occupied slot, sorted; the number of entries.
static int32_t ranking_build(race_result_entry *ranking) {
  int32_t count = 0;
  for (int32_t slot = 0; slot < bike_slot_count; slot++) {
    const bike *b = bike_table[slot];
    if (!b) continue;
    int32_t passes = b->gates_passed;
    ranking[count++] = {slot, passes, passes > 0 ? bike_gate_time(b, passes - 1) : 0};
  }
  heap_sort(ranking, static_cast<size_t>(count), sizeof *ranking, results_cmp);
  return count;
}

static const bike *race_leader(void) { return race_ranking_count > 0 ? bike_table[race_ranking[0].slot] : nullptr; }

// Laps the leader had completed before the tick, so that the lap in progress then
// is the next one even when the update comes with the leader's crossing of the lap
// line at or after that tick.
static int32_t leader_laps_before(int32_t tick) {
  const bike *leader = race_leader();
  if (!leader) return 0;
  int32_t laps = bike_laps_completed(leader);
  while (laps > 0 && race_pass_tick(leader, race_lap_end_pass(laps)) >= tick) laps--;
  return laps;
}

static void halfway_lap_update(void) {
  if (race_halfway_lap == race_unset_lap && race_current_tick >= race_time_limit / 2)
    race_halfway_lap = leader_laps_before(race_time_limit / 2) + 1;
}

// 1 when a ranked rider's tick at the pass is a crossing before the time ran out.
static int crossed_before_limit(int64_t pass) {
  for (int32_t i = 0; i < race_ranking_count; i++) {
    int32_t tick = race_pass_tick(bike_table[race_ranking[i].slot], pass);
    if (tick > 0 && tick < race_time_limit) return 1;
  }
  return 0;
}

// The lap in progress when the time ran out is finished, then race_laps more; a
// crossing of that lap's line reported late moves the finish one lap on.
static void final_lap_update(void) {
  if (race_current_tick < race_time_limit) return;
  if (race_final_lap == race_unset_lap) {
    race_final_lap = leader_laps_before(race_time_limit) + race_laps + 1;
    return;
  }
  int32_t lap = race_final_lap - race_laps;
  if (crossed_before_limit(lap > 0 ? race_lap_end_pass(lap) : 0)) race_final_lap++;
}

// Online, a remote rider whose newest state is a second old or more.
static int rider_stale(int32_t slot) {
  if (net_socket == -1 || bike_kind[slot] != 1) return 0;
  int64_t age = static_cast<int64_t>(race_current_tick) - net_slot_tick[slot];
  return static_cast<float>(age) * tick_seconds >= 1.0f;
}

static int everyone_finished(void) {
  if (race_ranking_count == 0) return 0;
  for (int32_t i = 0; i < race_ranking_count; i++) {
    int32_t slot = race_ranking[i].slot;
    if (!bike_check_finished(bike_table[slot]) && !rider_stale(slot)) return 0;
  }
  return 1;
}

static void final_ranking_build(void) {
  int32_t count = ranking_build(race_final_ranking);
  for (int32_t i = 0; i < count; i++) race_entry_penalise(&race_final_ranking[i]);
  heap_sort(race_final_ranking, static_cast<size_t>(count), sizeof *race_final_ranking, results_cmp);
}

void race_results_update(void) {
  if (race_results_final) return;
  race_ranking_count = ranking_build(race_ranking);
  halfway_lap_update();
  final_lap_update();
  if (!everyone_finished()) return;
  final_ranking_build();
  if (bike_check_finished(bike_table[race_final_ranking[0].slot])) results_file_write();
  race_results_final = 1;
  series_record_result();
}
