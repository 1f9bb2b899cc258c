// The reflection map of a reflective mesh drawn without shader programs: each
// vertex's texture coordinates become the spot of the angular sky map (zenith in the
// middle, straight down on the circle of radius 0.5) that its reflected view ray meets.
#include <cmath>

#include "data/model.h"
#include "data/model_vec.h"

static const double inverse_two_pi = 0.15915494309189535;

// The texture spot of the world direction w (unit length). Straight up or down the
// horizontal direction is undefined; the x axis stands in for it.
static void angular_map(float uv[2], const float w[3]) {
  double a = model_acos_clamped(w[1]) * inverse_two_pi;
  double h = std::sqrt((double)w[0] * w[0] + (double)w[2] * w[2]);
  double hx = h > 0 ? w[0] / h : 1, hz = h > 0 ? w[2] / h : 0;
  uv[0] = (float)(0.5 + a * hx);
  uv[1] = (float)(0.5 + a * hz);
}

void model_reflection_map(model *mesh, const float eye[3], const float position[3],
                          const float orientation[9]) {
  const float *r = orientation;
  float d[3] = {position[0] - eye[0], position[1] - eye[1], position[2] - eye[2]};
  // The eye's offset from the model's origin, in the model's frame.
  float offset[3] = {d[0] * r[0] + d[1] * r[3] + d[2] * r[6], d[0] * r[1] + d[1] * r[4] + d[2] * r[7],
                     d[0] * r[2] + d[1] * r[5] + d[2] * r[8]};
  for (int32_t i = 0; i < mesh->vertex_count; i++) {
    const float *p = mesh->positions + 3 * (size_t)i, *n = mesh->normals + 3 * (size_t)i;
    float v[3] = {p[0] + offset[0], p[1] + offset[1], p[2] + offset[2]};
    float dot = 2 * (n[0] * v[0] + n[1] * v[1] + n[2] * v[2]);
    float rv[3] = {v[0] - dot * n[0], v[1] - dot * n[1], v[2] - dot * n[2]};
    float w[3] = {r[0] * rv[0] + r[1] * rv[1] + r[2] * rv[2], r[3] * rv[0] + r[4] * rv[1] + r[5] * rv[2],
                  r[6] * rv[0] + r[7] * rv[1] + r[8] * rv[2]};
    model_vec_normalize(w);
    angular_map(mesh->uvs + 2 * (size_t)i, w);
  }
}
