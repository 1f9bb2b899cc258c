// The results board's texts: one row per finished rider, and once the results are
// final the race time and every rider charged for cutting the track.
#include <cstdio>

#include "render/hud.h"
#include "sim/bike.h"
#include "sim/physics_world.h"
#include "sim/race_results.h"

// Turns the ranking into finished strings, so drawing the board needs no race data.
// hud_results_board_make yields nothing until the first-ranked rider has finished, then makes a
// row for each finished rider from the live ranking, or from the final one once results are final.
// Only final results go on to the total time and the penalty lines. Row making expects a rider
// whose bike exists, which the caller checks.
static void results_row_make(const race_result_entry *source, int32_t i, hud_results_row *row) {
  bike *b = bike_table[source[i].slot];
  // The gap is to the entry just ahead, not the leader. hud_gap_ticks is negative for the later
  // rider, hence the minus: last ticks of 12928 and 12800 on equal gates give -128, shown as
  // 1.000.
  int32_t behind = i > 0 ? -hud_gap_ticks(&source[i], &source[i - 1]) : 0;
  int32_t best = hud_best_lap(b);
  row->slot = source[i].slot;
  snprintf(row->number, sizeof row->number, "%3s", bike_number(b));
  snprintf(row->laps, sizeof row->laps, "L%d", race_laps_for_passes(source[i].gates));
  snprintf(row->gap, sizeof row->gap, "%7.3f", (double)(behind * tick_seconds));
  hud_format_millis(row->best, sizeof row->best, bike_lap_time(b, best));
  snprintf(row->best_lap, sizeof row->best_lap, "(%d)", best);
}

// "%3s penalized [%d lap(s) ]%.2f seconds for cutting track", or 0 when the entry's
// rider was not charged.
static int penalty_line_make(const race_result_entry *entry, char *line, int size) {
  const bike *b = bike_table[entry->slot];
  if (!b || b->gates_passed <= 0) return 0;
  int32_t own = bike_gate_time(b, b->gates_passed - 1);
  // A charge shows as an entry time later than the rider's own last gate: 13440 against 12800 is
  // 640 ticks, or 5.00 seconds.
  if (own >= entry->last_tick) return 0;
  int used = snprintf(line, (size_t)size, "%3s penalized ", bike_number(b));
  int32_t laps = bike_laps_completed(b) - race_laps_for_passes(entry->gates);
  if (laps > 0 && used < size)
    used += snprintf(line + used, (size_t)(size - used), "%d %s ", laps, laps == 1 ? "lap" : "laps");
  if (used < size)
    snprintf(line + used, (size_t)(size - used), "%.2f seconds for cutting track",
             (double)(entry->last_tick - own) * tick_seconds);
  return 1;
}

int hud_results_board_make(hud_results_board *out) {
  if (race_ranking_count <= 0) return 0;
  bike *leader = bike_table[race_ranking[0].slot];
  if (!leader || !bike_check_finished(leader)) return 0;
  out->final = race_results_final ? 1 : 0;
  out->title = out->final ? "Final Results" : "Unofficial Results";
  const race_result_entry *source = out->final ? race_final_ranking : race_ranking;
  out->row_count = 0;
  for (int32_t i = 0; i < race_ranking_count; i++) {
    bike *b = bike_table[source[i].slot];
    if (b && bike_check_finished(b)) results_row_make(source, i, &out->rows[out->row_count++]);
  }
  // Cleared before the early return, so an unofficial board carries no total or penalties from an
  // earlier call.
  out->total[0] = 0;
  out->penalty_count = 0;
  if (!out->final) return 1;
  char time[32];
  hud_format_millis(time, sizeof time, (double)(source[0].last_tick - race_start_tick) * tick_seconds);
  snprintf(out->total, sizeof out->total, "Total Race Time: %s", time);
  // An uncharged rider returns 0 before writing anything, so the next one reuses the same line.
  for (int32_t i = 0; i < race_ranking_count; i++)
    out->penalty_count += penalty_line_make(&source[i], out->penalties[out->penalty_count], hud_line_size);
  return 1;
}
