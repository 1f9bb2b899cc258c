// "@results.txt": the final ranking of the finished riders with their total and
// best-lap times, then every finished rider's gate times lap by lap. Written once,
// when the results become final.
#include <cstdint>
#include <ctime>

#include "data/track.h"
#include "data/vfile.h"
#include "sim/bike.h"
#include "sim/physics_world.h"
#include "sim/race_results.h"

// Minutes, seconds and milliseconds of a time in milliseconds.
static void time_write(vfile *f, int64_t ms) {
  vfile_printf(f, "%3d:%02d.%03d", static_cast<int>(ms / 1000 / 60), static_cast<int>(ms / 1000 % 60),
               static_cast<int>(ms % 1000));
}

static void ranking_line_write(vfile *f, const race_result_entry *entry, bike *b) {
  vfile_printf(f, "%4s | %12s | %4d | ", bike_number(b), bike_name(b), race_laps_for_passes(entry->gates));
  double total = static_cast<double>(entry->last_tick - static_cast<int64_t>(race_start_tick)) * tick_seconds;
  time_write(f, static_cast<int64_t>(total * 1000.0));
  int32_t best_ticks;
  int32_t best = bike_best_lap(b, &best_ticks);
  vfile_printf(f, " | %4d | ", best);
  time_write(f, static_cast<int64_t>(static_cast<double>(bike_lap_time(b, best)) * 1000.0));
  vfile_printf(f, "\r\n");
}

// 1 when pass k is the one that completes a lap.
static int pass_ends_lap(int32_t k) {
  int32_t from_line = k - (first_lap_gates - 1);
  if (from_line < 0) return 0;
  return lap_gates > 0 ? from_line % lap_gates == 0 : from_line == 0;
}

static void gate_times_write(vfile *f, const bike *b) {
  vfile_printf(f, "\r\n%d\r\n", b->gates_passed);
  for (int32_t k = 0; k < b->gates_passed; k++) {
    int32_t tick = bike_gate_time(b, k);
    if (tick < 0)
      vfile_printf(f, "%8d", -1);
    else
      vfile_printf(f, "%8.3f", static_cast<double>(tick - static_cast<int64_t>(race_start_tick)) * tick_seconds);
    vfile_printf(f, "%s", pass_ends_lap(k) || k == b->gates_passed - 1 ? "\r\n" : " ");
  }
}

void results_file_write(void) {
  vfile *f = vfile_open("@results.txt", "wb");
  if (!f) return;
  vfile_printf(f, "Time=%.2f|Laps=%d|Track=%s|Date=%ld\r\n", static_cast<double>(race_time_limit) * tick_seconds,
               race_laps, track_dir ? track_dir : "", static_cast<long>(time(nullptr)));
  vfile_printf(f, "%4s | %12s | %4s | %10s | %4s | %10s\r\n", "No.", "Bike", "Laps", "Total Time", "BLap",
               "Best Time");
  for (int32_t i = 0; i < race_ranking_count; i++) {
    bike *b = bike_table[race_final_ranking[i].slot];
    if (bike_check_finished(b)) ranking_line_write(f, &race_final_ranking[i], b);
  }
  for (int32_t i = 0; i < race_ranking_count; i++) {
    bike *b = bike_table[race_final_ranking[i].slot];
    if (bike_check_finished(b)) gate_times_write(f, b);
  }
  vfile_close(f);
}
