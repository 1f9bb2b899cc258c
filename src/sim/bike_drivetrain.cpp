// The engine, clutch, gearbox and brakes of one bike, stepped once per tick: the
// engine is a spinning crank driven by the torque tables, the clutch a slipping
// torsion spring between crank and rear wheel, the brakes the axle hinges' motors.
#include <cmath>

#include "sim/bike_clamp.h"
#include "sim/bike_physics.h"
#include "sim/physics_world.h"
#include "sim/race_globals.h"

float clutch_windup_max;

static const float bike_pi = 3.14159265358979f;

int32_t bike_torque_index(float rpm) {
  float i = bike_clamp(std::trunc(rpm * 0.002f + 0.5f), 0, bike_torque_points - 1);
  return (int32_t)i;
}

float bike_torque_table(const bike_info *info, float rpm, float throttle) {
  int32_t i = bike_torque_index(rpm);
  float closed = info->closed_torque[i];
  return closed + (info->open_torque[i] - closed) * throttle;
}

static int32_t bike_gear_index(int32_t gear) { return gear < 0 ? 0 : gear > bike_gear_count - 1 ? bike_gear_count - 1 : gear; }

float bike_overall_ratio(const bike *b) {
  return b->info.gear_ratios[bike_gear_index(b->gear)] * b->info.primary_ratio * b->final_drive;
}

float bike_clutch_engagement(float clutch, float rpm, float auto_rpm) {
  if (rpm > auto_rpm + 2000) return clutch;
  float slip = bike_clamp((rpm - auto_rpm) / 2000, 0, 1);
  return clutch < slip ? clutch : slip;
}

float bike_angle_wrap(float angle) {
  if (angle > bike_pi || angle < -bike_pi) angle -= 2 * bike_pi * std::floor((angle + bike_pi) / (2 * bike_pi));
  return angle;
}

int32_t bike_auto_shift_gear(const bike_info *info, int32_t gear, float wheel_rpm) {
  if (wheel_rpm < info->shift_down_rpm)
    gear--;
  else if (wheel_rpm > info->shift_up_rpm)
    gear++;
  gear = bike_gear_index(gear);
  while (gear > 0 && !(info->gear_ratios[gear] > 0)) gear--;
  return gear;
}

static int bike_wheel_touches(const wheel *w) { return w->depth > 0; }

// Squared speed of the tyre against the ground at its contact.
static float bike_contact_slip2(const wheel *w) {
  const float *v = w->contact_velocity;
  return v[0] * v[0] + v[1] * v[1] + v[2] * v[2];
}

float bike_front_brake_limit(const bike *b) {
  int front = bike_wheel_touches(&b->front_wheel), rear = bike_wheel_touches(&b->rear_wheel);
  if ((b->option_flags & bike_option_front_antilock) && front && bike_contact_slip2(&b->front_wheel) > 4) return 0;
  if ((b->option_flags & bike_option_stop_stoppie) && front && !rear) return 0;
  return b->front_brake_torque * b->front_brake;
}

float bike_rear_brake_limit(const bike *b) {
  if ((b->option_flags & bike_option_rear_antilock) && bike_wheel_touches(&b->rear_wheel) &&
      bike_contact_slip2(&b->rear_wheel) > 4)
    return 0;
  return b->rear_brake_torque * b->rear_brake;
}

float bike_engine_torque(const bike *b) {
  float torque = bike_torque_table(&b->info, bike_engine_rpm(b), b->throttle);
  if (torque > 0 && (b->option_flags & bike_option_stop_wheelie) && !bike_wheel_touches(&b->front_wheel) &&
      bike_wheel_touches(&b->rear_wheel)) {
    dVector3 w;
    const dReal *world = dBodyGetAngularVel(b->bodies[bike_body_frame]);
    dBodyVectorFromWorld(b->bodies[bike_body_frame], world[0], world[1], world[2], w);
    if (w[0] > -0.03125) torque = 0;
  }
  return torque;
}

// Shifts at most every 32 ticks, and only with the rear loaded and not spinning, so
// a wheelspin or a jump never reads as engine speed.
static void bike_auto_shift(bike *b, float wheel_rate) {
  if (!(b->option_flags & bike_option_auto_shift)) return;
  if (!(dJointGetHingeAngle(b->joints[bike_joint_swingarm_pivot]) < -0.01)) return;
  if (race_current_tick % 32 != 0) return;
  if (bike_wheel_touches(&b->rear_wheel) && bike_contact_slip2(&b->rear_wheel) > 4) return;
  float wheel_rpm = wheel_rate * bike_overall_ratio(b) * (float)bike_rpm_per_rad_s;
  b->gear = bike_auto_shift_gear(&b->info, b->gear, wheel_rpm);
}

