// The rider's control inputs as the game shell, robots, demos and the network
// set them. A crashed rider holds no throttle, lean, dab or back-up; clutch,
// brakes and steering still follow the input.
#include "sim/bike.h"
#include "sim/bike_clamp.h"

static float bike_unless_crashed(const bike *b, float x) { return b->crash_timer > 0 ? 0 : x; }

void bike_set_throttle(bike *b, float x) { b->throttle = bike_unless_crashed(b, bike_clamp(x, 0, 1)); }
void bike_set_clutch(bike *b, float x) { b->clutch = bike_clamp(x, 0, 1); }
void bike_set_front_brake(bike *b, float x) { b->front_brake = bike_clamp(x, 0, 1); }
void bike_set_rear_brake(bike *b, float x) { b->rear_brake = bike_clamp(x, 0, 1); }
void bike_set_steer(bike *b, float x) { b->steer = bike_clamp(x, -1, 1); }
void bike_set_sit_dab(bike *b, float x) { b->sit_dab = bike_unless_crashed(b, bike_clamp(x, 0, 1)); }
void bike_set_back_up(bike *b, float x) { b->back_up = bike_unless_crashed(b, bike_clamp(x, 0, 1)); }
void bike_set_lean(bike *b, float x) { b->lean = bike_unless_crashed(b, bike_clamp(x, -1, 1)); }

// Gears the bike lacks (ratio not positive) sit above the ones it has.
static int32_t bike_highest_present(const bike *b, int32_t gear) {
  while (gear > 0 && !(b->info.gear_ratios[gear] > 0)) gear--;
  return gear;
}

static int32_t bike_gear_clamp(int32_t gear) {
  return gear < 0 ? 0 : gear > bike_gear_count - 1 ? bike_gear_count - 1 : gear;
}

// The shift input is level-triggered; only its changes shift.
void bike_shift(bike *b, int32_t direction) {
  if (b->crash_timer > 0 || direction == b->last_shift || direction < -1 || direction > 1) return;
  b->last_shift = direction;
  b->gear = bike_highest_present(b, bike_gear_clamp(b->gear + direction));
}

void bike_gear_set(bike *b, int32_t gear) { b->gear = bike_highest_present(b, bike_gear_clamp(gear)); }
