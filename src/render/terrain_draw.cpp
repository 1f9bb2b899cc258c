// The ground into OpenGL: the two fan sinks (one glDrawArrays per fan from client
// arrays, or immediate mode with "--novertexarrays") and the frame that selects the
// nodes and walks them.
#include <GL/gl.h>

#include <cstring>

#include "render/model_draw.h"
#include "render/terrain_lod.h"

// The client arrays every fan is copied into; the frame points GL at them once.
static float fan_vertices[terrain_fan_points][3];
static float fan_uvs[terrain_fan_points][2];

static void terrain_bind_ground_texture(void *, uint32_t texture) {
  glDisable(GL_BLEND);
  glEnable(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, texture);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
}

static void terrain_fan_immediate(void *, const terrain_fan *f) {
  glBegin(GL_TRIANGLE_FAN);
  for (int32_t k = 0; k < f->count; k++) {
    glTexCoord2fv(f->uvs[k]);
    glVertex3fv(f->vertices[k]);
  }
  glEnd();
}

static void terrain_fan_arrays(void *, const terrain_fan *f) {
  memcpy(fan_vertices, f->vertices, sizeof(float) * 3 * (size_t)f->count);
  memcpy(fan_uvs, f->uvs, sizeof(float) * 2 * (size_t)f->count);
  glDrawArrays(GL_TRIANGLE_FAN, 0, f->count);
}

void terrain_draw(terrain *t) {
  static const terrain_fan_sink immediate = {terrain_bind_ground_texture, terrain_fan_immediate, nullptr};
  static const terrain_fan_sink arrays = {terrain_bind_ground_texture, terrain_fan_arrays, nullptr};
  glColor4f(1, 1, 1, 1);
  if (!immediate_mode) {
    glVertexPointer(3, GL_FLOAT, 0, fan_vertices);
    glTexCoordPointer(2, GL_FLOAT, 0, fan_uvs);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
  }
  terrain_lod_select(t);
  terrain_draw_fans(t, immediate_mode ? &immediate : &arrays);
  glDisableClientState(GL_VERTEX_ARRAY);
  glDisableClientState(GL_TEXTURE_COORD_ARRAY);
  glDisableClientState(GL_COLOR_ARRAY);
}
