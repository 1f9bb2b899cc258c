// The springs of one bike: the rider held on his seat by soft contacts, the seat
// joint's give, and the fork and shock driven as joint motors whose maximum force is
// the spring-and-damper force (target velocity +-1000, so the limit always acts).
#include <cmath>

#include "sim/bike_clamp.h"
#include "sim/bike_physics.h"
#include "sim/bike_vec.h"

// The spring with its stiffness and damping; 0 stiffness and damping means no spring.
struct seat_spring {
  float kp, kd;
};

// Fore-aft: soft around the lean-shifted rest, hard once the rider is 0.75 ft off it.
static seat_spring bike_seat_fore_aft(const bike *b, float a, float e) {
  if (a < -0.75f || a > 0.75f) return {2500, 2500};
  return {100 * std::fabs(e) + 600 * b->rider_forward_spring, 0};
}

static seat_spring bike_seat_vertical(const bike *b, float above) {
  if (above > 0.5f || above < -0.75f) return {2500, 2500};
  return {400 * b->rider_vertical_spring, 100 * b->rider_vertical_damping};
}

// A push along the axis (flipped to the side of the error) by the error's size.
static void bike_seat_push(const bike *b, const dReal at[3], const dReal axis[3], float error, seat_spring k) {
  dReal sign = error >= 0 ? 1 : -1, normal[3];
  bv_set(normal, axis[0] * sign, axis[1] * sign, axis[2] * sign);
  bike_soft_contact(b->bodies[bike_body_rider], b->bodies[bike_body_frame], at, normal, std::fabs(error), k.kp, k.kd);
}

void bike_rider_seat_springs(bike *b) {
  dBodyID frame = b->bodies[bike_body_frame];
  const float *rider_rest = b->info.rider_position, *frame_rest = b->info.frame_position;
  dReal up[3], back[3], delta[3];
  dVector3 seat;
  bv_body_axis(up, frame, 1);
  bv_body_axis(back, frame, 2);
  dBodyGetRelPointPos(frame, rider_rest[0] - frame_rest[0], rider_rest[1] - frame_rest[1],
                      rider_rest[2] - frame_rest[2], seat);
  const dReal *rider = dBodyGetPosition(b->bodies[bike_body_rider]);
  bv_sub(delta, seat, rider);
  float behind = (float)bv_dot(delta, back), above = (float)bv_dot(delta, up);

  float rest = bike_clamp((0.5f + 0.5f * b->sit_dab) * above - b->lean, -0.75f, 0.75f);
  float e = behind - rest;
  seat_spring fore_aft = bike_seat_fore_aft(b, behind, e);
  if (fore_aft.kp > 0) bike_seat_push(b, rider, back, e, fore_aft);

  float y = above + 0.125f - 0.5f * b->sit_dab;
  seat_spring vertical = bike_seat_vertical(b, above);
  if (vertical.kp + vertical.kd > 0) bike_seat_push(b, rider, up, y, vertical);
}

void bike_rider_seat_soften(bike *b) {
  dJointID seat = b->joints[bike_joint_rider_seat];
  dJointSetHinge2Param(seat, dParamSuspensionERP, 0);
  dJointSetHinge2Param(seat, dParamSuspensionCFM, 1 / (30 * b->rider_forward_damping + 5));
}

// Spring, damper and the air spring of the gap above the oil; no force at full
// extension, full force after 1/32 of the travel.
float bike_fork_force(const bike *b, float x, float v) {
  float travel = b->info.fork_travel, gap = travel + b->fork_oil;
  float c = bike_clamp(-x, 0, travel);
  float damping = v >= 0 ? b->fork_rebound : b->fork_compression;
  float ramp = bike_clamp(-x * 32 / travel, 0, 1);
  return ramp * (b->fork_spring * (b->fork_preload - x) - damping * v + 82.4616928f * (gap / (gap - c) - 1));
}

// The linkage turns swingarm travel into shock travel with a ratio linear in the travel.
float bike_shock_moment(const bike *b, float theta, float w) {
  float travel = b->info.swingarm_travel, r0 = b->info.linkage_ratio_top, r1 = b->info.linkage_ratio_bottom;
  float q = -theta / travel;
  float k = r0 + (r1 - r0) * q / travel;
  float s = r0 * q + (r1 - r0) * q * q / (2 * travel);
  float a = -w * (w >= 0 ? b->shock_rebound : b->shock_compression);
  float ramp = bike_clamp(-theta * 32 / travel, 0, 1);
  return ramp * (k * (s + b->shock_preload) * b->shock_spring + k * k * a);
}

void bike_fork_step(bike *b) {
  dJointID slider = b->joints[bike_joint_fork_slider];
  float f = bike_fork_force(b, (float)dJointGetSliderPosition(slider), (float)dJointGetSliderPositionRate(slider));
  dJointSetSliderParam(slider, dParamVel, f >= 0 ? 1000 : -1000);
  dJointSetSliderParam(slider, dParamFMax, std::fabs(f));
}

void bike_shock_step(bike *b) {
  dJointID pivot = b->joints[bike_joint_swingarm_pivot];
  float m = bike_shock_moment(b, (float)dJointGetHingeAngle(pivot), (float)dJointGetHingeAngleRate(pivot));
  dJointSetHingeParam(pivot, dParamVel, m >= 0 ? 1000 : -1000);
  dJointSetHingeParam(pivot, dParamFMax, std::fabs(m));
}
