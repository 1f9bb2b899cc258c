// Double-precision vector steps of the bike update, on the physics library's own
// dReal triples, so body states are read and forces written without conversions.
#pragma once

#include <cmath>

#include <ode/ode.h>

inline dReal bv_dot(const dReal a[3], const dReal b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

inline void bv_set(dReal out[3], dReal x, dReal y, dReal z) {
  out[0] = x;
  out[1] = y;
  out[2] = z;
}

inline void bv_sub(dReal out[3], const dReal a[3], const dReal b[3]) {
  bv_set(out, a[0] - b[0], a[1] - b[1], a[2] - b[2]);
}

inline void bv_cross(dReal out[3], const dReal a[3], const dReal b[3]) {
  bv_set(out, a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]);
}

inline dReal bv_length(const dReal a[3]) { return std::sqrt(bv_dot(a, a)); }

// Column c of a body's rotation: its local axis c in world coordinates.
inline void bv_body_axis(dReal out[3], dBodyID body, int c) {
  const dReal *r = dBodyGetRotation(body);
  bv_set(out, r[c], r[4 + c], r[8 + c]);
}

// Speed of a body's centre, ft/s.
inline dReal bv_body_speed(dBodyID body) {
  const dReal *v = dBodyGetLinearVel(body);
  return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
}
