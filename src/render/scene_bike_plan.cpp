// Which bikes are drawn opaque and which fade: online, a remote rider whose state is
// a second old is left out; offline, played-back riders and ghosts fade out as they
// come near the local human so that they never hide him.
#include <cmath>

#include "data/config.h"
#include "render/bike_draw.h"
#include "render/scene.h"
#include "sim/bike.h"
#include "sim/net_race_state.h"
#include "sim/physics_world.h"
#include "sim/race_globals.h"

float scene_ghost_fade(float d, float g) {
  // A fade distance of 0 leaves no span to fade over: every rider stays opaque.
  if (!(g > 0)) return 1;
  float f = (d - g / 2) / (g - g / 2);
  return f < 0 ? 0 : f > 1 ? 1 : f;
}

static int32_t local_human_slot(void) {
  for (int32_t slot = 0; slot < scene_slot_count; slot++)
    if (bike_table[slot] && bike_kind[slot] == 0) return slot;
  return -1;
}

static float body_distance(dBodyID a, dBodyID b) {
  const dReal *p = dBodyGetPosition(a), *q = dBodyGetPosition(b);
  double dx = p[0] - q[0], dy = p[1] - q[1], dz = p[2] - q[2];
  return (float)std::sqrt(dx * dx + dy * dy + dz * dz);
}

void scene_bike_plan_make(int32_t viewer, scene_bike_plan *plan) {
  int32_t human = local_human_slot();
  int32_t own_mode = setting_hide_rider.current == 1 ? 1 : 2;
  for (int32_t slot = 0; slot < scene_slot_count; slot++) {
    plan->fade[slot] = 1;
    plan->mode[slot] = slot == viewer ? own_mode : 0;
    bike *b = bike_table[slot];
    if (!b || bike_kind[slot] != 1) continue;
    if (net_socket != -1) {
      int fresh = slot == net_client_slot ||
                  (float)(race_current_tick - (int32_t)net_slot_tick[slot]) * tick_seconds < 1.0f;
      plan->fade[slot] = fresh ? 1 : 0;
    } else if (human >= 0) {
      float d = body_distance(bike_main_body(bike_table[human]), bike_main_body(b));
      plan->fade[slot] = scene_ghost_fade(d, (float)setting_ghost_fade_distance.value);
    }
  }
}

void scene_bikes_draw_opaque(const scene_bike_plan *plan, const float eye[3]) {
  for (int32_t slot = 0; slot < scene_slot_count; slot++)
    if (bike_table[slot] && plan->fade[slot] >= 1) bike_draw(bike_table[slot], plan->mode[slot], eye);
}

// After the billboards, so a faded rider never hides what stands behind him.
void scene_bikes_draw_translucent(const scene_bike_plan *plan, const float eye[3]) {
  for (int32_t slot = 0; slot < scene_slot_count; slot++) {
    if (!bike_table[slot] || plan->fade[slot] >= 1) continue;
    bike_draw_alpha = plan->fade[slot];
    bike_draw(bike_table[slot], plan->mode[slot], eye);
    bike_draw_alpha = 1;
  }
}
