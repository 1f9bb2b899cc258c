// Single-precision vector steps of the collision geometry, on plain float[3]s so the
// per-triangle tests stay free of allocation and of any vector type.
#pragma once

#include <cmath>

inline float cv_dot(const float a[3], const float b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

inline void cv_sub(float out[3], const float a[3], const float b[3]) {
  out[0] = a[0] - b[0];
  out[1] = a[1] - b[1];
  out[2] = a[2] - b[2];
}

// out = a + s b
inline void cv_add_scaled(float out[3], const float a[3], float s, const float b[3]) {
  out[0] = a[0] + s * b[0];
  out[1] = a[1] + s * b[1];
  out[2] = a[2] + s * b[2];
}

inline void cv_cross(float out[3], const float a[3], const float b[3]) {
  float x = a[1] * b[2] - a[2] * b[1], y = a[2] * b[0] - a[0] * b[2], z = a[0] * b[1] - a[1] * b[0];
  out[0] = x;
  out[1] = y;
  out[2] = z;
}

inline void cv_negate(float v[3]) {
  v[0] = -v[0];
  v[1] = -v[1];
  v[2] = -v[2];
}

inline void cv_copy(float out[3], const float a[3]) {
  out[0] = a[0];
  out[1] = a[1];
  out[2] = a[2];
}

inline void cv_set(float out[3], float x, float y, float z) {
  out[0] = x;
  out[1] = y;
  out[2] = z;
}

inline float cv_length(const float a[3]) { return sqrtf(cv_dot(a, a)); }

inline float cv_distance(const float a[3], const float b[3]) {
  float d[3];
  cv_sub(d, a, b);
  return cv_length(d);
}

// v scaled to length 1, or fallback (itself unit length) when v has no direction.
inline void cv_unit_or(float out[3], const float v[3], const float fallback[3]) {
  float length = cv_length(v);
  if (length > 0 && std::isfinite(length)) {
    float inverse = 1.0f / length;
    cv_set(out, v[0] * inverse, v[1] * inverse, v[2] * inverse);
  } else {
    cv_copy(out, fallback);
  }
}
