// How the steering input and the stabiliser choose the steering torque: the
// standard model, which steers the bike into a lean, the arcade model, which turns
// the frame to a lean angle directly, and the damping of the front wheel's wobble.
#include <cmath>

#include "sim/bike_clamp.h"
#include "sim/bike_physics.h"
#include "sim/bike_vec.h"
#include "sim/physics_world.h"

static const float bike_pi = 3.14159265358979f;

// The frame's angular velocity in its own coordinates (z: roll about the backward axis).
static void bike_frame_rate(const bike *b, dVector3 out) {
  const dReal *w = dBodyGetAngularVel(b->bodies[bike_body_frame]);
  dBodyVectorFromWorld(b->bodies[bike_body_frame], w[0], w[1], w[2], out);
}

// The landing multiplier fades back to 1 within the falloff time once the front rolls.
static void bike_landing_damping_decay(bike *b) {
  if (!(b->landing_damping > 1)) return;
  if (b->landing_damping_falloff == 0) {
    b->landing_damping = 1;
    return;
  }
  b->landing_damping -= (b->landing_damping_factor - 1) * tick_seconds / b->landing_damping_falloff;
  if (b->landing_damping < 1) b->landing_damping = 1;
}

// Roll damping with the landing, slow-speed and roll-limit multipliers.
static float bike_roll_damping_term(bike *b, float roll_rate, float lean, float speed) {
  float d = roll_rate * b->roll_damping * b->landing_damping;
  bike_landing_damping_decay(b);
  if (speed < b->slow_damping_speed) {
    float slow = b->slow_damping_factor;
    d *= slow + (1 - slow) * bike_clamp(speed / b->slow_damping_speed, 0, 1);
  }
  int same_sign = (roll_rate >= 0 && lean >= 0) || (roll_rate < 0 && lean < 0);
  if (same_sign && std::fabs(lean) > b->roll_limit_angle)
    d *= 1 + (std::fabs(lean) - b->roll_limit_angle) * b->roll_limit_factor;
  return d;
}

// Steers toward the lean the input asks for at this speed, through a roll-rate
// target with a dead band of 0.125 rad/s.
static float bike_lean_target_term(const bike *b, float roll_rate, float lean, float speed) {
  float reach = bike_reachable_lean(speed, b->roll_limit_angle, b->max_dab_speed, 4);
  float r = 2.5f * (-b->steer * reach - lean);
  int toward_upright = (lean >= 0 && r < 0) || (lean < 0 && r >= 0);
  float bound = toward_upright ? 9.817477f : 3.926991f;
  r = bike_clamp(r, -bound, bound);
  float e = bike_clamp(r - roll_rate, -0.125f, 0.125f);
  float u = bike_clamp(4 * (roll_rate - (r - e)), -1, 1);
  return b->steering_strength * u;
}

void bike_steer_standard(bike *b) {
  float input = b->steering_strength * b->steer * b->direct_steering;
  float centring, steering;
  int rolling = b->front_wheel.depth > 0 &&
                dJointGetHingeAngleRate(b->joints[bike_joint_front_axle]) > bike_pi / 4;
  if (!rolling) {
    // In the air only a centring spring acts; the landing multiplier waits at full.
    b->landing_damping = b->landing_damping_factor;
    centring = -50 * (float)dJointGetHingeAngle(b->joints[bike_joint_steering_head]);
    steering = (b->option_flags & bike_option_steer_term) ? input : 0;
  } else {
    dVector3 w;
    bike_frame_rate(b, w);
    float lean = bike_lean_angle(b->bodies[bike_body_frame]);
    float speed = (float)bv_body_speed(b->bodies[bike_body_frame]);
    float roll_rate = (float)w[2];
    centring = b->leveling * lean + bike_roll_damping_term(b, roll_rate, lean, speed);
    if (b->direct_steering >= 1)
      steering = input;
    else
      steering = b->direct_steering * input +
                 (1 - b->direct_steering) * bike_lean_target_term(b, roll_rate, lean, speed);
  }
  float limit = b->max_steering_force;
  bike_steer_torque(b, bike_clamp(1.5f * (centring + steering), -limit, limit));
}

void bike_steer_arcade(bike *b) {
  dBodyID frame = b->bodies[bike_body_frame];
  float m = bike_clamp((b->roll_damping - 40) * 0.025f, 0, 1);
  float lean = bike_lean_angle(frame), target = -b->steer * bike_pi / 4;
  float e = std::fabs(lean - target);
  float rate = (1.5f - 0.5f * m) * 16 * (e < 1.0f / 16 ? e : 1.0f / 16);
  if (!(lean < target)) rate = -rate;
  dReal roll_axis[3];
  bv_body_axis(roll_axis, frame, 2);
  bike_axis_motor(frame, roll_axis, rate, 1000);

  bike_steer_torque(b, bike_steer_servo(b, bike_front_slip_angle(b) - 0.5f * b->steer) * b->steering_strength);

  // A tail damper 20 ft behind the frame keeps the bike from spinning out.
  dVector3 v;
  dBodyGetRelPointVel(frame, 0, 0, 20, v);
  dBodyAddForceAtRelPos(frame, -0.25 * v[0], -0.25 * v[1], -0.25 * v[2], 0, 0, 20);
}

void bike_steering_damping_apply(bike *b) {
  dBodyID front = b->bodies[bike_body_front_wheel];
  const dReal *w = dBodyGetAngularVel(front);
  dReal a[3], t[3];
  bv_body_axis(a, front, 0);
  dReal along = bv_dot(a, w), k = b->steering_damping;
  bv_set(t, (a[0] * along - w[0]) * k, (a[1] * along - w[1]) * k, (a[2] * along - w[2]) * k);
  dBodyAddTorque(front, t[0], t[1], t[2]);
  dBodyAddTorque(b->bodies[bike_body_frame], -t[0], -t[1], -t[2]);
}
