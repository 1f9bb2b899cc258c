// The world renderer: one frame from one camera, as a list of its passes. It ends in
// camera space with fog off and the depth test passing always, so whatever 2-D layer
// comes next is never hidden.
#include <GL/gl.h>

#include "data/console.h"
#include "data/terrain.h"
#include "data/texture.h"
#include "data/track_objects.h"
#include "platform/gl_extensions.h"
#include "render/ground_textures.h"
#include "render/object_draw.h"
#include "render/scene.h"
#include "render/shaders.h"
#include "render/terrain_lod.h"
#include "sim/race_globals.h"

static void counters_reset(void) {
  model_stats.vertices = model_stats.triangles = 0;
  billboards_drawn = texture_changes = shader_changes = 0;
}

static void camera_publish(const float eye[3], const float rot[9]) {
  for (int i = 0; i < 3; i++) camera_eye[i] = eye[i];
  for (int i = 0; i < 9; i++) camera_rot[i] = rot[i];
  terrain *t = track_terrain;
  for (int i = 0; i < 3; i++) t->eye[i] = eye[i], t->view_dir[i] = -rot[i * 3 + 2];
}

// World to camera: the transpose of rot, which in OpenGL's column order is rot's rows.
static void camera_rotation_load(const float rot[9]) {
  const GLfloat m[16] = {rot[0], rot[1], rot[2], 0, rot[3], rot[4], rot[5], 0,
                         rot[6], rot[7], rot[8], 0, 0,      0,      0,      1};
  glLoadIdentity();
  glMultMatrixf(m);
}

// Light 0 is the sun, a directional light in world coordinates.
static void sun_light_set(void) {
  const track_lighting_record &l = track_lighting;
  const GLfloat position[4] = {l.sun_vector[0], l.sun_vector[1], l.sun_vector[2], 0};
  const GLfloat ambient[4] = {l.ambient[0], l.ambient[1], l.ambient[2], 1};
  const GLfloat colour[4] = {l.sun_color[0], l.sun_color[1], l.sun_color[2], 1};
  const GLfloat global[4] = {l.global_ambient[0], l.global_ambient[1], l.global_ambient[2], 1};
  glLightfv(GL_LIGHT0, GL_POSITION, position);
  glLightfv(GL_LIGHT0, GL_AMBIENT, ambient);
  glLightfv(GL_LIGHT0, GL_DIFFUSE, colour);
  glLightfv(GL_LIGHT0, GL_SPECULAR, colour);
  glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, GL_TRUE);
  glLightModelfv(GL_LIGHT_MODEL_AMBIENT, global);
}

void render_scene(const float eye[3], const float rot[9], int32_t viewer) {
  counters_reset();
  scene_animate_track_side();
  textures_animate(race_current_tick);
  camera_publish(eye, rot);
  terrain_update_ground_textures(track_terrain);
  view_set_projection((float)view_width, (float)view_height);
  camera_rotation_load(rot);
  if (gl_use_shaders) shader_set_envmat(rot);

  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_ALWAYS);
  if (flat_shading)
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  else
    sky_box_draw();

  int fog = fog_density > 0;
  if (fog) glEnable(GL_FOG);
  glTranslatef(-eye[0], -eye[1], -eye[2]);
  terrain_draw(track_terrain);

  sun_light_set();
  glDepthFunc(GL_LEQUAL);
  glEnable(GL_ALPHA_TEST);
  glAlphaFunc(GL_GEQUAL, 0.75f);

  scene_bike_plan plan;
  scene_bike_plan_make(viewer, &plan);
  scene_bikes_draw_opaque(&plan, eye);
  statues_draw(eye);
  glDisable(GL_ALPHA_TEST);
  scene_billboards_draw(eye, rot);
  scene_bikes_draw_translucent(&plan, eye);
  if (gl_use_shaders) shader_use(0);
  if (log_verbose >= 2) scene_racing_lines_draw(eye);

  if (fog) glDisable(GL_FOG);
  glLoadIdentity();
  glDepthFunc(GL_ALWAYS);
  render_lens_flares(eye, rot);
}
