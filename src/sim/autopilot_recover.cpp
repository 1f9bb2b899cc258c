// A stuck robot's way back: first it rides back to its target point at a walk,
// and when that takes too long the bike is dragged there and half lifted.
#include <cmath>

#include "sim/autopilot.h"
#include "sim/bike_clamp.h"
#include "sim/bike_physics.h"
#include "sim/lines.h"
#include "sim/physics_world.h"
#include "sim/race_globals.h"

// Lean limit and target speed for riding back at speed v.
static float autopilot_return_lean_limit(bike *b, float v, float lean, float *target_speed) {
  // At this speed a lean beyond the limit also drops the target speed to 0, so on the ground the
  // speed control brakes.
  if (v < 10) {
    b->sit_dab = 1;
    if (std::fabs(lean) > 1.0f / 6) *target_speed = 0;
    return 1.0f / 6;
  }
  // Joins the two fixed limits without a step: 1/6 at 10 ft/s, 1/3 at 15, 1/2 at 20.
  if (v < 20) return ((v - 10) * 0.1f * 2 / 3 + 1.0f / 3) * 0.5f;
  return 0.5f;
}

static void autopilot_ride_back(bike *b, const float target[3], int32_t n) {
  dBodyID frame = b->bodies[bike_body_frame];
  const dReal *pos = dBodyGetPosition(frame);
  float v = (float)std::sqrt(dCalcVectorLengthSquare3(dBodyGetLinearVel(frame)));
  float lean = bike_lean_angle(frame), speed = 15;
  b->sit_dab = 0;
  float limit = autopilot_return_lean_limit(b, v, lean, &speed);
  dVector3 local, w;
  dBodyVectorFromWorld(frame, target[0] - pos[0], target[1] - pos[1], target[2] - pos[2], local);
  const dReal *wv = dBodyGetAngularVel(frame);
  dBodyVectorFromWorld(frame, wv[0], wv[1], wv[2], w);
  float x = (float)local[0], z = (float)local[2], wanted;
  // Local -z is ahead and a negative lean is to the right, so x = 4, z = -10 asks for -0.2, cut to
  // -1/6 at low speed. A target further aside than ahead gets the full limit.
  if (std::fabs(x) <= -z) {
    wanted = z != 0 ? bike_clamp(0.5f * x / z, -limit, limit) : 0;
  } else {
    wanted = x >= 0 ? -limit : limit;
  }
  int32_t jump = autopilot_find_jump(b, n);
  // Each target point reached lowers the state by one and normal driving resumes at 0, so a target
  // over about 14 degrees off, or a jump within eight points, restarts the count.
  if (-z < 4 * std::fabs(x) || (jump >= n && jump <= n + 8)) b->robot_state = 3;
  // The lean error sets a wanted roll rate of at most 4 rad/s, and the steering acts on the
  // difference from the actual rate.
  b->steer = bike_clamp(2 * ((float)w[2] - bike_clamp(4 * (wanted - lean), -4, 4)), -1, 1);
  autopilot_speed_control(b, v, speed);
}

// Pulled toward the target at walking pace with half the weight taken off.
static void autopilot_drag_back(bike *b, const float target[3]) {
  dBodyID front = b->front_wheel.body;
  const dReal *p = dBodyGetPosition(front);
  float dx = target[0] - (float)p[0], dz = target[2] - (float)p[2], d = std::sqrt(dx * dx + dz * dz);
  float velocity[3] = {0, 0, 0};
  if (d > 0) {
    velocity[0] = 5 * dx / d;
    velocity[2] = 5 * dz / d;
  }
  body_match_velocity(front, 2000, velocity);
  // ODE clears forces after each step, so this lift has to be added again every tick.
  dBodyAddForce(b->bodies[bike_body_frame], 0, 16 * b->total_mass, 0);
  dJointID head = b->joints[bike_joint_steering_head];
  // Turns the bars back toward straight, with the hinge rate as damping.
  b->steer = bike_clamp(-(float)(dJointGetHingeAngle(head) + dJointGetHingeAngleRate(head)) * 0.25f, -1, 1);
  b->sit_dab = b->crash_timer > 0 ? 0 : 1;
  b->throttle = b->clutch = b->front_brake = b->rear_brake = 0;
}

void autopilot_recover(bike *b) {
  int32_t count = b->robot_line.count;
  if (count <= 0) return;
  // After 40 s without an advance, the tick picks another point on the line and the clock
  // restarts, giving riding a new turn before dragging.
  if ((float)(race_current_tick - b->robot_advance_tick) * tick_seconds > 40) {
    b->robot_state = 3;
    b->robot_point = race_current_tick % count;
    b->robot_advance_tick = race_current_tick;
  }
  const line_point *points = static_cast<const line_point *>(b->robot_line.data);
  const float *target = points[b->robot_point < count ? b->robot_point : count - 1].position;
  int32_t n = (int32_t)autopilot_line_progress(b);
  if ((float)(race_current_tick - b->robot_advance_tick) * tick_seconds <= 19) {
    autopilot_ride_back(b, target, n);
  } else {
    autopilot_drag_back(b, target);
  }
}
