// Riders in the way: probe rectangles ahead of the bikes, and the target speed
// that keeps a robot from running into the rider it is behind.
#include <cmath>
#include <cstring>

#include "sim/autopilot.h"
#include "sim/bike_clamp.h"
#include "sim/physics_world.h"
#include "sim/race_globals.h"

// The sign tells which side of the line through a and b the point p lies on, seen from above; 0
// means p is on the line. Heights play no part.
static double autopilot_side(const float a[3], const float b[3], const float p[3]) {
  return (double)(b[0] - a[0]) * (p[2] - a[2]) - (double)(b[2] - a[2]) * (p[0] - a[0]);
}

// Each edge's ends lie on opposite sides of the other edge's line (x-z plane).
static int autopilot_edges_cross(const float a1[3], const float a2[3], const float b1[3], const float b2[3]) {
  // Both products must be strictly negative, so edges that merely touch at an end or lie on one
  // line do not count as crossing.
  return autopilot_side(a1, a2, b1) * autopilot_side(a1, a2, b2) < 0 &&
         autopilot_side(b1, b2, a1) * autopilot_side(b1, b2, a2) < 0;
}

// The rectangle a bike sweeps: 2 ft to each side, 4 behind and 4 + speed ahead.
static void autopilot_bike_probe(const bike *b, float out[4][3], autopilot_frame *frame) {
  const dReal *p = dBodyGetPosition(b->bodies[bike_body_frame]);
  const float origin[3] = {(float)p[0], 0, (float)p[2]};
  autopilot_motion_frame(b, frame);
  float speed = (float)std::sqrt(dCalcVectorLengthSquare3(dBodyGetLinearVel(b->bodies[bike_body_frame])));
  // Ahead is negative along back, hence -(4 + speed): at 30 ft/s the rectangle reaches 34 ft
  // forward, one second of travel plus 4 ft.
  autopilot_probe_quad(out, origin, frame, -2, -(4 + speed), 2, 4);
}

static int autopilot_probes_meet(const float a[4][3], const float b[4][3]) {
  for (int k = 0; k < 4; k++)
    if (autopilot_edges_cross(a[k], a[(k + 1) % 4], b[k], b[(k + 1) % 4])) return 1;
  return 0;
}

static float autopilot_dot(const float a[3], const dReal b[3]) {
  return (float)(a[0] * b[0] + a[1] * b[1] + a[2] * b[2]);
}

const bike *autopilot_rider_ahead(const bike *b) {
  float own[4][3], other[4][3];
  autopilot_frame own_frame, other_frame;
  autopilot_bike_probe(b, own, &own_frame);
  const dReal *p = dBodyGetPosition(b->bodies[bike_body_frame]);
  const bike *nearest = nullptr;
  double nearest_d2 = 0;
  for (const bike *o : bike_table) {
    if (!o || o == b) continue;
    autopilot_bike_probe(o, other, &other_frame);
    if (!autopilot_probes_meet(own, other)) continue;
    const dReal *q = dBodyGetPosition(o->bodies[bike_body_frame]);
    const dReal d[3] = {q[0] - p[0], q[1] - p[1], q[2] - p[2]}, e[3] = {-d[0], -d[1], -d[2]};
    // The other rider must be further ahead along this bike's heading than this bike is along the
    // other's. With equal headings and a 10 ft gap that is -10 < 10 for the rear bike only;
    // head-on it is -10 < -10, so neither follows.
    if (!(autopilot_dot(own_frame.back, d) < autopilot_dot(other_frame.back, e))) continue;
    double d2 = d[0] * d[0] + d[2] * d[2];
    if (!nearest || d2 < nearest_d2) {
      nearest = o;
      nearest_d2 = d2;
    }
  }
  return nearest;
}

float autopilot_rider_follow(bike *b, float turn_radius, const autopilot_frame *frame, float speed,
                             float target_speed, const bike *other) {
  float a = (float)(race_current_tick - race_start_tick) * tick_seconds;
  if (a > 100) a = 100;
  // f is 0 until 3 s into the race, 1 from 5 to 20 s, then sinks to 0.2 at 100 s, so reach goes
  // from 12 ft to 20 and back to 13.6.
  float f = bike_clamp((a - 3) / 2, 0, 1) * bike_clamp((120 - a) / 100, 0, 1);
  float reach = 8 * f + 12;
  const dReal *p = dBodyGetPosition(b->bodies[bike_body_frame]);
  const dReal *q = dBodyGetPosition(other->bodies[bike_body_frame]);
  const dReal *ov = dBodyGetLinearVel(other->bodies[bike_body_frame]);
  double d = std::sqrt((q[0] - p[0]) * (q[0] - p[0]) + (q[1] - p[1]) * (q[1] - p[1]) + (q[2] - p[2]) * (q[2] - p[2]));
  dReal c[3], u[3] = {ov[0], ov[1], ov[2]};
  // c runs from the centre of this bike's turn circle to the other rider. Removing the velocity
  // along c leaves the part that follows the curve.
  for (int i = 0; i < 3; i++) c[i] = q[i] - (p[i] + frame->right[i] * turn_radius);
  dReal c2 = c[0] * c[0] + c[1] * c[1] + c[2] * c[2];
  if (c2 > 0) {
    dReal along = (u[0] * c[0] + u[1] * c[1] + u[2] * c[2]) / c2;
    for (int i = 0; i < 3; i++) u[i] -= along * c[i];
  }
  // A rider moving against the heading counts as standing still.
  float path_speed = autopilot_dot(frame->back, u) < 0 ? (float)std::sqrt(u[0] * u[0] + u[1] * u[1] + u[2] * u[2]) : 0;
  if (d >= reach && path_speed < target_speed) {
    float x = (speed - path_speed) / 5;
    // s is where this bike would be relative to the other after braking at 5 ft/s² to its speed.
    // At 40 against 20 ft/s and 50 ft apart, x = 4 and s = 120 - 130 = -10, inside a reach of 20,
    // so the target drops to 20.
    float s = -2.5f * x * x + speed * x - (path_speed * x + (float)d);
    if (s > -reach) {
      float blend = bike_clamp((s + reach) / 3, 0, 1);
      target_speed += (path_speed - target_speed) * blend;
      // A ride slowed by traffic says nothing about its line.
      memset(b->recent_line_ids, 0, sizeof b->recent_line_ids);
    }
  } else if (d < reach) {
    // Already too close: at f = 1 the limit is three quarters of the other's speed, which reopens
    // the gap.
    float limit = (1 - f / 4) * path_speed;
    if (limit < target_speed) target_speed = limit;
  }
  return target_speed;
}
