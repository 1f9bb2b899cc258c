// The cameras' orientations: looking from a point at a target with the world's +y
// up, and the ride camera's body rotation pitched down about its right axis.
#include <cmath>

#include "render/scene.h"

static void column_set(float rot[9], int column, const float v[3]) {
  for (int i = 0; i < 3; i++) rot[i * 3 + column] = v[i];
}

void camera_look_at_rotation(const float eye[3], const float target[3], float rot[9]) {
  float w[3] = {eye[0] - target[0], eye[1] - target[1], eye[2] - target[2]};
  float length = std::sqrt(w[0] * w[0] + w[1] * w[1] + w[2] * w[2]);
  float flat = w[0] * w[0] + w[2] * w[2];
  static const float identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  for (int i = 0; i < 9; i++) rot[i] = identity[i];
  if (length == 0) return;
  float back[3] = {w[0] / length, w[1] / length, w[2] / length};
  float right[3] = {1, 0, 0}, up[3];
  if (flat > 0) {
    float r = std::sqrt(flat);
    right[0] = w[2] / r, right[2] = -w[0] / r;
    float u[3] = {-w[0] * w[1], flat, -w[2] * w[1]};
    float ul = std::sqrt(u[0] * u[0] + u[1] * u[1] + u[2] * u[2]);
    for (int i = 0; i < 3; i++) up[i] = u[i] / ul;
  } else {
    // Straight above or below the target there is no horizontal direction; world +x
    // stays the right axis and up follows from back x right.
    up[0] = 0, up[1] = 0, up[2] = -back[1];
  }
  column_set(rot, 0, right);
  column_set(rot, 1, up);
  column_set(rot, 2, back);
}

void camera_ride_rotation(const dReal *body_rotation, float angle, float rot[9]) {
  for (int i = 0; i < 3; i++)
    for (int j = 0; j < 3; j++) rot[i * 3 + j] = (float)body_rotation[i * 4 + j];
  float c = std::cos(angle), s = std::sin(angle);
  for (int i = 0; i < 3; i++) {
    float up = rot[i * 3 + 1], back = rot[i * 3 + 2];
    rot[i * 3 + 1] = up * c - back * s;
    rot[i * 3 + 2] = up * s + back * c;
  }
}
