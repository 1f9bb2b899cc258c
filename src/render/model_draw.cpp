// Sending models to OpenGL: the two drawing passes over a model's meshes, display
// lists for static meshes, client arrays or immediate mode for the rest, and the
// wireframes of the editor.
#include "render/model_draw.h"

#include "platform/gl_extensions.h"

model_draw_stats model_stats;
int immediate_mode;

static const float shininess_min = 0.125f;

// The tangents ride on texture unit 1, for the normal-mapping programs only.
static int tangents_sent(void) { return gl_use_shaders && gl_texture_units > 1; }

// A mesh that drawing never rewrites: unskinned, and not one whose texture coordinates
// become the reflection map at every draw (a reflective mesh without shader programs).
static int mesh_is_static(const model *mesh) {
  return mesh->weight_count == 0 && (gl_use_shaders || mesh->shininess >= 0);
}

// Compiled on the first draw, so a model loaded without a GL context still gets one
// once there is something to draw into.
static void mesh_compile(model *mesh) {
  GLuint list = glGenLists(1);
  if (!list) return;
  glNewList(list, GL_COMPILE);
  model_draw_arrays(mesh);
  glEndList();
  mesh->display_list = list;
}

void model_draw_mesh(model *mesh) {
  model_stats.vertices += mesh->vertex_count;
  model_stats.triangles += mesh->triangle_count;
  if (!gl_context_present) return;
  if (!mesh->display_list && mesh_is_static(mesh)) mesh_compile(mesh);
  if (mesh->display_list)
    glCallList(mesh->display_list);
  else if (immediate_mode)
    model_draw_immediate(mesh);
  else
    model_draw_arrays(mesh);
}

void model_draw_arrays(const model *mesh) {
  glVertexPointer(3, GL_FLOAT, 0, mesh->positions);
  glTexCoordPointer(2, GL_FLOAT, 0, mesh->uvs);
  glNormalPointer(GL_FLOAT, 0, mesh->normals);
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_TEXTURE_COORD_ARRAY);
  glEnableClientState(GL_NORMAL_ARRAY);
  int tangents = tangents_sent();
  if (tangents) {
    gl_ext_procs.glActiveTextureARB(GL_TEXTURE1_ARB);
    gl_ext_procs.glClientActiveTextureARB(GL_TEXTURE1_ARB);
    glTexCoordPointer(3, GL_FLOAT, 0, mesh->tangents);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
  }
  glDrawElements(GL_TRIANGLES, 3 * mesh->triangle_count, GL_UNSIGNED_INT, mesh->triangles);
  if (tangents) {
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    gl_ext_procs.glActiveTextureARB(GL_TEXTURE0_ARB);
    gl_ext_procs.glClientActiveTextureARB(GL_TEXTURE0_ARB);
  }
  glDisableClientState(GL_VERTEX_ARRAY);
  glDisableClientState(GL_TEXTURE_COORD_ARRAY);
  glDisableClientState(GL_NORMAL_ARRAY);
}

void model_draw_immediate(const model *mesh) {
  int tangents = tangents_sent();
  glBegin(GL_TRIANGLES);
  for (int32_t i = 0; i < 3 * mesh->triangle_count; i++) {
    size_t v = (size_t)mesh->triangles[i];
    if (tangents) gl_ext_procs.glMultiTexCoord3fvARB(GL_TEXTURE1_ARB, mesh->tangents + 3 * v);
    glNormal3fv(mesh->normals + 3 * v);
    glTexCoord2fv(mesh->uvs + 2 * v);
    glVertex3fv(mesh->positions + 3 * v);
  }
  glEnd();
}

void model_draw(model *m, const float eye[3], const float position[3], const float orientation[9]) {
  model_draw_ex(m, eye, position, orientation, nullptr, nullptr, nullptr, 0);
}

void model_draw_rot(model *m, const float eye[3], const float position[3], const float orientation[9]) {
  model_draw_rot_ex(m, eye, position, orientation, nullptr, nullptr, nullptr, 0);
}

// The mesh colour is the specular colour; ambient and diffuse stay as the caller set them.
void model_draw_ex(model *m, const float eye[3], const float position[3], const float orientation[9],
                   const float *bind_origins, const float *origins, const float *rotations, int bones) {
  if (!m) return;
  for (model *mesh = model_choose_lod(m, position, camera_eye); mesh && mesh->shininess != -1;
       mesh = mesh->next_mesh) {
    glMaterialfv(GL_FRONT, GL_SPECULAR, mesh->colour);
    glMaterialf(GL_FRONT, GL_SHININESS, mesh->shininess > shininess_min ? mesh->shininess : shininess_min);
    if (bones > 0) model_skin(mesh, bind_origins, origins, rotations, bones);
    model_draw_mesh(mesh);
  }
}

// Posed before it is mapped, so the reflections follow this frame's pose.
void model_draw_rot_ex(model *m, const float eye[3], const float position[3], const float orientation[9],
                       const float *bind_origins, const float *origins, const float *rotations, int bones) {
  if (!m) return;
  for (model *mesh = model_choose_lod(m, position, camera_eye); mesh; mesh = mesh->next_mesh) {
    if (mesh->shininess != -1) continue;
    if (bones > 0) model_skin(mesh, bind_origins, origins, rotations, bones);
    if (!gl_use_shaders) model_reflection_map(mesh, eye, position, orientation);
    const float *c = mesh->colour;
    glColor4f(c[3] * c[0], c[3] * c[1], c[3] * c[2], 1);
    model_draw_mesh(mesh);
  }
}

void model_draw_wireframe(const model *m) {
  if (!m) return;
  for (int32_t i = 0; i < m->triangle_count; i++) {
    glBegin(GL_LINE_LOOP);
    for (int k = 0; k < 3; k++) glVertex3fv(m->positions + 3 * (size_t)m->triangles[3 * i + k]);
    glEnd();
  }
}
