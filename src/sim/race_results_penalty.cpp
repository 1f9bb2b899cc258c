// Cutting penalties: a rider who skipped gates and still arrived sooner than the
// field across the gap is charged the time saved, in whole laps when it exceeds
// a best lap. The field's time across a gap is its average over every lap.
#include "data/track.h"
#include "sim/bike.h"
#include "sim/physics_world.h"
#include "sim/race_results.h"

// Ticks from pass from to pass to when both and every pass between are known;
// pass -1 is the race's tick 0.
static int span_ticks(const bike *b, int64_t from, int64_t to, int64_t *ticks) {
  int64_t start = from < 0 ? 0 : race_pass_tick(b, from);
  if (start < 0) return 0;
  for (int64_t k = from + 1; k < to; k++)
    if (race_pass_tick(b, k) < 0) return 0;
  int64_t end = race_pass_tick(b, to);
  if (end < 0) return 0;
  *ticks = end - start;
  return 1;
}

// The rider's average over every lap of the span at the same lap position.
static int lap_spans_average(const bike *b, int32_t from, int32_t to, int64_t *ticks) {
  int64_t f = first_lap_gates + (from - first_lap_gates) % lap_gates;
  int64_t t = f + (to - from);
  int64_t sum = 0, spans = 0, span;
  for (; t < b->gates_passed; f += lap_gates, t += lap_gates)
    if (span_ticks(b, f, t, &span) && span >= 0) {
      sum += span;
      spans++;
    }
  if (!spans) return 0;
  *ticks = sum / spans;
  return 1;
}

int32_t timing_avg_gate_ticks(int32_t from, int32_t to) {
  int64_t sum = 0, riders = 0, ticks;
  int by_lap = from >= first_lap_gates && race_timing_present();
  for (int32_t i = 0; i < race_ranking_count; i++) {
    const bike *b = bike_table[race_ranking[i].slot];
    if (!b) continue;
    if (by_lap ? lap_spans_average(b, from, to, &ticks) : span_ticks(b, from, to, &ticks)) {
      sum += ticks;
      riders++;
    }
  }
  return riders ? static_cast<int32_t>(sum / riders) : race_no_gate_ticks;
}

int32_t race_missed_gate_penalty(const bike *b) {
  const int32_t grace = static_cast<int32_t>(1.0f / tick_seconds);
  int64_t penalty = 0;
  int32_t last = 0, missed = 0;
  for (int32_t k = 0; k < b->gates_passed; k++) {
    int32_t tick = bike_gate_time(b, k);
    if (tick < 0) {
      missed++;
      continue;
    }
    if (missed) {
      int64_t allowed = static_cast<int64_t>(timing_avg_gate_ticks(k - missed - 1, k)) + grace;
      int64_t own = static_cast<int64_t>(tick) - last;
      if (own < allowed) penalty += allowed - own;
      missed = 0;
    }
    last = tick;
  }
  return penalty > INT32_MAX ? INT32_MAX : static_cast<int32_t>(penalty);
}

int32_t bike_best_lap(const bike *b, int32_t *ticks) {
  int32_t best = 0, best_ticks = 0;
  int32_t laps = bike_laps_completed(b);
  for (int32_t n = 2; n <= laps; n++) {
    int32_t lap = bike_lap_ticks(b, n);
    if (lap > 0 && (best_ticks == 0 || lap < best_ticks)) {
      best = n;
      best_ticks = lap;
    }
  }
  *ticks = best_ticks;
  return best;
}

void race_entry_penalise(race_result_entry *entry) {
  const bike *b = bike_table[entry->slot];
  int32_t penalty = race_missed_gate_penalty(b);
  if (!penalty) return;
  int32_t best;
  if (bike_best_lap(b, &best) && best < penalty) {
    // A lap is taken only from a rider who keeps the first lap's passes after it.
    while (entry->gates - lap_gates >= first_lap_gates) {
      penalty -= best;
      entry->gates -= lap_gates;
      if (penalty <= best) break;
    }
  }
  int64_t last = static_cast<int64_t>(entry->last_tick) + penalty;
  entry->last_tick = last > INT32_MAX ? INT32_MAX : static_cast<int32_t>(last);
}
