// Normal driving along the robot's buffer: a target speed from the recorded
// speeds, a lean for the curvature ahead limited by the ground's slope and grip,
// steering that servos the roll rate, care near jumps and behind other riders,
// and a smoothed throttle.
#include <cmath>

#include "data/terrain.h"
#include "sim/autopilot.h"
#include "sim/bike_clamp.h"
#include "sim/bike_physics.h"
#include "sim/lines.h"
#include "sim/physics_world.h"
#include "sim/race_globals.h"

static const float autopilot_pi = 3.14159265358979f;
static const float autopilot_no_jump = 1000000;  // seconds to a take-off when none is near

// What the driver knows of the bike this tick.
struct autopilot_ride {
  float progress;        // position along the buffer
  int32_t n;             // its integer part: the first point ahead
  float speed;           // frame speed, ft/s
  float target_speed;    // ft/s
  int32_t jump;          // index of the next take-off, -1 none
  float jump_seconds;    // time to it
  float lean;            // roll angle, rad
  float roll_rate;       // body-frame roll rate, rad/s
  float load;            // load factor k, at least 1
  float max_roll_rate;   // rad/s
  float turn_radius;     // current turn radius, ft (positive to the right)
  float gain;            // roll gain
  float grip;            // throttle share the front grip allows
  dReal pos[3];          // frame position
};

static const line_point *autopilot_point(const bike *b, int32_t i) {
  int32_t count = b->robot_line.count;
  i = i < 0 ? 0 : i >= count ? count - 1 : i;
  return static_cast<const line_point *>(b->robot_line.data) + i;
}

// The buffer's path at a fractional index.
static void autopilot_point_at(const bike *b, float index, float out[3]) {
  int32_t i = (int32_t)std::floor(index);
  float f = index - (float)i;
  const float *p = autopilot_point(b, i)->position, *q = autopilot_point(b, i + 1)->position;
  for (int k = 0; k < 3; k++) out[k] = p[k] + (q[k] - p[k]) * f;
}

int32_t autopilot_find_jump(const bike *b, int32_t n) {
  const line_point *p = static_cast<const line_point *>(b->robot_line.data);
  for (int32_t j = n < 0 ? 0 : n; j <= n + 19 && j + 1 < b->robot_line.count; j++)
    if (std::signbit(p[j].speed) && std::signbit(p[j + 1].speed)) return j;
  return -1;
}

static float autopilot_distance(const float a[3], const dReal b[3]) {
  double dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
  return (float)std::sqrt(dx * dx + dy * dy + dz * dz);
}

static void autopilot_ride_read(const bike *b, autopilot_ride *r) {
  dBodyID frame = b->bodies[bike_body_frame];
  const dReal *pos = dBodyGetPosition(frame);
  for (int k = 0; k < 3; k++) r->pos[k] = pos[k];
  r->progress = autopilot_line_progress(b);
  r->n = (int32_t)r->progress;
  r->speed = (float)std::sqrt(dCalcVectorLengthSquare3(dBodyGetLinearVel(frame)));
  float s0 = std::fabs(autopilot_point(b, r->n)->speed), s1 = std::fabs(autopilot_point(b, r->n + 1)->speed);
  r->target_speed = s0 + (s1 - s0) * (r->progress - (float)r->n);
  r->jump = autopilot_find_jump(b, r->n);
  r->jump_seconds = autopilot_no_jump;
  if (r->jump >= 0) {
    float d = autopilot_distance(autopilot_point(b, r->n)->position, pos);
    r->jump_seconds = (float)(r->jump - r->n) * 0.25f + (r->speed > 1e-3f ? d / r->speed : autopilot_no_jump);
  }
  r->lean = bike_lean_angle(frame);
  const dReal *w = dBodyGetAngularVel(frame);
  dVector3 local;
  dBodyVectorFromWorld(frame, w[0], w[1], w[2], local);
  r->roll_rate = (float)local[2];
  float support = 0;
  if (b->front_wheel.depth > 0) support += (float)b->front_wheel.contact_feedback.f1[1];
  if (b->rear_wheel.depth > 0) support += (float)b->rear_wheel.contact_feedback.f1[1];
  float g = b->total_mass > 0 ? support / (32 * b->total_mass) : 0;
  r->load = g - 1 > 1 ? g - 1 : 1;
  r->max_roll_rate = autopilot_pi / r->load;
  // Upright is a straight line: a radius too large to matter.
  float t = std::tan(r->lean);
  if (std::fabs(t) < 1e-6f) t = std::signbit(t) ? -1e-6f : 1e-6f;
  r->turn_radius = bike_clamp(-r->speed * r->speed / (32 * r->load * t), -1e6f, 1e6f);
  r->gain = 4;
  r->grip = 1;
}

