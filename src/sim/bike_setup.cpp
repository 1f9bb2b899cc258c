// Suspension, gearing and rider-seat setup of a bike: the defaults a new bike
// starts with and the setters the setup menus drive.
#include "sim/bike.h"
#include "sim/bike_clamp.h"

// Turns menu positions into the bike's working values, using the ranges and base figures in its
// own info. A position from 0 to 1 is blended linearly between the two ends of a range, so 0.5 of
// 100 to 200 gives 150, while damping is a base figure times a multiplier. The setters start from
// info and not from the current field, so repeated calls don't accumulate. Rider mass distribution
// alone goes to the physics bodies, which must already exist.
static float bike_range_at(const float range[2], float x) {
  return range[0] + bike_clamp(x, 0, 1) * (range[1] - range[0]);
}

void bike_setup_defaults(bike *b) {
  const bike_info &info = b->info;
  // Rear teeth over countershaft teeth: 48 and 12 give 4 countershaft turns for one of the wheel.
  b->final_drive = info.rear_sprocket_teeth / info.countershaft_teeth;
  b->fork_compression = info.fork_compression_base;
  b->fork_rebound = info.fork_rebound_base;
  b->fork_spring = bike_range_at(info.fork_spring, 0.5f);
  b->fork_preload = bike_range_at(info.fork_preload, 0.5f);
  // Oil starts at the low end of its range, unlike the springs and preloads, which start midway;
  // this equals passing oil 0 to bike_set_fork.
  b->fork_oil = info.fork_oil[0];
  b->shock_compression = info.shock_compression_base;
  b->shock_rebound = info.shock_rebound_base;
  b->shock_spring = bike_range_at(info.shock_spring, 0.5f);
  b->shock_preload = bike_range_at(info.shock_preload, 0.5f);
  b->rider_vertical_spring = 0.5f;
  b->rider_vertical_damping = 0.5f;
  b->rider_forward_spring = 0.5f;
  b->rider_forward_damping = 0.5f;
  // From here to the brake torques the values are written without clamping, so a changed default
  // must be kept within its setter's bounds by hand.
  b->roll_damping = 60;
  b->leveling = 20;
  b->roll_limit_factor = 10;
  b->roll_limit_angle = 3.1415927f / 4;
  b->steering_damping = 45;
  b->steering_strength = 75;
  b->max_steering_force = 400;
  b->direct_steering = 1;
  b->slow_damping_speed = 0;
  b->slow_damping_factor = 1;
  b->landing_damping_falloff = 0.25f;
  b->landing_damping_factor = 2;
  b->auto_clutch_rpm = 5000;
  b->front_brake_torque = 250;
  b->rear_brake_torque = 250;
  // Goes through the setter because the permitted range depends on dab_speed_high.
  bike_set_max_dab_speed(b, 30);
  // Replaces the whole byte, so option switches set before this call are lost.
  b->option_flags = bike_option_defaults;
}

// A sprocket never has fewer than three teeth, whatever the adjustment.
void bike_set_sprockets(bike *b, float countershaft_adjust, float rear_adjust) {
  // A NaN adjustment counts as none; left in, it would fail the comparison below and select three
  // teeth.
  float rear = b->info.rear_sprocket_teeth + (std::isnan(rear_adjust) ? 0 : rear_adjust);
  float front = b->info.countershaft_teeth + (std::isnan(countershaft_adjust) ? 0 : countershaft_adjust);
  // With 48 and 13 teeth, adjustments of +2 rear and -1 front give 50 / 12, about 4.17. The floor
  // on the front also keeps the divisor above zero.
  b->final_drive = (rear > 3 ? rear : 3) / (front > 3 ? front : 3);
}

void bike_set_fork(bike *b, float compression, float rebound, float spring, float preload, float oil) {
  const bike_info &info = b->info;
  // A multiplier of 1 restores the default, 0 removes the damping and 2 doubles it.
  b->fork_compression = info.fork_compression_base * bike_clamp(compression, 0, 2);
  b->fork_rebound = info.fork_rebound_base * bike_clamp(rebound, 0, 2);
  b->fork_spring = bike_range_at(info.fork_spring, spring);
  b->fork_preload = bike_range_at(info.fork_preload, preload);
  b->fork_oil = bike_range_at(info.fork_oil, oil);
}

void bike_set_shock(bike *b, float compression, float rebound, float spring, float preload) {
  const bike_info &info = b->info;
  b->shock_compression = info.shock_compression_base * bike_clamp(compression, 0, 2);
  b->shock_rebound = info.shock_rebound_base * bike_clamp(rebound, 0, 2);
  b->shock_spring = bike_range_at(info.shock_spring, spring);
  b->shock_preload = bike_range_at(info.shock_preload, preload);
}

void bike_set_rider_springs(bike *b, float vertical, float forward) {
  b->rider_vertical_spring = bike_clamp(vertical, 0, 1);
  b->rider_forward_spring = bike_clamp(forward, 0, 1);
}

void bike_set_rider_damping(bike *b, float vertical, float forward) {
  b->rider_vertical_damping = bike_clamp(vertical, 0, 1);
  b->rider_forward_damping = bike_clamp(forward, 0, 1);
}

// The rider body keeps at least a hundredth of the rider: a massless body
// would be refused by the physics library.
void bike_set_rider_mass_distribution(bike *b, float share) {
  const bike_info &info = b->info;
  dReal x = bike_clamp(share, 0.01f, 1);
  dMass mass;
  // What the rider body gives up is added to the frame, so the total stays the same: at a share of
  // 0.25, a rider mass of 8 puts 2 on the rider and 6 on the frame. The box must match the one in
  // frame_mass_set, or the frame's inertia would change with this setting.
  dMassSetBoxTotal(&mass, (1 - x) * info.rider_mass + info.frame_mass, info.frame_box[0], info.frame_box[1],
                   info.frame_box[2]);
  dBodySetMass(b->bodies[bike_body_frame], &mass);
  dMassSetSphereTotal(&mass, x * info.rider_mass, 1);
  dBodySetMass(b->bodies[bike_body_rider], &mass);
}
