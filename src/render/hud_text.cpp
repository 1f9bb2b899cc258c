// The rider HUD's texts: lap and race times, the rider's place and gap on the pit
// board, and the blue-flag list of riders about to lap him.
#include <cstdio>
#include <cstring>

#include "data/track.h"
#include "render/hud.h"
#include "sim/bike.h"
#include "sim/physics_world.h"
#include "sim/race_results.h"

enum {
  blue_flag_behind_ticks = 1920,  // 15 s: the watched rider's pass must be this recent
  blue_flag_close_ticks = 384,    // 3 s: the faster rider is this close behind on the road
};

// Whole minutes, seconds within the minute and fractions (1/scale s), truncated; times
// are whole ticks, which a double holds exactly, so the truncation is never off by one.
static void time_split(double seconds, int scale, int *minutes, int *secs, int *fraction) {
  long long units = seconds > 0 ? (long long)(seconds * scale) : 0;
  *fraction = (int)(units % scale);
  *secs = (int)(units / scale % 60);
  *minutes = (int)(units / scale / 60);
}

void hud_format_tenths(char *out, int size, double seconds) {
  int m, s, f;
  time_split(seconds, 10, &m, &s, &f);
  snprintf(out, (size_t)size, "%d:%02d.%d", m, s, f);
}

void hud_format_millis(char *out, int size, double seconds) {
  int m, s, f;
  time_split(seconds, 1000, &m, &s, &f);
  snprintf(out, (size_t)size, "%d:%02d.%03d", m, s, f);
}

int32_t hud_rank_index(int32_t slot) {
  for (int32_t i = 0; i < race_ranking_count; i++)
    if (race_ranking[i].slot == slot) return i;
  return race_ranking_count;
}

int32_t hud_best_lap(const bike *b) {
  int32_t n = bike_laps_completed(b);
  if (n <= 1) return 0;
  int32_t best = 2;
  for (int32_t i = 3; i <= n; i++) {
    float t = bike_lap_time(b, i);
    if (bike_lap_time(b, best) == 0 || (t != 0 && t < bike_lap_time(b, best))) best = i;
  }
  return best;
}

int32_t hud_gap_ticks(const race_result_entry *entry, const race_result_entry *reference) {
  if (entry->gates == reference->gates) return reference->last_tick - entry->last_tick;
  int32_t pass = (entry->gates < reference->gates ? entry->gates : reference->gates) - 1;
  const bike *own = bike_table[entry->slot], *other = bike_table[reference->slot];
  if (pass < 0 || !own || !other) return 0;
  int32_t own_tick = bike_gate_time(own, pass), other_tick = bike_gate_time(other, pass);
  if (own_tick < 1 || other_tick < 1) return 0;
  return other_tick - own_tick;
}

int32_t hud_pit_gap_ticks(int32_t rank) {
  if (race_ranking_count < 2 || rank < 0 || rank >= race_ranking_count) return 0;
  return hud_gap_ticks(&race_ranking[rank], &race_ranking[rank > 0 ? rank - 1 : 1]);
}

// Appends a lap time line ("Last - %s " or "Best - %s") as a line of its own.
static void lap_line_add(char *text, size_t size, const char *format, double seconds) {
  if (seconds <= 0) return;
  char time[32];
  hud_format_tenths(time, sizeof time, seconds);
  size_t used = strlen(text);
  if (used && used + 1 < size) text[used++] = '\n';
  snprintf(text + used, size - used, format, time);
}

int hud_pit_board_make(int32_t slot, hud_pit_board *out) {
  const bike *b = slot >= 0 && slot < race_slot_count ? bike_table[slot] : nullptr;
  if (!b) return 0;
  int32_t rank = hud_rank_index(slot), laps = bike_laps_completed(b);
  snprintf(out->number, sizeof out->number, "%s", bike_number(b));
  if (time_trial_mode)
    snprintf(out->place, sizeof out->place, "P%d", rank + 1);
  else
    snprintf(out->place, sizeof out->place, "L%d P%d", laps + 1, rank + 1);
  snprintf(out->gap, sizeof out->gap, "%+.1f ", (double)(hud_pit_gap_ticks(rank) * tick_seconds));
  double last, best;
  if (time_trial_mode) {
    last = time_trial_last_lap * (double)tick_seconds;
    best = time_trial_best_lap * (double)tick_seconds;
  } else {
    last = laps >= 2 ? bike_lap_time(b, laps) : 0;
    best = bike_lap_time(b, hud_best_lap(b));
  }
  out->laps[0] = 0;
  lap_line_add(out->laps, sizeof out->laps, "Last - %s ", last);
  lap_line_add(out->laps, sizeof out->laps, "Best - %s", best);
  return 1;
}

// Whether the rider other, k laps ahead, has just passed the gate the watched rider
// passed at most 15 s before his own last pass, less than 3 s behind him on the road.
static int about_to_lap(const bike *watched, const bike *other) {
  int32_t m = watched->gates_passed, l = other->gates_passed;
  if (m < first_lap_gates || l <= m) return 0;
  int32_t k = (l - m - 1) / lap_gates + 1;
  int32_t g = bike_gate_time(watched, l - k * lap_gates - 1);
  int32_t other_last = bike_gate_time(other, l - 1), own_last = bike_gate_time(watched, m - 1);
  return g >= 0 && g <= other_last && own_last - g <= blue_flag_behind_ticks &&
         other_last - g < blue_flag_close_ticks;
}

void hud_blue_flag_text(int32_t slot, char *out, int size) {
  out[0] = 0;
  const bike *watched = slot >= 0 && slot < race_slot_count ? bike_table[slot] : nullptr;
  if (!watched || race_ranking_count < 2 || !race_timing_present()) return;
  int32_t rank = hud_rank_index(slot);
  size_t used = 0;
  for (int32_t i = 0; i < rank; i++) {
    const bike *other = bike_table[race_ranking[i].slot];
    if (!other || !about_to_lap(watched, other)) continue;
    int n = snprintf(out + used, (size_t)size - used, " %s ", bike_number(other));
    if (n < 0 || used + (size_t)n >= (size_t)size) {
      out[used] = 0;  // no half names
      return;
    }
    used += (size_t)n;
  }
}
