// The race tick: one fixed step of 1/128 s for the whole race. Network riders are
// placed from what the server sent, the program's own collision code turns touches
// into contact joints, roost is thrown, the world steps once, every bike runs its
// controller and rules, and the tick ends with the gate, the demo and the time trial.
#include <cmath>

#include "data/util.h"
#include "sim/autopilot.h"
#include "sim/bike_assembly.h"
#include "sim/bike_physics.h"
#include "sim/collide_bikes.h"
#include "sim/demo.h"
#include "sim/lines.h"
#include "sim/net_race_state.h"
#include "sim/physics_world.h"
#include "sim/race.h"
#include "sim/race_globals.h"
#include "sim/race_results.h"
#include "sim/rider_frame.h"
#include "sim/roost.h"

enum {
  net_history_lag = 127,     // ticks a watching client shows remote riders in the past
  net_extrapolate_max = 64,  // ticks a racing client carries a rider past its last state
};

static float race_bike_speed(const bike *b) {
  const dReal *v = dBodyGetLinearVel(bike_main_body(b));
  float x = (float)v[0], y = (float)v[1], z = (float)v[2];
  return sqrtf(x * x + y * y + z * z);
}

int race_cmp_speed(const void *a, const void *b) {
  float speed_a = race_bike_speed(*(bike *const *)a);
  float speed_b = race_bike_speed(*(bike *const *)b);
  if (speed_b > speed_a) return 1;
  if (speed_a > speed_b) return -1;
  return 0;
}

static int race_online(void) { return net_socket != -1; }

// Ticks since the newest state the server sent for the slot.
static int32_t race_state_age(int32_t slot) { return race_current_tick - (int32_t)net_slot_tick[slot]; }

static void race_place_network_riders(void) {
  for (int32_t slot = 0; slot < race_slot_count; slot++) {
    bike *b = bike_table[slot];
    if (!b || bike_kind[slot] != 1) continue;
    if (net_race_slot == net_no_slot) {
      uint8_t frame[rider_frame_size_v5];
      rider_frame_at(slot, frame, race_current_tick - net_history_lag);
      rider_frame_apply(b, frame, 5, 1);
      continue;
    }
    int32_t n = race_state_age(slot);
    if (n > 0) bike_drop_to_ground(b, n < net_extrapolate_max ? n : net_extrapolate_max);
  }
}

// Only simulated bikes meet the world and each other, the fastest first.
static void race_collide_offline(void) {
  bike *list[race_slot_count];
  int32_t n = 0;
  for (int32_t slot = 0; slot < race_slot_count; slot++) {
    bike *b = bike_table[slot];
    if (!b || bike_kind[slot] == 1) continue;
    bike_collide_world(b);
    list[n++] = b;
  }
  heap_sort(list, (size_t)n, sizeof list[0], race_cmp_speed);
  bike_collide_field(list, n);
}

// Online only the own bike is collided, and only with riders heard from within a second.
static void race_collide_online(void) {
  bike *list[race_slot_count];
  int32_t n = 0;
  for (int32_t slot = 0; slot < race_slot_count; slot++)
    if (bike_table[slot] && bike_kind[slot] == 1 && (float)race_state_age(slot) * tick_seconds < 1.0f)
      list[n++] = bike_table[slot];
  bike *own = net_client_slot != net_no_slot ? bike_table[net_client_slot] : nullptr;
  if (!own) return;
  bike_collide_world(own);
  if (net_race_slot == net_no_slot) return;
  heap_sort(list, (size_t)n, sizeof list[0], race_cmp_speed);
  for (int32_t i = 0; i < n; i++) bike_collide_remote_bike(own, list[i]);
}

// The first bike to take particles from the pool moves on by one slot every tick.
static void race_throw_roost(void) {
  int32_t occupied[race_slot_count];
  uint32_t n = 0;
  for (int32_t slot = 0; slot < race_slot_count; slot++)
    if (bike_table[slot]) occupied[n++] = slot;
  for (uint32_t i = 0; i < n; i++) {
    int32_t slot = occupied[((uint32_t)race_current_tick + i) % n];
    roost_emit_bike(bike_table[slot], bike_kind[slot] != 1);
  }
}

static void race_step_bikes(void) {
  int online = race_online();
  for (int32_t slot = 0; slot < race_slot_count; slot++) {
    bike *b = bike_table[slot];
    if (!b) continue;
    int32_t kind = bike_kind[slot];
    if (kind == 2) autopilot_step(b);
    if (online && kind == 1) bike_disable(b);
    bike_step(b, kind != 1);
    if (!online || kind == 0) lines_learn_step(b);
  }
}

void race_tick(void) {
  int32_t player_laps = 0, ghost_laps = 0;
  if (time_trial_mode) {
    if (bike_table[0]) player_laps = bike_laps_completed(bike_table[0]);
    if (bike_table[1]) ghost_laps = bike_laps_completed(bike_table[1]);
  }
  if (race_online()) {
    race_place_network_riders();
    race_collide_online();
  } else {
    race_collide_offline();
  }
  race_throw_roost();
  dWorldStep(ode_world, tick_seconds);
  dJointGroupEmpty(contact_group);
  race_step_bikes();
  roost_update();
  race_gates_drop();
  race_current_tick++;
  demo_record_frame();
  if (demo_play_file) demo_play_tick_frames();
  if (time_trial_mode) race_time_trial_turnover(player_laps, ghost_laps);
}
