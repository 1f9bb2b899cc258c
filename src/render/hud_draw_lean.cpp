// The lean indicator: a shaded band round the middle of the view that grows with the
// bike's lean against the ground under it, and turns red past 36 degrees.
#include <cmath>

#include "data/terrain.h"
#include "platform/gl_extensions.h"
#include "render/hud.h"
#include "render/scene.h"
#include "sim/bike.h"

static const float half_pi = 1.5707963f;
static const float steep_lean = 0.6283185f;  // 36 degrees
static const float lean_scale = 0.93361005f;  // band's outer radius over the view's half height

void hud_draw_lean_indicator(const bike *b) {
  dBodyID frame = bike_main_body(b);
  const dReal *p = dBodyGetPosition(frame);
  float normal[3];
  terrain_normal_at(track_terrain, (float)p[0], (float)p[2], normal);
  dVector3 n;
  dBodyVectorFromWorld(frame, normal[0], normal[1], normal[2], n);
  float lean = std::atan2((float)n[0], (float)n[1]);
  float red = std::fabs(lean) > steep_lean ? 1.0f : 0.0f;
  const float inner[4] = {red, 0, 0, 0}, outer[4] = {red, 0, 0, 0.25f};
  float s = view_extent_y * lean_scale;
  glPushMatrix();
  glTranslatef(0, 0, -1);
  glScalef(s, s, 1);
  glDisable(GL_TEXTURE_2D);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  if (lean >= 0)
    draw_arc_band(lean - half_pi, -half_pi, 0.5f, 1, inner, outer);
  else
    draw_arc_band(half_pi, lean + half_pi, 0.5f, 1, inner, outer);
  glDisable(GL_BLEND);
  glPopMatrix();
}