// Points from n + 1 on lying one after another in a narrow cone straight ahead.
static int32_t autopilot_straight_points(const bike *b, const autopilot_ride *r) {
  const dReal *m = dBodyGetRotation(b->bodies[bike_body_frame]);
  double fx = -m[2], fz = -m[10], rx = m[0], rz = m[8];
  int32_t q = 0;
  for (int32_t i = r->n + 1; i < b->robot_line.count && q < 6; i++, q++) {
    const float *p = autopilot_point(b, i)->position;
    double dx = p[0] - r->pos[0], dz = p[2] - r->pos[2];
    double ahead = dx * fx + dz * fz, side = dx * rx + dz * rz;
    if (!(ahead > 0 && std::fabs(side) <= ahead / 8)) break;
  }
  return q;
}

static void autopilot_steer_target(const bike *b, autopilot_ride *r, float target[3]) {
  if (b->gates_passed == 0) {
    autopilot_point_at(b, r->progress + 4, target);
    return;
  }
  int32_t q = autopilot_straight_points(b, r);
  float s = bike_clamp((20 - (float)q) / 17, 0, 1);
  r->gain = 4 * s;
  r->max_roll_rate *= s;
  if (r->jump_seconds >= 2) {
    int straight = q > 4 && std::fabs(r->lean) < autopilot_pi / 8;
    autopilot_point_at(b, r->progress + (straight ? 3.0f : 2.0f), target);
    return;
  }
  // Turn onto the line of the take-off.
  float blend = bike_clamp(2 * (2 - r->jump_seconds), 0, 1);
  const float *a = autopilot_point(b, r->n + 3)->position, *j = autopilot_point(b, r->jump)->position,
              *j3 = autopilot_point(b, r->jump + 3)->position;
  for (int k = 0; k < 3; k++) target[k] = a[k] + blend * (j3[k] + (float)r->pos[k] - j[k] - a[k]);
}

// Keeps the lean within what the ground's slope and grip allow at one place.
static float autopilot_ground_clamp(const bike *b, const autopilot_ride *r, float lean, float x, float z) {
  const terrain *t = track_terrain;
  if (!t || !t->heights || !t->tilemap) return lean;
  float normal[3];
  terrain_normal_at(t, x, z, normal);
  dVector3 local;
  dBodyVectorFromWorld(b->bodies[bike_body_frame], normal[0], normal[1], normal[2], local);
  float roll = (float)std::atan2(local[0], local[1]);
  float grip = std::atan(t->friction[terrain_tile_at(t, x, z)][0].coefficient);
  if (grip > 1.1780972f) grip = 1.1780972f;
  return bike_clamp(lean, r->lean - roll - grip, r->lean - roll + grip);
}

static float autopilot_lean_limits(bike *b, autopilot_ride *r, float lean, float radius) {
  float wanted = lean;
  for (int32_t i = r->n + 4; i >= r->n; i--) {
    const float *p = autopilot_point(b, i)->position;
    lean = autopilot_ground_clamp(b, r, lean, p[0], p[2]);
  }
  const dReal *fp = dBodyGetPosition(b->front_wheel.body), *fv = dBodyGetLinearVel(b->front_wheel.body);
  lean = autopilot_ground_clamp(b, r, lean, (float)(fp[0] + fv[0] * 0.25), (float)(fp[2] + fv[2] * 0.25));
  if (lean != wanted) {
    float limit = std::sqrt(std::tan(std::fabs(lean)) * r->load * std::fabs(radius) * 32);
    if (limit < r->target_speed) r->target_speed = limit;
    b->robot_drive_state.speed_cut_tick = race_current_tick;
  }
  return lean;
}

static float autopilot_length3(const float v[3]) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

