// Vector steps shared by the model code. A zero vector has no direction: the
// normalisers give a fixed unit vector for it, so no NaN ever reaches a mesh.
#pragma once

#include <cmath>

// v scaled to length 1; the x axis when v is zero (or not a number). Lengths whose
// square a float cannot hold are measured in double, so neither huge nor tiny
// vectors lose their direction.
inline void model_vec_normalize(float v[3]) {
  float square = v[0] * v[0] + v[1] * v[1] + v[2] * v[2];
  if (square > 1e-30f && square < 1e30f) {
    float inverse = 1.0f / std::sqrt(square);
    v[0] *= inverse;
    v[1] *= inverse;
    v[2] *= inverse;
    return;
  }
  double x = v[0], y = v[1], z = v[2];
  double length = std::sqrt(x * x + y * y + z * z);
  if (!(length > 0) || std::isinf(length)) {
    v[0] = 1;
    v[1] = v[2] = 0;
    return;
  }
  v[0] = (float)(x / length);
  v[1] = (float)(y / length);
  v[2] = (float)(z / length);
}

inline float model_vec_length_squared(const float v[3]) { return v[0] * v[0] + v[1] * v[1] + v[2] * v[2]; }

// acos that accepts the rounding of a unit vector's component just past +-1.
inline double model_acos_clamped(double c) { return std::acos(c < -1 ? -1 : c > 1 ? 1 : c); }
