// The flat shapes the HUD, the menus and the loading screen are built of: a blended
// rectangle and a band between two arcs with its colour fading from inside to outside.
#include <cmath>

#include "platform/gl_extensions.h"
#include "render/hud.h"

void draw_rect(float r, float g, float b, float a, float x0, float y0, float x1, float y1) {
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glDisable(GL_TEXTURE_2D);
  glColor4f(r, g, b, a);
  glBegin(GL_QUADS);
  glVertex3f(x0, y0, 0);
  glVertex3f(x1, y0, 0);
  glVertex3f(x1, y1, 0);
  glVertex3f(x0, y1, 0);
  glEnd();
  glDisable(GL_BLEND);
}

// Points on each edge of the band: about one per 5.8 degrees, and both ends.
static int32_t arc_band_points(float a0, float a1) { return (int32_t)(std::fabs(a1 - a0) * 9.8676065f) + 2; }

void draw_arc_band(float a0, float a1, float r0, float r1, const float inner[4], const float outer[4]) {
  int32_t n = arc_band_points(a0, a1);
  glBegin(GL_QUAD_STRIP);
  for (int32_t i = 0; i < n; i++) {
    float a = a0 + (a1 - a0) * (float)i / (float)(n - 1), s = std::sin(a), c = std::cos(a);
    glColor4fv(inner);
    glVertex3f(r0 * s, r0 * c, 0);
    glColor4fv(outer);
    glVertex3f(r1 * s, r1 * c, 0);
  }
  glEnd();
}
