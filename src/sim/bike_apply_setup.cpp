// The player's setup menus pushed into the player's bike: every stability, brake
// and aid setting through its setter in one fixed order, then the gearing, the
// suspension and the rider. Menu values are percentages, degrees and mph; the
// bike takes fractions, radians and ft/s.
#include <cmath>
#include <iterator>

#include "data/config.h"
#include "sim/bike.h"
#include "sim/race.h"

// One setting and its setter: a real setting scaled, or a choice as a number.
struct setup_step {
  setting_real *real;                      // the real setting, or null for a choice
  void (*set_real)(bike *b, float value);  // its setter
  double scale;                            // menu units to bike units
  setting_choice *choice;                  // the choice setting, or null for a real
  void (*set_choice)(bike *b, int32_t value);
  const int32_t *values;                   // the number of each option, null = its index
  int32_t value_count;                     // entries of values
};

static const int32_t stop_wheelies_values[] = {0, 3, 2};  // No, Yes, Front Only

#define SETUP_REAL(setting, setter, scale) {&setting_##setting, setter, scale, nullptr, nullptr, nullptr, 0}
#define SETUP_CHOICE(setting, setter) {nullptr, nullptr, 0, &setting_##setting, setter, nullptr, 0}
#define SETUP_CHOICE_MAPPED(setting, setter, values) \
  {nullptr, nullptr, 0, &setting_##setting, setter, values, (int32_t)std::size(values)}

static const setup_step setup_steps[] = {
    SETUP_REAL(leveling, bike_set_leveling, 1),
    SETUP_REAL(roll_damping, bike_set_roll_damping, 1),
    SETUP_REAL(roll_limit_angle, bike_set_roll_limit_angle, M_PI / 180),
    SETUP_REAL(roll_limit_factor, bike_set_roll_limit_factor, 1),
    SETUP_REAL(steering_damping, bike_set_steering_damping, 1),
    SETUP_REAL(steering_strength, bike_set_steering_strength, 1),
    SETUP_REAL(max_steering_force, bike_set_max_steering_force, 1),
    SETUP_CHOICE(arcade, bike_set_arcade_physics),
    SETUP_CHOICE(front_brake, bike_set_front_antilock),
    SETUP_CHOICE(rear_brake, bike_set_rear_antilock),
    SETUP_CHOICE_MAPPED(stop_wheelies, bike_set_stop_wheelies, stop_wheelies_values),
    SETUP_CHOICE(auto_shift, bike_set_auto_shift),
    SETUP_CHOICE(auto_dab, bike_set_dab_when_stopped),
    SETUP_REAL(direct_steering, bike_set_direct_steering, 1),
    SETUP_REAL(slow_damping_speed, bike_set_slow_damping_speed, 1),
    SETUP_REAL(slow_damping_factor, bike_set_slow_damping_factor, 1),
    SETUP_REAL(land_damping_falloff, bike_set_landing_damping_falloff, 1),
    SETUP_REAL(land_damping_factor, bike_set_landing_damping_factor, 1),
    SETUP_REAL(auto_clutch_rpms, bike_set_auto_clutch_rpm, 1),
    SETUP_REAL(brake_torque, bike_set_front_brake_torque, 1),
    SETUP_REAL(rear_brake_torque, bike_set_rear_brake_torque, 1),
    SETUP_REAL(max_dab_speed, bike_set_max_dab_speed, 1.4666666666666666),
};

// A suspension percentage as the bike's 0..1 setting, damping centred on 0.5.
static float percent(const setting_real &s) { return (float)(s.value * 0.01); }
static float damping(const setting_real &s) { return (float)(s.value * 0.01 + 0.5); }

void bike_apply_setup(bike *b) {
  for (const setup_step &step : setup_steps) {
    if (step.real) {
      step.set_real(b, (float)(step.real->value * step.scale));
      continue;
    }
    int32_t index = step.choice->current;
    step.set_choice(b, step.values && index >= 0 && index < step.value_count ? step.values[index] : index);
  }
  bike_set_sprockets(b, (float)setting_front_sprocket_adjustment.value, (float)setting_rear_sprocket_adjustment.value);
  bike_set_fork(b, damping(setting_fork_compression_adjustment), damping(setting_fork_rebound_adjustment),
                percent(setting_fork_spring_rate_adjustment), percent(setting_fork_preload_adjustment),
                percent(setting_fork_oil_level_adjustment));
  bike_set_shock(b, damping(setting_shock_compression_adjustment), damping(setting_shock_rebound_adjustment),
                 percent(setting_shock_spring_rate_adjustment), percent(setting_shock_preload_adjustment));
  bike_set_rider_springs(b, percent(setting_rider_yspring), percent(setting_rider_zspring));
  bike_set_rider_damping(b, percent(setting_rider_ydamping), percent(setting_rider_zdamping));
  bike_set_rider_mass_distribution(b, (float)setting_rider_mass_distribution.value);
}
