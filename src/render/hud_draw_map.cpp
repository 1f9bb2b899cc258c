// The track map in the top-right corner: the track's picture with every bike on it,
// the ranked riders coloured by standing and the watched rider's arrow.
#include <cmath>

#include "data/terrain.h"
#include "data/track.h"
#include "platform/gl_extensions.h"
#include "render/hud.h"
#include "render/scene.h"
#include "sim/bike.h"

static const float map_scale = 0.46680503f;  // map side over the view's half height

// A square of half side h around (x, z) on the map plane.
static void map_square(float x, float z, float h) {
  glVertex3f(x - h, 0, z - h);
  glVertex3f(x - h, 0, z + h);
  glVertex3f(x + h, 0, z + h);
  glVertex3f(x + h, 0, z - h);
}

// A bike's frame-body position as a fraction of the terrain's side.
static void map_position(const bike *b, float extent, float *x, float *z) {
  const dReal *p = dBodyGetPosition(bike_main_body(b));
  *x = (float)p[0] / extent;
  *z = (float)p[2] / extent;
}

static void map_picture_draw(void) {
  glEnable(GL_TEXTURE_2D);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  glBindTexture(GL_TEXTURE_2D, map_texture);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glColor4f(1, 1, 1, 1);
  glBegin(GL_QUADS);
  glTexCoord2f(0, 0);
  glVertex3f(0, 0, 0);
  glTexCoord2f(0, 1);
  glVertex3f(0, 0, 1);
  glTexCoord2f(1, 1);
  glVertex3f(1, 0, 1);
  glTexCoord2f(1, 0);
  glVertex3f(1, 0, 0);
  glEnd();
  glDisable(GL_TEXTURE_2D);
}

static void map_riders_draw(float extent) {
  float x, z;
  glColor4f(0, 0, 0, 1);
  glBegin(GL_QUADS);
  for (int32_t slot = 0; slot < race_slot_count; slot++)
    if (bike_table[slot]) {
      map_position(bike_table[slot], extent, &x, &z);
      map_square(x, z, 1.0f / 64);
    }
  glEnd();
  glBegin(GL_QUADS);
  for (int32_t i = race_ranking_count - 1; i >= 0; i--) {
    bike *b = bike_table[race_ranking[i].slot];
    if (!b) continue;
    if (bike_check_finished(b))
      glColor4f(0.25f, 0.25f, 0.25f, 1);
    else if (i == 0)
      glColor4f(0, 1, 0, 1);
    else
      glColor4f(1, 1, 1, 1);
    map_position(b, extent, &x, &z);
    map_square(x, z, 1.0f / 128);
  }
  glEnd();
}

// Two triangles each, the black outline under the red arrow, pointing along -z.
static const float arrow_black[6][3] = {
    {0, 0, -9.0f / 256},   {-9.0f / 256, 0, 9.0f / 256}, {9.0f / 256, 0, 9.0f / 256},
    {0, 0, -9.0f / 256},   {-3.0f / 128, 0, 15.0f / 256}, {3.0f / 128, 0, 15.0f / 256},
};
static const float arrow_red[6][3] = {
    {0, 0, -3.0f / 128},   {-3.0f / 128, 0, 3.0f / 128}, {3.0f / 128, 0, 3.0f / 128},
    {0, 0, -3.0f / 128},   {-3.0f / 256, 0, 3.0f / 64},  {3.0f / 256, 0, 3.0f / 64},
};

static void map_arrow_draw(const bike *b, float extent) {
  float x, z;
  map_position(b, extent, &x, &z);
  // The frame's -z axis, flattened: the heading that turns the arrow's -z onto it.
  const dReal *r = dBodyGetRotation(bike_main_body(b));
  float heading = std::atan2((float)r[2], (float)r[10]) * 57.29578f;
  glPushMatrix();
  glTranslatef(x, 0, z);
  glRotatef(heading, 0, 1, 0);
  glBegin(GL_TRIANGLES);
  glColor4f(0, 0, 0, 1);
  for (const float *v : arrow_black) glVertex3fv(v);
  glColor4f(1, 0, 0, 1);
  for (const float *v : arrow_red) glVertex3fv(v);
  glEnd();
  glPopMatrix();
}

void hud_draw_map(int32_t slot) {
  if (!map_texture) return;
  float s = view_extent_y * map_scale, extent = track_terrain->extent;
  glPushMatrix();
  glTranslatef(view_extent_x, view_extent_y, -1);
  glScalef(s, s, s);
  glTranslatef(-1, 0, 0);
  glRotatef(90, 1, 0, 0);
  map_picture_draw();
  glDisable(GL_BLEND);
  if (extent > 0) {
    map_riders_draw(extent);
    const bike *watched = slot >= 0 && slot < race_slot_count ? bike_table[slot] : nullptr;
    if (watched) map_arrow_draw(watched, extent);
  }
  glPopMatrix();
}
