// The track side moves with the race clock: the starter walks off after the gate
// drop and changes his flag, the lap board counts the leader's laps, and each flagger
// waves at the next gate of a rider who had a mishap since his last one.
#include <cmath>

#include "data/terrain.h"
#include "data/texture.h"
#include "data/track.h"
#include "data/track_objects.h"
#include "render/scene.h"
#include "sim/bike.h"
#include "sim/physics_world.h"
#include "sim/race_globals.h"

static billboard *board_at(int32_t index) {
  return (billboard *)growable_array_get(&billboards, index);
}

// An animated texture starts again from the frame it is chosen in.
static void board_texture_change(billboard *b, uint32_t texture) {
  if (texture == b->texture) return;
  texture_anim_stop(b->texture);
  texture_anim_start(texture, race_current_tick);
  b->texture = texture;
}

static void starter_animate(float t, float hold) {
  billboard *b = board_at(flagger_starter.billboard);
  if (!b) return;
  float walk = flagger_starter.walk_time;
  float f = walk > 0 ? (t - (hold + 1)) / walk : (t >= hold + 1 ? 1.0f : 0.0f);
  f = f < 0 ? 0 : f > 1 ? 1 : f;
  const float *a = flagger_starter.start, *e = flagger_starter.end;
  b->x = a[0] + f * (e[0] - a[0]);
  b->z = a[2] + f * (e[2] - a[2]);
  b->y = terrain_height_at(track_terrain, b->x, b->z) + a[1] + f * (e[1] - a[1]);
  int stage = t < hold + 0.1f ? 0 : t < hold + 0.4f ? 1 : t < hold + 1 ? 2 : t < hold + 1 + walk ? 3 : 4;
  board_texture_change(b, flagger_starter.textures[stage]);
}

static void lap_board_animate(void) {
  billboard *b = board_at(flagger_board.billboard);
  if (!b) return;
  int32_t passes = race_ranking_count > 0 ? race_ranking[0].gates : 0;
  int32_t laps = passes + 1 < first_lap_gates ? 0 : (passes + 1 - first_lap_gates) / lap_gates + 1;
  int stage = laps >= race_final_lap ? 3 : laps == race_final_lap - 1 ? 2 : laps == race_halfway_lap ? 1 : 0;
  board_texture_change(b, flagger_board.textures[stage]);
}

// The checkpoint each marked rider rides to next carries the frame's flag.
static void gate_flags_set(void) {
  for (int32_t i = 0; i < checkpoint_count; i++) checkpoints[i].highlight = 0;
  for (int32_t i = 0; i < race_ranking_count; i++) {
    int32_t slot = race_ranking[i].slot;
    if (slot < 0 || slot >= scene_slot_count || !bike_table[slot] || !bike_needs_gate_marker(bike_table[slot]))
      continue;
    int32_t g = race_ranking[i].gates;
    if (g < 0) continue;
    if (g >= first_lap_gates) g = first_lap_gates + (g - first_lap_gates) % lap_gates;
    int32_t c = lap_sequence[g];
    if (c >= lap_entry_no_section) c -= lap_entry_no_section;
    if (c >= 0 && c < checkpoint_count) checkpoints[c].highlight = 1;
  }
}

static void flaggers_show(void) {
  for (int32_t i = 0; i < flaggers.count; i++) {
    const flagger *f = (const flagger *)flaggers.data + i;
    billboard *b = board_at(f->billboard);
    if (!b) continue;
    int flagged = 0;
    for (int32_t c : f->checkpoints)
      if (c >= 0 && c < checkpoint_count && checkpoints[c].highlight) flagged = 1;
    b->texture = flagged ? f->texture_b : f->texture_a;
  }
}

void scene_animate_track_side(void) {
  // Both lap lists are filled whenever a track has timing at all.
  if (first_lap_gates + lap_gates == 0 || lap_gates <= 0) return;
  float t = race_current_tick * tick_seconds;
  float hold = std::floor(race_hold_ticks * tick_seconds);
  starter_animate(t, hold);
  lap_board_animate();
  gate_flags_set();
  flaggers_show();
}
