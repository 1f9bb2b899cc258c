// The stability, brake, assist and option settings of a bike, as the menus and
// the race start push the player's setup into it.
#include "sim/bike.h"
#include "sim/bike_clamp.h"

// Each setter overwrites one field of the bike or some bits of its shared option_flags byte, and
// acts on nothing else. Numbers pass through bike_clamp with fixed bounds, while switches are
// reduced to their low bits and merged into the byte, so they can be called in any order.
void bike_set_roll_damping(bike *b, float x) { b->roll_damping = bike_clamp(x, 0, 200); }
void bike_set_leveling(bike *b, float x) { b->leveling = bike_clamp(x, 0, 200); }
void bike_set_roll_limit_factor(bike *b, float x) { b->roll_limit_factor = bike_clamp(x, 0, 64); }
void bike_set_roll_limit_angle(bike *b, float radians) { b->roll_limit_angle = bike_clamp(radians, 0, 3.1415927f); }
void bike_set_steering_damping(bike *b, float x) { b->steering_damping = bike_clamp(x, 0, 100); }
void bike_set_steering_strength(bike *b, float x) { b->steering_strength = bike_clamp(x, 0, 200); }
void bike_set_max_steering_force(bike *b, float x) { b->max_steering_force = bike_clamp(x, 0, 1000); }
void bike_set_direct_steering(bike *b, float x) { b->direct_steering = bike_clamp(x, 0, 1); }
void bike_set_slow_damping_speed(bike *b, float x) { b->slow_damping_speed = bike_clamp(x, 0, 100); }
// The lower bound is 1 rather than 0, so the lowest setting is the neutral factor
// bike_setup_defaults starts with.
void bike_set_slow_damping_factor(bike *b, float x) { b->slow_damping_factor = bike_clamp(x, 1, 10); }
void bike_set_landing_damping_falloff(bike *b, float x) { b->landing_damping_falloff = bike_clamp(x, 0, 1); }
void bike_set_landing_damping_factor(bike *b, float x) { b->landing_damping_factor = bike_clamp(x, 1, 3); }
void bike_set_auto_clutch_rpm(bike *b, float x) { b->auto_clutch_rpm = bike_clamp(x, 0, 5000); }
void bike_set_front_brake_torque(bike *b, float x) { b->front_brake_torque = bike_clamp(x, 0, 500); }
void bike_set_rear_brake_torque(bike *b, float x) { b->rear_brake_torque = bike_clamp(x, 0, 500); }

// Dabbing must start above the speed at which the foot-down assist takes over.
void bike_set_max_dab_speed(bike *b, float ft_s) {
  // The window moves with dab_speed_high: the default request of 30 is kept unchanged only while
  // that constant lies between 15 and 29.
  b->max_dab_speed = bike_clamp(ft_s, dab_speed_high + 1, dab_speed_high + 15);
}

// Clears the given bits, then sets them all again if value is nonzero; the other options keep
// their state. With flags 0x09, bits 0x08 and value 0, the result is 0x01.
static void bike_option_set(bike *b, uint8_t bits, int32_t value) {
  b->option_flags = static_cast<uint8_t>((b->option_flags & ~bits) | (value ? bits : 0));
}

// Only the lowest bit of value counts here and in the five switches below: 3 turns the option on,
// 2 turns it off.
void bike_set_steer_term_flag(bike *b, int32_t value) { bike_option_set(b, bike_option_steer_term, value & 1); }
void bike_set_front_antilock(bike *b, int32_t value) { bike_option_set(b, bike_option_front_antilock, value & 1); }
void bike_set_rear_antilock(bike *b, int32_t value) { bike_option_set(b, bike_option_rear_antilock, value & 1); }
void bike_set_auto_shift(bike *b, int32_t value) { bike_option_set(b, bike_option_auto_shift, value & 1); }
void bike_set_dab_when_stopped(bike *b, int32_t value) { bike_option_set(b, bike_option_dab_when_stopped, value & 1); }
void bike_set_arcade_physics(bike *b, int32_t value) { bike_option_set(b, bike_option_arcade, value & 1); }

// "Stop Wheelies": "No" 0, "Front Only" 2, "Yes" 3.
void bike_set_stop_wheelies(bike *b, int32_t value) {
  // The setting is a two-bit number in bits 1 and 2, so bike_option_set, which sets all its bits
  // or none, can't store it. Value 2 becomes 0x04 and 3 becomes 0x06; higher bits are dropped, so
  // 4 acts as 0.
  b->option_flags = static_cast<uint8_t>((b->option_flags & ~0x06) | ((value & 3) << 1));
}
