// The per-tick update of one bike, run right after the world step: it reads the new
// body states and the inputs and makes the forces, motors and soft contacts of the
// next step.
#include "sim/bike_physics.h"
#include "sim/race_globals.h"

// The inputs the slow-speed aids may change for one tick.
struct bike_held_inputs {
  float sit_dab, front_brake, rear_brake;
};

static void bike_steering_model(bike *b) {
  if (b->option_flags & bike_option_arcade)
    bike_steer_arcade(b);
  else if (b->crash_timer < 1)
    bike_steer_standard(b);
}

static void bike_rider_velocity_record(bike *b) {
  const dReal *v = dBodyGetLinearVel(b->bodies[bike_body_rider]);
  float *slot = b->rider_velocity_ring[race_current_tick % 4];
  for (int c = 0; c < 3; c++) slot[c] = (float)v[c];
}

void bike_step(bike *b, int32_t simulate) {
  if (!simulate) return;
  bike_check_ejection(b);
  bike_crash_step(b);
  bike_held_inputs held = {b->sit_dab, b->front_brake, b->rear_brake};
  bike_slow_speed_aids(b);
  bike_rider_seat_springs(b);
  bike_rider_seat_soften(b);
  bike_fork_step(b);
  bike_shock_step(b);
  bike_steering_model(b);
  bike_drivetrain_step(b);
  bike_steering_damping_apply(b);
  bike_cancel_joint_forces(b);
  bike_dab_assist(b);
  b->sit_dab = held.sit_dab;
  b->front_brake = held.front_brake;
  b->rear_brake = held.rear_brake;
  rider_limbs_step(b);
  bike_rider_velocity_record(b);
}
