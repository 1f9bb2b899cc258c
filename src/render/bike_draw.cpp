// Drawing one bike and rider: the lit pass over the parts the mode shows, then the
// additive reflection pass over those with reflective meshes, texture groups bound
// once each. The rider body is drawn at its tilted pose without being moved, so the
// physics finds every body exactly as it left it.
#include "render/bike_draw.h"

#include "data/console.h"
#include "data/track_objects.h"
#include "platform/gl_extensions.h"
#include "render/model_draw.h"
#include "render/scene.h"
#include "render/shaders.h"

float bike_draw_alpha = 1.0f;

// Where the rider's parts of one drawing are placed.
struct bike_draw_pose {
  body_pose rider;           // the rider body as drawn, tilted when leaning back
  rider_bones bones;         // the skinned rider's pose
  float head_position[3];    // the helmet's place, ft
  float head_rotation[9];    // the helmet's turn, rows
};

// The textures of a group: base, normal map, specular map.
static void group_textures(const bike *b, int32_t group, uint32_t textures[3]) {
  const uint32_t table[5][3] = {
      {b->graphics_texture, b->graphics_normal_map, b->graphics_specular_map},
      {b->wheel_texture, b->wheel_normal_map, b->wheel_specular_map},
      {b->gear_texture, b->gear_normal_map, b->gear_specular_map},
      {b->helmet_texture, b->helmet_normal_map, b->helmet_specular_map},
      {b->number_texture, 0, 0},
  };
  for (int k = 0; k < 3; k++) textures[k] = table[group][k];
}

// A 3 x 3 in rows and a position as the OpenGL matrix (columns) that places the model.
static void gl_matrix_from(const float position[3], const float rotation[9], float m[16]) {
  for (int column = 0; column < 3; column++) {
    for (int row = 0; row < 3; row++) m[column * 4 + row] = rotation[row * 3 + column];
    m[column * 4 + 3] = 0;
  }
  for (int row = 0; row < 3; row++) m[12 + row] = position[row];
  m[15] = 1;
}

void body_gl_transform(dBodyID body, float position[3], float rotation[9]) {
  const dReal *p = dBodyGetPosition(body), *r = dBodyGetRotation(body);
  for (int k = 0; k < 3; k++) position[k] = (float)p[k];
  for (int row = 0; row < 3; row++)
    for (int column = 0; column < 3; column++) rotation[row * 3 + column] = (float)r[row * 4 + column];
  float m[16];
  gl_matrix_from(position, rotation, m);
  glPushMatrix();
  glMultMatrixf(m);
}

// Both count their binds in the render statistics.
void bike_bind_part_textures(uint32_t base, uint32_t normal_map, uint32_t specular_map) {
  texture_changes += shader_maps_use_lit(normal_map, specular_map);
  glBindTexture(GL_TEXTURE_2D, base);
  texture_changes++;
}

void bike_bind_skin_textures(uint32_t normal_map) { texture_changes += shader_maps_use_env(normal_map); }

// One part in either pass: rigid parts at their body or the head, skinned ones in the
// world with the rider's bones.
static void part_draw(const bike *b, const bike_draw_part *part, const bike_draw_pose *pose, const float eye[3],
                      int reflective) {
  if (part->place == bike_place_skinned) {
    const float *rest = &b->info.rest_pose[0][0];
    const float *origins = &pose->bones.positions[0][0], *frames = &pose->bones.frames[0][0];
    if (reflective)
      model_draw_rot_ex(part->m, eye, pose->rider.position, pose->rider.rotation, rest, origins, frames,
                        rider_bone_count);
    else
      model_draw_ex(part->m, eye, pose->rider.position, pose->rider.rotation, rest, origins, frames,
                    rider_bone_count);
    return;
  }
  float position[3], rotation[9];
  if (part->place == bike_place_head) {
    for (int k = 0; k < 3; k++) position[k] = pose->head_position[k];
    for (int k = 0; k < 9; k++) rotation[k] = pose->head_rotation[k];
    float m[16];
    gl_matrix_from(position, rotation, m);
    glPushMatrix();
    glMultMatrixf(m);
  } else {
    body_gl_transform(b->bodies[part->place], position, rotation);
  }
  if (reflective)
    model_draw_rot(part->m, eye, position, rotation);
  else
    model_draw(part->m, eye, position, rotation);
  glPopMatrix();
}

static void lit_pass(const bike *b, const bike_draw_part *parts, int32_t count, const bike_draw_pose *pose,
                     const float eye[3]) {
  const float colour[4] = {1, 1, 1, bike_draw_alpha};
  glEnable(GL_LIGHTING);
  glMaterialfv(GL_FRONT, GL_AMBIENT_AND_DIFFUSE, colour);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glEnable(GL_TEXTURE_2D);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  int32_t bound = -1;
  for (int32_t i = 0; i < count; i++) {
    if (parts[i].group != bound) {
      uint32_t textures[3];
      group_textures(b, parts[i].group, textures);
      bike_bind_part_textures(textures[0], textures[1], textures[2]);
      bound = parts[i].group;
    }
    part_draw(b, &parts[i], pose, eye, 0);
  }
}

// Adds the sky's reflection on the reflective meshes, whatever the bike's opacity.
static void environment_pass(const bike *b, const bike_draw_part *parts, int32_t count, const bike_draw_pose *pose,
                             const float eye[3]) {
  glDisable(GL_LIGHTING);
  glBlendFunc(GL_ONE, GL_ONE);
  if (gl_use_shaders) shader_use(SHADER_FIXED);
  glBindTexture(GL_TEXTURE_2D, sky_textures[sky_environment]);
  texture_changes++;
  int32_t bound = -1;
  for (int32_t i = 0; i < count; i++) {
    if (!model_is_translucent(parts[i].m)) continue;
    if (parts[i].group != bound) {
      uint32_t textures[3];
      group_textures(b, parts[i].group, textures);
      bike_bind_skin_textures(textures[1]);
      bound = parts[i].group;
    }
    part_draw(b, &parts[i], pose, eye, 1);
  }
}

void bike_draw(bike *b, int32_t mode, const float eye[3]) {
  bike_draw_part parts[bike_draw_parts_max];
  int32_t count = bike_draw_parts(b, mode, parts);
  bike_draw_pose pose;
  rider_tilt_pose(b, &pose.rider);
  int skinned = 0, head = 0;
  for (int32_t i = 0; i < count; i++) {
    skinned |= parts[i].place == bike_place_skinned;
    head |= parts[i].place == bike_place_head;
  }
  if (skinned) rider_bones_pose(b, &pose.rider, &pose.bones);
  if (head) rider_head_pose(b, &pose.rider, pose.head_position, pose.head_rotation);

  lit_pass(b, parts, count, &pose, eye);
  environment_pass(b, parts, count, &pose, eye);
  if (gl_use_shaders) shader_use(SHADER_FIXED);
  if (log_verbose >= 2) bike_draw_robot_line(b);
}
