// The debug markers of a robot's line: one pad per point on the ground, the point the
// robot is heading for in white, airborne points tinted blue.
#include <cmath>

#include "platform/gl_extensions.h"
#include "render/bike_draw.h"
#include "sim/lines.h"

// A horizontal square of half side s at height y, wound one way or the other.
static void marker_square(const float p[3], float y, float s, int flip) {
  const float corners[4][2] = {{-s, -s}, {s, -s}, {s, s}, {-s, s}};
  for (int k = 0; k < 4; k++) {
    const float *c = corners[flip ? 3 - k : k];
    glVertex3f(p[0] + c[0], y, p[2] + c[1]);
  }
}

void draw_ground_marker(const float point[3], const float colour[3], float height) {
  glColor3f(0, 0, 0);
  marker_square(point, point[1], 1.5f, 0);
  marker_square(point, point[1], 1.5f, 1);
  glColor3f(colour[0], colour[1], colour[2]);
  marker_square(point, point[1] + height, 1, 0);
  marker_square(point, point[1] - height, 1, 1);
}

void bike_draw_robot_line(const bike *b) {
  static const float current[3] = {1, 1, 1}, grounded[3] = {0.5f, 0.5f, 0.5f}, airborne[3] = {0.5f, 0.5f, 1.0f};
  glDisable(GL_TEXTURE_2D);
  glDisable(GL_BLEND);
  glBegin(GL_QUADS);
  for (int32_t i = 0; i < b->robot_line.count; i++) {
    const line_point *p = (const line_point *)growable_array_get(&b->robot_line, i);
    if (i == b->robot_point)
      draw_ground_marker(p->position, current, 0.25f);
    else
      draw_ground_marker(p->position, std::signbit(p->speed) ? airborne : grounded, 0.125f);
  }
  glEnd();
}
