// What the renderer, HUD, engine sound, menus, demos and race rules read from
// a bike.
#include "data/texture.h"
#include "sim/bike.h"

float bike_throttle(const bike *b) { return b->throttle; }
float bike_clutch(const bike *b) { return b->clutch; }
int32_t bike_gear(const bike *b) { return b->gear; }
const char *bike_name(const bike *b) { return b->info.name; }
const char *bike_number(const bike *b) { return b->number_text; }
float bike_engine_value(const bike *b) { return b->info.engine_sound_value; }
int32_t bike_engine_kind(const bike *b) { return b->info.sample_set; }
dBodyID bike_main_body(const bike *b) { return b->bodies[bike_body_frame]; }
dBodyID bike_rider_body(const bike *b) { return b->bodies[bike_body_rider]; }

// Looks up the tick at which the bike made pass n, counted from 0. When growable_array_get gives
// no entry the result is -1, and bike_check_finished takes a negative tick as not finished, so
// keep failures below zero.
int32_t bike_gate_time(const bike *b, int32_t n) {
  const int32_t *tick = static_cast<const int32_t *>(growable_array_get(&b->gate_ticks, n));
  return tick ? *tick : -1;
}

// The crank speed is held in rad/s because the drivetrain integrates it that way; the torque
// tables and the automatic clutch take the rpm given here.
float bike_engine_rpm(const bike *b) { return static_cast<float>(b->engine_speed * bike_rpm_per_rad_s); }

const char *bike_gear_texture_name(const bike *b) { return texture_name(b->gear_texture); }
const char *bike_helmet_texture_name(const bike *b) { return texture_name(b->helmet_texture); }
const char *bike_graphics_texture_name(const bike *b) { return texture_name(b->graphics_texture); }
const char *bike_wheel_texture_name(const bike *b) { return texture_name(b->wheel_texture); }

// Reduces a masked bit to exactly 0 or 1, so callers see the same value wherever the bit sits in
// option_flags.
static int32_t bike_option(const bike *b, int bit) { return (b->option_flags & bit) ? 1 : 0; }

int32_t bike_steer_term_flag(const bike *b) { return bike_option(b, bike_option_steer_term); }
int32_t bike_front_antilock(const bike *b) { return bike_option(b, bike_option_front_antilock); }
int32_t bike_rear_antilock(const bike *b) { return bike_option(b, bike_option_rear_antilock); }
int32_t bike_auto_shift(const bike *b) { return bike_option(b, bike_option_auto_shift); }
int32_t bike_dab_when_stopped(const bike *b) { return bike_option(b, bike_option_dab_when_stopped); }
int32_t bike_arcade_physics(const bike *b) { return bike_option(b, bike_option_arcade); }
// Unlike its neighbours this returns a two-bit field, bits 1 and 2 of option_flags, as 0 to 3:
// flags of 4 give 2, flags of 6 give 3.
int32_t bike_stop_wheelies(const bike *b) { return (b->option_flags >> 1) & 3; }

float bike_roll_damping(const bike *b) { return b->roll_damping; }
float bike_leveling(const bike *b) { return b->leveling; }
float bike_roll_limit_factor(const bike *b) { return b->roll_limit_factor; }
float bike_roll_limit_angle(const bike *b) { return b->roll_limit_angle; }
float bike_steering_damping(const bike *b) { return b->steering_damping; }
float bike_steering_strength(const bike *b) { return b->steering_strength; }
float bike_max_steering_force(const bike *b) { return b->max_steering_force; }
float bike_direct_steering(const bike *b) { return b->direct_steering; }
float bike_slow_damping_speed(const bike *b) { return b->slow_damping_speed; }
float bike_slow_damping_factor(const bike *b) { return b->slow_damping_factor; }

// The frame's body z axis points backwards.
float bike_speed_mph(const bike *b) {
  dBodyID frame = b->bodies[bike_body_frame];
  const dReal *r = dBodyGetRotation(frame);
  const dReal *v = dBodyGetLinearVel(frame);
  // Elements 2, 6 and 10 are the third column of ODE's row-major 3x4 rotation, which is the body z
  // axis in world space. The negated dot product is therefore forward speed: negative when rolling
  // backwards, and zero for purely sideways motion.
  return static_cast<float>(-(r[2] * v[0] + r[6] * v[1] + r[10] * v[2]) * bike_mph_per_ft_s);
}

// A finished bike gets no marker, even if section_mishap is still set.
int32_t bike_needs_gate_marker(const bike *b) { return b->section_mishap != 0 && !b->finished; }
