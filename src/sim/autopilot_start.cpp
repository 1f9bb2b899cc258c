// The robot's gate start: throttle blips while the riders line up, the engine
// held open once the gate is held, a personal reaction time after the drop, then
// the clutch let out over a quarter of a second.
#include "data/mt19937.h"
#include "sim/autopilot.h"
#include "sim/physics_world.h"
#include "sim/race_globals.h"

static const float autopilot_start_seconds = 5;  // the start phase ends this long after the drop

// Uniform in [0, 1).
static float autopilot_uniform(void) { return (float)(mt_next() >> 8) * (1.0f / 16777216); }

static float autopilot_open_throttle(const bike *b) { return b->crash_timer > 0 ? 0.0f : 1.0f; }

// Standing at the gate: seated, in second gear, brakes on, clutch out.
static void autopilot_gate_inputs(bike *b, float throttle) {
  b->sit_dab = b->crash_timer > 0 ? 0 : 1;
  b->option_flags &= (uint8_t)~bike_option_auto_shift;
  b->clutch = 0;
  b->front_brake = b->rear_brake = 1;
  b->steer = 0;
  b->gear = b->info.gear_ratios[1] > 0 ? 1 : 0;
  b->throttle = throttle;
}

void autopilot_start_inputs(bike *b, float seconds) {
  float e = 4 * seconds;
  if (e < 0) e = 0;
  if (e < 0.75f) {
    autopilot_gate_inputs(b, 0);
  } else {
    b->option_flags |= bike_option_auto_shift;
  }
  float crashed = b->crash_timer > 0 ? 1.0f : 0.0f;
  b->throttle = 1 - crashed;
  b->sit_dab = crashed ? 0 : (e < 1 ? 1 - e : 0);
  b->clutch = e < 1 ? e : 1;
  b->front_brake = b->rear_brake = 0;
  b->steer = 0;
}

// Bursts of throttle with pauses: R < 0 is a burst until -R, R > 0 a pause until R.
static void autopilot_blip(bike *b, float t, float hold) {
  float r = b->robot_start_tick;
  float throttle = 0;
  if (r < 0) {
    if (t > -r) {
      r = t + 2 + autopilot_uniform() * 0.5f;
      if (r > hold) r = hold;
    } else {
      throttle = autopilot_open_throttle(b);
    }
  } else if (t > r) {
    r = -(t + 0.25f + autopilot_uniform() * 0.5f);
    throttle = autopilot_open_throttle(b);
  }
  b->robot_start_tick = r;
  autopilot_gate_inputs(b, throttle);
}

int autopilot_start_routine(bike *b) {
  float t = (float)race_current_tick * tick_seconds;
  float drop = (float)race_start_tick * tick_seconds, hold = (float)race_hold_ticks * tick_seconds;
  if (!(t < drop + autopilot_start_seconds)) return 0;
  if (b->robot_start_tick == 0) b->robot_start_tick = autopilot_uniform() * 2;
  if (t < hold) {
    autopilot_blip(b, t, hold);
    return 1;
  }
  if (b->robot_start_tick <= hold) b->robot_start_tick = hold + 0.125f + autopilot_uniform() * 0.375f;
  if (b->robot_start_tick < drop) {
    if (t < b->robot_start_tick) {
      autopilot_gate_inputs(b, 0);
      return 1;
    }
    const autopilot_personality_row &p = autopilot_personality[b->personality];
    b->robot_start_tick = drop + p.reaction_min + (p.reaction_max - p.reaction_min) * autopilot_uniform();
  }
  float r = b->robot_start_tick;
  if (t < r) {
    autopilot_gate_inputs(b, autopilot_open_throttle(b));
    return 1;
  }
  if (t < r + 2) {
    autopilot_start_inputs(b, t - r);
    return 1;
  }
  return 0;
}
