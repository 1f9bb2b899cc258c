// The one perspective projection of every 3-D view: near plane 0.25, far plane 5000,
// and the half extents at distance 1 that the 2-D layers are placed in.
#include <GL/gl.h>

#include <cmath>

#include "data/config.h"
#include "render/scene.h"

static const double near_plane = 0.25, far_plane = 5000;

void view_extents(float width, float height, float fov_degrees, float *ex, float *ey) {
  double a = fov_degrees * M_PI / 360.0;
  if (width / height > 4.0f / 3.0f) {
    *ey = (float)(tan(a) * 0.75);
    *ex = *ey * width / height;
  } else {
    *ex = (float)tan(a);
    *ey = *ex * height / width;
  }
}

void view_set_projection(float width, float height) {
  glViewport(0, 0, (GLsizei)width, (GLsizei)height);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  view_extents(width, height, (float)setting_fov.value, &view_extent_x, &view_extent_y);
  double ex = view_extent_x, ey = view_extent_y;
  glFrustum(-ex * near_plane, ex * near_plane, -ey * near_plane, ey * near_plane, near_plane, far_plane);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
}

float render_depth_to_linear(float depth) {
  float distance = (float)(near_plane * far_plane) / ((float)far_plane - (float)(far_plane - near_plane) * depth);
  return (distance - (float)near_plane) * 0.00020001f;
}
