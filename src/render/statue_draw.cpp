// The statues' two passes. Statues are drawn in array order and textures are bound
// only when they change, so statues that share textures should lie next to each other
// in the statues file; the binds show in the render statistics.
#include "data/config.h"
#include "data/model.h"
#include "platform/gl_extensions.h"
#include "render/model_draw.h"
#include "render/object_draw.h"
#include "render/scene.h"
#include "render/shaders.h"

// Above this "Model Geometric Detail" statues have no distance limit.
static const float statue_detail_unlimited = 10;
// No texture id is ever this, so the first statue always binds its own.
static const uint32_t nothing_bound = 0xffffffffu;

int statue_within_detail(const statue *s, const float eye[3], float detail) {
  if (detail > statue_detail_unlimited) return 1;
  float dx = s->x - eye[0], dy = s->y - eye[1], dz = s->z - eye[2];
  float limit = 20 * detail * detail;
  return dx * dx + dy * dy + dz * dz <= limit * limit;
}

int statue_in_pass(const statue *s, int environment) {
  if (!s->model) return 0;
  return !environment || model_is_translucent(s->model);
}

void statue_draw(const statue *s, const float eye[3], int environment) {
  if (!statue_within_detail(s, eye, (float)setting_model_detail.value)) return;
  const float position[3] = {s->x, s->y, s->z};
  // The orientation's columns are the statue's axes: GL's column-major layout of it.
  GLfloat axes[16] = {0};
  for (int row = 0; row < 3; row++)
    for (int column = 0; column < 3; column++) axes[column * 4 + row] = s->orientation[row * 3 + column];
  axes[15] = 1;
  glPushMatrix();
  glTranslatef(s->x, s->y, s->z);
  glMultMatrixf(axes);
  glColor4f(1, 1, 1, 1);
  if (environment)
    model_draw_rot(s->model, eye, position, s->orientation);
  else
    model_draw(s->model, eye, position, s->orientation);
  glPopMatrix();
}

static statue *statue_at(int32_t i) { return (statue *)growable_array_get(&statues, i); }

static void statues_draw_lit(const float eye[3]) {
  if (gl_use_shaders) shader_use(SHADER_LIT);
  glEnable(GL_LIGHTING);
  glEnable(GL_LIGHT0);
  const GLfloat material[4] = {1, 1, 1, bike_draw_alpha};
  glMaterialfv(GL_FRONT, GL_AMBIENT, material);
  glMaterialfv(GL_FRONT, GL_DIFFUSE, material);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glEnable(GL_TEXTURE_2D);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  uint32_t bound = nothing_bound;
  for (int32_t i = 0; i < statues.count; i++) {
    statue *s = statue_at(i);
    if (!statue_in_pass(s, 0)) continue;
    if (s->texture != bound) {
      glBindTexture(GL_TEXTURE_2D, s->texture);
      bound = s->texture;
      texture_changes++;
    }
    // The maps go on units 1 and 2 and pick the lit program that reads them.
    shader_maps_use_lit(s->normal_map, s->specular_map);
    statue_draw(s, eye, 0);
  }
}

static void statues_draw_environment(const float eye[3]) {
  // Empties the map units the lit pass left bound and selects the environment program.
  shader_maps_use_env(0);
  glDisable(GL_LIGHTING);
  glBlendFunc(GL_ONE, GL_ONE);
  glBindTexture(GL_TEXTURE_2D, sky_textures[sky_environment]);
  for (int32_t i = 0; i < statues.count; i++) {
    statue *s = statue_at(i);
    if (!statue_in_pass(s, 1)) continue;
    texture_changes += shader_maps_use_env(s->normal_map);
    statue_draw(s, eye, 1);
  }
  if (gl_use_shaders) shader_use(SHADER_FIXED);
  glDisable(GL_BLEND);
}

void statues_draw(const float eye[3]) {
  statues_draw_lit(eye);
  statues_draw_environment(eye);
}
