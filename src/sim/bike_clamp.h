// The clamp every bike setter applies. A value that is not a number (a broken
// joystick axis or packet) becomes the in-range value nearest to 0, so it can
// never reach the physics.
#pragma once

#include <cmath>

inline float bike_clamp(float x, float lo, float hi) {
  if (std::isnan(x)) x = 0;
  return x < lo ? lo : x > hi ? hi : x;
}
