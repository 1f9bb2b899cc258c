// Race start: the race being left is closed (its series result, its learned lines,
// its demo files and bikes), the track is loaded when it changed, the race globals
// are reset, the robots' lines are loaded, thinned and planned, the bikes are made
// at the gate, and demo recording and playback begin with the first ranking.
#include <cstdio>
#include <cstring>

#include "data/config.h"
#include "data/console.h"
#include "data/model.h"
#include "data/mt19937.h"
#include "data/terrain.h"
#include "data/texture.h"
#include "data/track.h"
#include "data/vfile.h"
#include "platform/vemo.h"
#include "sim/bike_assembly.h"
#include "sim/demo.h"
#include "sim/line_planner.h"
#include "sim/lines.h"
#include "sim/net_race_state.h"
#include "sim/physics_world.h"
#include "sim/race.h"
#include "sim/race_globals.h"
#include "sim/race_results.h"
#include "sim/roost.h"
#include "sim/series.h"

setting_choice setting_track = {"Track", nullptr, 0, 0, {}};
int32_t practice_mode;
float race_chase_camera_start[3];

static const float hold_seconds = 5;       // the wait before the gate is held
static const float gate_delay_min = 13;    // the gate drops 13 to 15 s after the start
static const float gate_delay_spread = 2;
static const float chase_camera_lift = 5;  // ft above the watched bike's frame

static int race_track_loaded(void) { return track_dir && track_terrain->heights; }

static void race_close_demo_playback(void) {
  if (demo_play_file) vfile_close(demo_play_file);
  demo_play_file = nullptr;
  demo_play_riders = 0;
}

// The learned lines of the race being left are saved under the skill that was
// loaded, and the database is emptied for the new race's lines.
static void race_remember_lines(void) {
  race_show_loading("Remembering lines...");
  if (!race_track_loaded()) return;
  if (lines_loaded_skill >= 0 && lines_loaded_skill < lines_skill_count)
    lines_save(lines_file_names[lines_loaded_skill]);
  lines_db_empty();
  race_close_demo_playback();
}

static void race_free_bikes(void) {
  vemo_log("Deallocating bikes\n");
  for (int32_t slot = 0; slot < race_slot_count; slot++) race_free_slot(slot);
  race_ranking_count = 0;
  vemo_log("Finished deallocating bikes\n");
}

static void race_reset_globals(int server_race, int32_t time_limit, int32_t laps, int time_trial) {
  race_current_tick = 0;
  race_time_limit = time_limit;
  race_laps = laps;
  race_hold_ticks = (int32_t)(hold_seconds / tick_seconds);
  double u = (double)(mt_next() & 0x7fffffffu) / 2147483648.0;
  race_start_tick = (int32_t)((gate_delay_min + gate_delay_spread * u) / tick_seconds);
  if (server_race) race_start_tick = net_race_gate_delay;
  time_trial_mode = time_trial;
}

static const char *race_chosen_track(int use_demo_track, int server_race) {
  if (use_demo_track && demo_playback_open()) return demo_play_track;
  if (server_race) return net_server_track;
  int32_t index = setting_track.current;
  if (!track_folders || index < 0 || index >= track_folder_count) return nullptr;
  return track_folders[index];
}

// 1 when the track stands; a track that changed is loaded anew.
static int race_load_track(const char *name, int server_race) {
  int loaded = race_track_loaded();
  int same = loaded && name && strcmp(track_dir, name) == 0;
  if (same && !(server_race && track_terrain->changed)) {
    if (server_race) track_terrain->change_locked = 1;
    return 1;
  }
  if (loaded) track_unload();
  texture_generation++;
  model_generation++;
  texture_memory_used = 0;
  track_dir = name;
  lines_install_track_hooks();
  if (!name || !track_load()) return 0;
  if (server_race) track_terrain->change_locked = 1;
  return 1;
}

