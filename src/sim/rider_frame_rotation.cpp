// The small rotation functions rider frames need to turn two orientations a
// tick apart into an angular velocity.
#include "sim/rider_frame.h"

#include <cmath>

#include "sim/physics_world.h"

// Finds the spin that carries one orientation into another within one tick.
// quat_delta_angular_velocity turns both unit quaternions into matrices and takes the change of
// each basis vector; those changes are perpendicular to the turning axis, so the cross product of
// two of them lies along it. rotation_between then measures the angle about that axis. q and -q
// give the same matrix, so the sign of either quaternion does not matter.
void quat_to_mat3(const float q[4], float m[9]) {
  float w = q[0], x = q[1], y = q[2], z = q[3];
  m[0] = 1 - 2 * (y * y + z * z); m[1] = 2 * (x * y - w * z);     m[2] = 2 * (x * z + w * y);
  m[3] = 2 * (x * y + w * z);     m[4] = 1 - 2 * (x * x + z * z); m[5] = 2 * (y * z - w * x);
  m[6] = 2 * (x * z - w * y);     m[7] = 2 * (y * z + w * x);     m[8] = 1 - 2 * (x * x + y * y);
}

static void cross(const float a[3], const float b[3], float out[3]) {
  out[0] = a[1] * b[2] - a[2] * b[1];
  out[1] = a[2] * b[0] - a[0] * b[2];
  out[2] = a[0] * b[1] - a[1] * b[0];
}
static float dot(const float a[3], const float b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// Angle turning old into new about axis (made unit, signed by the turn's sense).
static float rotation_between(float axis[3], const float old_v[3], const float new_v[3]) {
  float len = std::sqrt(dot(axis, axis));
  for (int i = 0; i < 3; i++) axis[i] /= len;
  float a[3], b[3], d = dot(old_v, axis), e = dot(new_v, axis);
  // What remains at right angles to the axis shows the turn; a vector lying along the axis leaves
  // nothing and gives 0.
  for (int i = 0; i < 3; i++) a[i] = old_v[i] - d * axis[i], b[i] = new_v[i] - e * axis[i];
  float la = std::sqrt(dot(a, a)), lb = std::sqrt(dot(b, b));
  if (la == 0 || lb == 0) return 0;
  float c[3];
  cross(a, b, c);
  // acos gives 0 to pi with no sign, so the axis is flipped instead.
  if (dot(c, axis) < 0)
    for (int i = 0; i < 3; i++) axis[i] = -axis[i];
  float cosine = dot(a, b) / (la * lb);
  return std::acos(cosine > 1 ? 1 : cosine < -1 ? -1 : cosine);
}

void quat_delta_angular_velocity(float out[3], const float from[4], const float to[4]) {
  float m0[9], m1[9], basis0[3][3], diff[3][3], crosses[3][3];
  quat_to_mat3(from, m0);
  quat_to_mat3(to, m1);
  for (int k = 0; k < 3; k++)
    for (int i = 0; i < 3; i++) basis0[k][i] = m0[i * 3 + k], diff[k][i] = m1[i * 3 + k] - m0[i * 3 + k];
  // The longest cross product suffers least from rounding. With no turn all are zero, best stays
  // -1 and the function returns before rotation_between could divide by a zero length.
  int best = -1;
  float best_len = 0;
  for (int k = 0; k < 3; k++) {
    cross(diff[k], diff[(k + 1) % 3], crosses[k]);
    float l = dot(crosses[k], crosses[k]);
    if (l > best_len) best_len = l, best = k;
  }
  out[0] = out[1] = out[2] = 0;
  if (best < 0) return;
  // The basis vector farthest from the axis shows the turn best.
  int v = 0;
  for (int k = 1; k < 3; k++)
    if (std::fabs(dot(basis0[k], crosses[best])) < std::fabs(dot(basis0[v], crosses[best]))) v = k;
  float new_v[3];
  for (int i = 0; i < 3; i++) new_v[i] = basis0[v][i] + diff[v][i];
  float angle = rotation_between(crosses[best], basis0[v], new_v);
  for (int i = 0; i < 3; i++) out[i] = crosses[best][i] * angle / (float)tick_seconds;
}
