// The time trial's turnover at the end of a tick: when the player completes a lap,
// the attempt is over. The ghost and the files of the attempt are dropped, the lap
// is timed, the recording becomes the fast lap when it beat the ghost, and the next
// attempt starts at once on the lap line with the best lap riding as the ghost.
#include <cstdlib>

#include "data/track.h"
#include "data/vfile.h"
#include "platform/vemo_audio.h"
#include "sim/bike_assembly.h"
#include "sim/demo.h"
#include "sim/engine_voice.h"
#include "sim/lines.h"
#include "sim/race.h"
#include "sim/race_globals.h"
#include "sim/race_results.h"

enum { copy_chunk = 1024 };

void race_free_slot(int32_t slot) {
  vemo_sound_free(engine_voices[slot].voice);
  engine_voices[slot].voice = nullptr;
  if (bike_table[slot]) bike_free(bike_table[slot]);
  bike_table[slot] = nullptr;
  bike_kind[slot] = 1;
}

void race_free_ghosts(void) {
  if (demo_play_file) vfile_close(demo_play_file);
  demo_record_close();
  demo_play_file = nullptr;
  demo_play_riders = 0;
  for (int32_t slot = 1; slot < race_slot_count; slot++) race_free_slot(slot);
}

int32_t time_trial_lap_ticks(const bike *b) {
  int32_t from = first_lap_gates - 1, to = first_lap_gates + lap_gates - 1;
  for (int32_t k = from; k <= to; k++)
    if (bike_gate_time(b, k) == -1) return 0;
  return bike_gate_time(b, to) - bike_gate_time(b, from);
}

static void time_trial_offer_best(int32_t lap) {
  if (lap > 0 && (lap < time_trial_best_lap || time_trial_best_lap == 0)) time_trial_best_lap = lap;
}

static int time_trial_file_exists(const char *name) {
  char *path = track_file_path(name);
  vfile *f = path ? vfile_open(path, "rb") : nullptr;
  free(path);
  if (!f) return 0;
  vfile_close(f);
  return 1;
}

// The attempt just recorded becomes the fast lap.
static void time_trial_keep_lap(void) {
  char *from_path = track_file_path("lastlap.qzdemo");
  char *to_path = track_file_path("fastlap.qzdemo");
  vfile *from = from_path ? vfile_open(from_path, "rb") : nullptr;
  vfile *to = from && to_path ? vfile_open(to_path, "wb") : nullptr;
  if (to) {
    unsigned char chunk[copy_chunk];
    size_t n;
    while ((n = vfile_read(from, chunk, sizeof chunk)) > 0) vfile_write(to, chunk, n);
    vfile_close(to);
  }
  if (from) vfile_close(from);
  free(from_path);
  free(to_path);
}

// The fast lap's riders as ghosts in slots 1 on, standing on the lap line.
static void time_trial_make_ghosts(int32_t gates) {
  int32_t riders = demo_play_riders < race_slot_count - 1 ? demo_play_riders : race_slot_count - 1;
  for (int32_t r = 0; r < riders; r++) {
    const demo_rider *d = &demo_riders[r];
    bike *b = bike_create(bike_name_remap(d->bike_name), r + 1, d->number, d->gear_texture, d->helmet_texture,
                          d->graphics_texture, d->wheel_texture);
    bike_table[r + 1] = b;
    if (!b) continue;
    engine_sound_init(&engine_voices[r + 1], b);
    bike_disable(b);
    bike_gates_passed_set(b, gates);
  }
}

void race_time_trial_turnover(int32_t player_laps_before, int32_t ghost_laps_before) {
  bike *ghost = bike_table[1];
  if (ghost && bike_laps_completed(ghost) != ghost_laps_before) time_trial_offer_best(time_trial_lap_ticks(ghost));
  bike *player = bike_table[0];
  if (!player || bike_laps_completed(player) == player_laps_before) return;
  int32_t player_passes = bike_gates_passed(player);
  int32_t ghost_passes = ghost ? bike_gates_passed(ghost) : -1;
  race_free_ghosts();
  if (checkpoint_count == 0) return;
  int fast_lap_exists = time_trial_file_exists("fastlap.qzdemo");
  int32_t lap = time_trial_lap_ticks(player);
  time_trial_last_lap = lap;
  time_trial_offer_best(lap);
  if (!fast_lap_exists || (player_passes >= 0 && player_passes > ghost_passes && lap > 0)) time_trial_keep_lap();
  demo_playback_open();
  demo_record_open();
  int32_t gates = first_lap_gates - 1 > 0 ? first_lap_gates - 1 : 0;
  time_trial_make_ghosts(gates);
  // The lap line the bike stands on is passed again now and starts the new attempt.
  bike_gates_passed_set(player, gates);
  lines_learn_step(player);
  race_results_update();
}