// Below walking pace the bike is not leaned into the turn and the throttle not cut.
static float autopilot_front_grip(const bike *b, autopilot_ride *r, float lean) {
  r->grip = bike_clamp((16 - autopilot_length3(b->front_wheel.contact_velocity)) / 16, 0, 1);
  if (r->speed < 7.5f) {
    r->grip = 1;
    return 0;
  }
  if (r->speed < 10) {
    float fade = bike_clamp((r->speed - 7.5f) * 0.4f, 0, 1);
    r->grip = 1 - (1 - r->grip) * fade;
    return lean * fade;
  }
  return lean;
}

// Close to a take-off: full throttle share, at least the recorded speed, upright.
static float autopilot_near_jump(const bike *b, autopilot_ride *r, float lean) {
  if (!(r->jump_seconds < 3)) return lean;
  float b2 = bike_clamp((3 - r->jump_seconds) / 2, 0, 1);
  r->grip += (1 - r->grip) * b2;
  float floor_speed = std::fabs(autopilot_point(b, r->n)->speed) + 2;
  if (r->speed > floor_speed) floor_speed = r->speed;
  r->target_speed += (floor_speed - r->target_speed) * b2;
  float limit = autopilot_pi / 2 - 1.3744469f * b2;
  lean = bike_clamp(lean, -limit, limit);
  float b3 = bike_clamp((3 - r->jump_seconds) / 3, 0, 1);
  r->max_roll_rate += (autopilot_pi / 8 - r->max_roll_rate) * b3;
  return lean;
}

static void autopilot_steer(bike *b, const autopilot_ride *r, float lean) {
  float omega = (lean - r->lean) * r->gain, max_rate = r->max_roll_rate;
  if ((r->lean >= 0 && omega < 0) || (r->lean < 0 && omega >= 0)) max_rate *= 2;
  omega = bike_clamp(omega, -max_rate, max_rate);
  float e = bike_clamp(omega - r->roll_rate, -0.125f, 0.125f);
  float servo = bike_steer_servo(b, bike_front_slip_angle(b));
  float steer = servo;
  if (b->front_wheel.depth > 0) {
    float slide = autopilot_length3(b->front_wheel.contact_velocity);
    steer = (4 * (r->roll_rate - (omega - e)) - servo) * bike_clamp((4 - slide) / 4, 0, 1) + servo;
  }
  b->steer = bike_clamp(steer, -1, 1);
}

// The throttle may not jump: it rises slowly just after the lean limit cut the
// speed, and falls slowly otherwise.
static void autopilot_smooth_throttle(bike *b, float grip) {
  robot_drive_memory &m = b->robot_drive_state;
  float t = grip * b->throttle;
  if ((float)((double)race_current_tick - m.speed_cut_tick) * tick_seconds <= 0.125f) {
    if (t > m.last_throttle + 1.0f / 32) t = m.last_throttle + 1.0f / 32;
  } else {
    if (t < m.last_throttle - 1.0f / 32) t = m.last_throttle - 1.0f / 32;
  }
  t = bike_clamp(t, 0, 1);
  m.last_throttle = t;
  b->throttle = b->crash_timer > 0 ? 0 : t;
}

void autopilot_drive(bike *b) {
  if ((float)(race_current_tick - b->robot_advance_tick) * tick_seconds > 3) {
    b->robot_state = 3;
    return;
  }
  b->sit_dab = 0;
  autopilot_ride r;
  autopilot_ride_read(b, &r);
  const bike *ahead = autopilot_rider_ahead(b);
  if (ahead) {
    autopilot_frame motion;
    autopilot_motion_frame(b, &motion);
    r.target_speed = autopilot_rider_follow(b, r.turn_radius, &motion, r.speed, r.target_speed, ahead);
  }
  float target[3];
  autopilot_steer_target(b, &r, target);
  autopilot_frame body;
  autopilot_body_frame(b, &body);
  float radius = autopilot_lookahead(b, r.turn_radius, &body, target);
  float lean = radius != 0 ? std::atan2(-r.speed * r.speed / radius, 32 * r.load) : 0;
  lean = autopilot_lean_limits(b, &r, lean, radius);
  lean = autopilot_front_grip(b, &r, lean);
  lean = autopilot_near_jump(b, &r, lean);
  autopilot_steer(b, &r, lean);
  autopilot_speed_control(b, r.speed, r.target_speed);
  autopilot_smooth_throttle(b, r.grip);
}
