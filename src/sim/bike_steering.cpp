// The steering primitives: torque about the steering axis, the front wheel's slip
// angle and the steering servo that the arcade model and the robots steer with.
#include <cmath>

#include "sim/bike_clamp.h"
#include "sim/bike_physics.h"
#include "sim/bike_vec.h"

// The steering axis in the frame's own coordinates, from fork lower to fork upper.
static void bike_steer_axis(const bike *b, dReal out[3]) {
  const float *upper = b->info.fork_upper_position, *lower = b->info.fork_lower_position;
  bv_set(out, upper[0] - lower[0], upper[1] - lower[1], upper[2] - lower[2]);
  dReal length = bv_length(out);
  bv_set(out, out[0] / length, out[1] / length, out[2] / length);
}

void bike_steer_torque(bike *b, float torque) {
  dReal s[3];
  dVector3 axis;
  bike_steer_axis(b, s);
  dBodyVectorToWorld(b->bodies[bike_body_frame], s[0], s[1], s[2], axis);
  dBodyAddTorque(b->bodies[bike_body_front_wheel], axis[0] * torque, axis[1] * torque, axis[2] * torque);
  dBodyAddTorque(b->bodies[bike_body_frame], -axis[0] * torque, -axis[1] * torque, -axis[2] * torque);
}

float bike_front_slip_angle(const bike *b) {
  dReal s[3], f[3];
  const dReal x_axis[3] = {1, 0, 0};
  bike_steer_axis(b, s);
  bv_cross(f, x_axis, s);
  const dReal *world = dBodyGetLinearVel(b->bodies[bike_body_front_wheel]);
  dVector3 v;
  dBodyVectorFromWorld(b->bodies[bike_body_fork_upper], world[0], world[1], world[2], v);
  dReal lateral = v[0], along = bv_dot(v, f);
  if (lateral * lateral + along * along > 1) return (float)-std::atan2(lateral, -along);
  return 0;
}

// x moved toward 0 by step; values within step of 0 become 0.
static float bike_toward_zero(float x, float step) {
  if (x > step) return x - step;
  if (x < -step) return x + step;
  return 0;
}

float bike_steer_servo(const bike *b, float target) {
  dJointID head = b->joints[bike_joint_steering_head];
  float angle = (float)dJointGetHingeAngle(head), rate = (float)dJointGetHingeAngleRate(head);
  float e = bike_toward_zero(bike_clamp(target - angle, -0.25f, 0.25f), 1.0f / 32);
  float u = bike_toward_zero(8 * e - rate, 1.0f / 2400);
  return bike_clamp(u / 2, -2.0f / 3, 2.0f / 3);
}

float bike_reachable_lean(float speed, float roll_limit_angle, float max_dab_speed, int32_t power) {
  const float two_pi = 6.28318530717959f;
  float s2 = speed * speed, high2 = dab_speed_high * dab_speed_high, max2 = max_dab_speed * max_dab_speed;
  if (speed <= dab_speed_high) {
    float q = bike_clamp(s2 / max2, 0, 1);
    return roll_limit_angle * (1 - std::pow(1 - q, (float)power));
  }
  if (speed < max_dab_speed)
    return roll_limit_angle + (two_pi - roll_limit_angle) * bike_clamp((s2 - high2) / (max2 - high2), 0, 1);
  return two_pi;
}
