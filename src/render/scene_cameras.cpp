// The two camera builders around the world renderer: main's chase and free cameras
// look from a point at a target; the ride camera sits in the rider's body.
#include <cmath>

#include "data/config.h"
#include "render/scene.h"

void render_scene_look_at(const float eye[3], const float target[3]) {
  float rot[9];
  camera_look_at_rotation(eye, target, rot);
  camera_velocity[0] = camera_velocity[1] = camera_velocity[2] = 0;
  render_scene(eye, rot, -1);
}

void render_scene_from_bike(dBodyID body, int32_t viewer) {
  static const float low[3] = {0, 0.5f, -0.4f}, high[3] = {0, 1.0583830f, -1.1933695f};
  float h = (float)setting_first_person_height.value;
  dVector3 world;
  dBodyGetRelPointPos(body, low[0] + h * (high[0] - low[0]), low[1] + h * (high[1] - low[1]),
                      low[2] + h * (high[2] - low[2]), world);
  float eye[3] = {(float)world[0], (float)world[1], (float)world[2]};
  float rot[9];
  camera_ride_rotation(dBodyGetRotation(body), (float)(setting_first_person_angle.value * M_PI / 180.0), rot);
  const dReal *v = dBodyGetLinearVel(body);
  for (int i = 0; i < 3; i++) camera_velocity[i] = (float)v[i];
  render_scene(eye, rot, viewer);
}