// The codes of this race: a time trial has the player alone in slot 0; nobody at
// all makes slot 0 a robot; only the first "Human" is the player.
static void race_slot_codes(const int32_t *slots, int32_t codes[race_slot_count]) {
  for (int32_t i = 0; i < race_slot_count; i++) codes[i] = slots ? slots[i] : rider_slot_empty;
  if (!slots) {
    time_trial_last_lap = time_trial_best_lap = 0;
    codes[0] = rider_slot_human;
    race_current_tick = time_trial_start_tick;
  }
  int32_t k = 0;
  while (k < race_slot_count && codes[k] == rider_slot_empty) k++;
  if (demo_play_riders > 0)
    watched_slot = k < race_slot_count ? k : 0;
  else if (k == race_slot_count)
    codes[0] = rider_slot_robot;
  else
    watched_slot = k;
  int human_seen = 0;
  for (int32_t i = 0; i < race_slot_count; i++) {
    if (codes[i] != rider_slot_human) continue;
    if (human_seen) {
      codes[i] = rider_slot_empty;
      continue;
    }
    human_seen = 1;
    watched_slot = i;
  }
}

static void race_load_lines(int32_t robot_skill) {
  lines_loaded_skill = robot_skill >= 0 && robot_skill < lines_skill_count ? robot_skill : -1;
  if (lines_loaded_skill >= 0) lines_load(lines_loaded_skill);
  race_show_loading("Analyzing lines...");
  lines_prune();
  lines_analyze();
}

static void race_lines_unpicked(void) {
  if (!lines_db) return;
  for (int32_t row = 0; row < lines_db_rows; row++)
    for (line_slot &slot : lines_db[row]) slot.last_pick_tick = lines_never_picked;
}

static void race_release_resources(void) {
  char message[64];
  snprintf(message, sizeof message, "%d MB texture memory used\n", (int)(texture_memory_used >> 20));
  console_print(message);
  textures_purge();
  models_unload_unused();
}

static void race_set_laps(void) {
  if (race_time_limit == 0) {
    race_final_lap = race_laps;
    race_halfway_lap = (race_laps + 1) / 2;
  } else {
    race_final_lap = race_halfway_lap = race_unset_lap;
  }
  for (float &drop : starting_gate_drop) drop = 1.0f;
}

static void race_watch_first(void) {
  race_results_final = 0;
  race_results_update();
  int watched = watched_slot >= 0 && watched_slot < race_slot_count;
  if ((!watched || !bike_table[watched_slot]) && race_ranking_count > 0) watched_slot = race_ranking[0].slot;
  dJointGroupEmpty(contact_group);
  if (watched_slot < 0 || watched_slot >= race_slot_count || !bike_table[watched_slot]) return;
  bike *b = bike_table[watched_slot];
  if (bike_kind[watched_slot] == 0) bike_apply_setup(b);
  const dReal *p = dBodyGetPosition(bike_main_body(b));
  race_chase_camera_start[0] = (float)p[0];
  race_chase_camera_start[1] = (float)p[1] + chase_camera_lift;
  race_chase_camera_start[2] = (float)p[2];
}

void race_start(const int32_t *slots, int use_demo_track, int record, int32_t time_limit, int32_t laps,
                int32_t robot_skill) {
  int server_race = slots == net_lineup;
  series_record_result();
  race_show_loading("Resetting...");
  robot_roster_shuffle((uint32_t)race_current_tick);
  race_remember_lines();
  demo_record_close();
  race_close_demo_playback();
  race_show_loading("Cleaning up...");
  race_free_bikes();
  race_reset_globals(server_race, time_limit, laps, slots == nullptr);
  // A track that does not load leaves no race: no bikes and no demo.
  if (!race_load_track(race_chosen_track(use_demo_track, server_race), server_race)) {
    race_close_demo_playback();
    return;
  }
  int32_t codes[race_slot_count];
  race_slot_codes(slots, codes);
  race_load_lines(robot_skill);
  race_show_loading("Loading bikes...");
  race_start_create_bikes(codes, server_race);
  if (record) demo_record_open();
  roost_reset();
  race_lines_unpicked();
  race_release_resources();
  race_set_laps();
  if (time_trial_mode) time_trial_reset_attempt();
  demo_record_frame();
  if (demo_play_file) demo_play_tick_frames();
  race_watch_first();
}
