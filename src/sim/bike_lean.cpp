// The signed roll of a body about its heading, as the steering, grip, dab
// assist and robots read it.
#include <cmath>

#include "sim/bike.h"

// Below this the horizontal part of an axis has no usable direction.
static const double bike_lean_flat_epsilon = 1e-6;

// r is the horizontal right of the heading; when the body points straight up
// or down the heading has no horizontal part, and its own right axis (then
// horizontal) stands in for it.
float bike_lean_angle(dBodyID body) {
  const dReal *m = dBodyGetRotation(body);
  double up_x = m[1], up_z = m[9];
  double right_x = m[10], right_z = -m[2];  // (-fwd.z, fwd.x) with fwd = -(body z)
  double length = std::hypot(right_x, right_z);
  if (!(length > bike_lean_flat_epsilon)) {
    right_x = m[0];
    right_z = m[8];
    length = std::hypot(right_x, right_z);
    if (!(length > bike_lean_flat_epsilon)) return 0;
  }
  double c = (right_x * up_x + right_z * up_z) / length;
  if (std::isnan(c)) return 0;
  c = c < -1 ? -1 : c > 1 ? 1 : c;
  return static_cast<float>(std::acos(c) - M_PI / 2);
}
