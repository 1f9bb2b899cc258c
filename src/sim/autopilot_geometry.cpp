// The robot's geometry: the heading frames of a bike, the signed radius of the
// path toward a target, and the probe rectangles that find riders in the way.
#include <cmath>

#include "sim/autopilot.h"

// Turns a bike's velocity or pose into right, up and back axes, which then place the corners of a
// flat probe or measure how far a target lies to the side and ahead. Forward is minus back
// throughout. The turn radius is signed, positive to the right, and nothing is kept between calls.
static void autopilot_set(float out[3], double x, double y, double z) {
  out[0] = (float)x;
  out[1] = (float)y;
  out[2] = (float)z;
}

void autopilot_motion_frame(const bike *b, autopilot_frame *out) {
  const dReal *v = dBodyGetLinearVel(b->bodies[bike_body_frame]);
  double speed = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  autopilot_set(out->up, 0, 1, 0);
  if (!(speed > 1e-6)) {
    autopilot_set(out->right, 1, 0, 0);
    autopilot_set(out->back, 0, 0, 1);
    return;
  }
  autopilot_set(out->back, -v[0] / speed, -v[1] / speed, -v[2] / speed);
  // Level, but divided by the full speed, so it shortens on a slope: velocity (0, 3, -4) gives
  // (0.8, 0, 0).
  autopilot_set(out->right, -v[2] / speed, 0, v[0] / speed);
}

void autopilot_body_frame(const bike *b, autopilot_frame *out) {
  const dReal *r = dBodyGetRotation(b->bodies[bike_body_frame]);
  autopilot_set(out->right, r[0], r[4], r[8]);
  autopilot_set(out->up, r[1], r[5], r[9]);
  autopilot_set(out->back, r[2], r[6], r[10]);
}

void autopilot_probe_quad(float out[4][3], const float origin[3], const autopilot_frame *frame, float a0, float b0,
                          float a1, float b1) {
  // Corners run around the edge, not crosswise; negative b lies ahead.
  const float a[4] = {a0, a0, a1, a1}, b[4] = {b0, b1, b1, b0};
  for (int k = 0; k < 4; k++)
    for (int i = 0; i < 3; i++) out[k][i] = origin[i] + frame->right[i] * a[k] + frame->back[i] * b[k];
}

float autopilot_lookahead(const bike *b, float turn_radius, const autopilot_frame *frame, const float target[3]) {
  const dReal *p = dBodyGetPosition(b->bodies[bike_body_frame]);
  double d[3] = {target[0] - p[0], target[1] - p[1], target[2] - p[2]};
  double x = d[0] * frame->right[0] + d[1] * frame->right[1] + d[2] * frame->right[2];
  double z = -(d[0] * frame->back[0] + d[1] * frame->back[1] + d[2] * frame->back[2]);
  if (z <= 0) return x >= 0 ? 10.0f : -10.0f;
  // A nearly straight heading is a circle too large to tell from a line.
  double r = turn_radius;
  if (!(std::fabs(r) < 1e6)) r = r < 0 ? -1e6 : 1e6;
  double cx = x - r, length = std::sqrt(cx * cx + z * z);
  double qx = 0, qz = 0;
  if (length > 0) {
    qx = r + cx / length * std::fabs(r);
    qz = z / length * std::fabs(r);
  }
  // Triples the target's miss from q, the nearest point on the current circle, to correct harder.
  // Riding straight with the target at x = 3, z = 20, t is (9, 20) and the radius 481 / 18, about
  // 27 instead of 68.
  double tx = x + 2 * (x - qx), tz = z + 2 * (z - qz);
  if (std::fabs(tx) < 1e-6) tx = tx < 0 ? -1e-6 : 1e-6;
  return (float)((tx * tx + tz * tz) / (2 * tx));
}
