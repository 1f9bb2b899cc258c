// Drawing models: the ordinary pass and the reflective pass of a model at its level of
// detail, one mesh sent by display list, vertex arrays or immediate mode, and the
// editor's wireframes. The caller sets up the model-view transform; the position and
// orientation given here only choose the detail and place the reflections.
#pragma once

#include <cstdint>

#include "data/model.h"

// Vertices and triangles sent since the renderer last zeroed them (once per frame).
struct model_draw_stats {
  int32_t vertices;
  int32_t triangles;
};
extern model_draw_stats model_stats;

// "--novertexarrays": meshes without a display list are sent vertex by vertex.
extern int immediate_mode;
// The eye of the last drawn view, from which the level of detail is measured. The
// scene renderer keeps it.
extern float camera_eye[3];

// Orientation: 3 x 3 in rows, a model point p lying at orientation x p + position.
// Bones: bind and current origins (xyz each) and rotations (9 each) of a pose; a bone
// count of 0 draws the mesh as it is.
void model_draw(model *m, const float eye[3], const float position[3], const float orientation[9]);
void model_draw_rot(model *m, const float eye[3], const float position[3], const float orientation[9]);
// First pass: the meshes up to the first reflective one, each with its own specular
// colour and shininess.
void model_draw_ex(model *m, const float eye[3], const float position[3], const float orientation[9],
                   const float *bind_origins, const float *origins, const float *rotations, int bones);
// Second pass: only the reflective meshes, tinted by their colour and alpha; without
// shader programs their texture coordinates become the reflection map first.
void model_draw_rot_ex(model *m, const float eye[3], const float position[3], const float orientation[9],
                       const float *bind_origins, const float *origins, const float *rotations, int bones);

// Counts one mesh and sends it; a static mesh is compiled into a display list the first
// time it is drawn.
void model_draw_mesh(model *mesh);
void model_draw_arrays(const model *mesh);
void model_draw_immediate(const model *mesh);
// Each triangle of the first mesh as a line loop.
void model_draw_wireframe(const model *m);