// One pass over the clutch spring.
struct clutch_pass {
  float stretch;     // spring stretch before slipping, rad
  float torque;      // spring torque, engine side positive
  float engagement;  // share of it that passes, 0..1
  float windup;      // windup after slipping
};

// The spring's torque at the current windup, the engagement it passes at (the full
// input when the wheel drives the engine) and the windup after slipping.
static clutch_pass bike_clutch_pass(const bike *b, float theta, float wheel_rate, float ratio) {
  clutch_pass p;
  float d = p.stretch = bike_angle_wrap(b->clutch_windup - theta);
  float rpm = bike_engine_rpm(b);
  p.engagement = bike_clutch_engagement(b->clutch, rpm, b->auto_clutch_rpm);
  p.torque = 0.75f * (b->engine_speed - wheel_rate * ratio) + 7500 * d;
  if (p.torque < 0) p.engagement = b->clutch;
  float limit = p.engagement * bike_pi / 4;
  p.windup = d > limit ? theta + limit : d < -limit ? theta - limit : b->clutch_windup;
  return p;
}

static void bike_brakes_set(bike *b) {
  dJointSetHingeParam(b->joints[bike_joint_front_axle], dParamVel, 0);
  dJointSetHingeParam(b->joints[bike_joint_front_axle], dParamFMax, bike_front_brake_limit(b));
  dJointSetHingeParam(b->joints[bike_joint_rear_axle], dParamVel, 0);
  dJointSetHingeParam(b->joints[bike_joint_rear_axle], dParamFMax, bike_rear_brake_limit(b));
}

void bike_drivetrain_step(bike *b) {
  dJointID axle = b->joints[bike_joint_rear_axle];
  float theta = (float)dJointGetHingeAngle(axle), rate = (float)dJointGetHingeAngleRate(axle);
  bike_auto_shift(b, rate);
  float ratio = bike_overall_ratio(b);

  // The first pass drives the wheel with the stretch before slipping.
  clutch_pass first = bike_clutch_pass(b, theta, rate, ratio);
  if (std::fabs(first.stretch) > clutch_windup_max) clutch_windup_max = std::fabs(first.stretch);
  b->clutch_windup = first.windup;
  float drive = first.torque * first.engagement;
  dBodyAddRelTorque(b->bodies[bike_body_frame], drive, 0, 0);
  dBodyAddRelTorque(b->bodies[bike_body_rear_wheel], -drive, 0, 0);

  float engine = bike_engine_torque(b);
  clutch_pass second = bike_clutch_pass(b, theta, rate, ratio);
  b->engine_speed += tick_seconds * (engine - second.torque * second.engagement / ratio) / b->engine_inertia;
  b->clutch_windup = bike_angle_wrap(second.windup + tick_seconds * b->engine_speed / ratio);
  bike_brakes_set(b);
}

void bike_cancel_joint_forces(bike *b) {
  if (!(race_current_tick > 1 && b->crash_timer < 1)) return;
  const dReal *origin = dBodyGetPosition(b->bodies[bike_body_frame]);
  dReal force[3] = {0, 0, 0}, moment[3] = {0, 0, 0};
  for (int j = 0; j < bike_joint_count; j++) {
    dBodyID first = dJointGetBody(b->joints[j], 0), second = dJointGetBody(b->joints[j], 1);
    if (!first || !second) return;
    const dJointFeedback *f = &b->joint_feedback[j];
    const dReal *p1 = dBodyGetPosition(first), *p2 = dBodyGetPosition(second);
    dReal r1[3] = {p1[0] - origin[0], p1[1] - origin[1], p1[2] - origin[2]};
    dReal r2[3] = {p2[0] - origin[0], p2[1] - origin[1], p2[2] - origin[2]};
    for (int k = 0; k < 3; k++) {
      int u = (k + 1) % 3, v = (k + 2) % 3;
      force[k] += f->f1[k] + f->f2[k];
      moment[k] += f->t1[k] + f->t2[k] + r1[u] * f->f1[v] - r1[v] * f->f1[u] + r2[u] * f->f2[v] - r2[v] * f->f2[u];
    }
  }
  dBodyAddForce(b->bodies[bike_body_frame], -force[0], -force[1], -force[2]);
  dBodyAddTorque(b->bodies[bike_body_frame], -moment[0], -moment[1], -moment[2]);
}
