// Seeking in the demo being played: a jump to another tick's frames (gate passes made
// after it forgotten when going back), or with "--accurate-skip" running the race
// forward tick by tick.
#include <cstdint>

#include "data/vfile.h"
#include "sim/bike.h"
#include "sim/demo.h"
#include "sim/physics_world.h"
#include "sim/race.h"
#include "sim/race_globals.h"
#include "sim/race_results.h"
#include "sim/rider_frame.h"
#include "sim/roost.h"

// Only a pure playback may move in time: nobody recorded, nobody simulated.
static int demo_seekable(void) {
  if (!demo_play_file || demo_record_file) return 0;
  for (int32_t slot = 0; slot < race_slot_count; slot++)
    if (bike_table[slot] && bike_kind[slot] != 1) return 0;
  return 1;
}

static void demo_run_until(int32_t target) {
  int32_t frequency = roost_frequency;
  roost_frequency = 0;
  while (race_current_tick < target) race_tick();
  roost_frequency = frequency;
}

// Gate passes the riders made after tick t did not happen yet.
static void demo_forget_passes_after(int32_t t) {
  for (int32_t slot = 0; slot < race_slot_count; slot++) {
    bike *b = bike_table[slot];
    if (!b) continue;
    for (int32_t n = bike_gates_passed(b); n > 0; n--) {
      int32_t last = bike_gate_time(b, n - 1);
      if (last != -1 && last <= t) break;
      bike_gates_passed_set(b, n - 1);
      race_results_final = 0;
    }
  }
  race_results_update();
}

void demo_seek(float seconds) {
  if (!demo_seekable()) return;
  double ticks = (double)seconds / tick_seconds;
  // Beyond what a tick count or a file offset can say is beyond the demo.
  if (!(race_current_tick + ticks < INT32_MAX - 2)) return;
  if (demo_accurate_skip && seconds > 0) {
    demo_run_until(race_current_tick + (int32_t)ticks);
    return;
  }
  double wanted = race_current_tick + ticks - 2;
  int64_t t = wanted > 0 ? (int64_t)wanted : 0;
  int64_t stride = (int64_t)demo_play_riders * demo_frame_size(demo_play_version);
  if (stride > 0 && t > ((int64_t)UINT32_MAX - demo_play_header_len) / stride) return;
  if (!vfile_seek(demo_play_file, (uint32_t)(demo_play_header_len + t * stride))) return;
  t += 2;
  if (t < race_current_tick) demo_forget_passes_after((int32_t)t);
  race_current_tick = (int32_t)t;
  demo_play_tick_frames();
  demo_play_tick_frames();
}
