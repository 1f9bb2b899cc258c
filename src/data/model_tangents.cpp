// Per-vertex tangents for the normal-mapping shaders: the direction in which the
// texture's u grows across each triangle, summed over the triangles of a vertex.
#include <cmath>
#include <cstring>

#include "data/model.h"
#include "data/model_vec.h"

static const float degenerate_uv = 1.0f / 1048576;  // 2^-20

static void sub3(float out[3], const float *a, const float *b) {
  out[0] = a[0] - b[0];
  out[1] = a[1] - b[1];
  out[2] = a[2] - b[2];
}

static void cross3(float out[3], const float a[3], const float b[3]) {
  out[0] = a[1] * b[2] - a[2] * b[1];
  out[1] = a[2] * b[0] - a[0] * b[2];
  out[2] = a[0] * b[1] - a[1] * b[0];
}

// A triangle whose texture coordinates span no area still leans its vertices'
// tangents a little along its longer edge, so they keep a direction of their own.
static void edge_tangent(float t[3], const float e1[3], const float e2[3]) {
  float l1 = model_vec_length_squared(e1), l2 = model_vec_length_squared(e2);
  const float *longer = l1 > l2 ? e1 : e2;
  if (l1 == 0 && l2 == 0) {
    t[0] = degenerate_uv;
    t[1] = t[2] = 0;
    return;
  }
  memcpy(t, longer, sizeof(float) * 3);
  model_vec_normalize(t);
  for (int k = 0; k < 3; k++) t[k] *= degenerate_uv;
}

static void triangle_tangent(float t[3], const model *mesh, const int32_t *corner) {
  const float *p0 = mesh->positions + 3 * corner[0], *p1 = mesh->positions + 3 * corner[1],
              *p2 = mesh->positions + 3 * corner[2];
  const float *uv0 = mesh->uvs + 2 * corner[0], *uv1 = mesh->uvs + 2 * corner[1],
              *uv2 = mesh->uvs + 2 * corner[2];
  float e1[3], e2[3];
  sub3(e1, p1, p0);
  sub3(e2, p2, p0);
  float du1 = uv1[0] - uv0[0], dv1 = uv1[1] - uv0[1];
  float du2 = uv2[0] - uv0[0], dv2 = uv2[1] - uv0[1];
  float d = du1 * dv2 - du2 * dv1;
  if (!(std::fabs(d) >= degenerate_uv)) {
    edge_tangent(t, e1, e2);
    return;
  }
  float b[3];
  for (int k = 0; k < 3; k++) {
    t[k] = (e1[k] * dv2 - e2[k] * dv1) / d;
    b[k] = (e2[k] * du1 - e1[k] * du2) / d;
  }
  // Mirrored texture space: keep the tangent on the side the normal map expects.
  float tb[3], face[3];
  cross3(tb, t, b);
  cross3(face, e1, e2);
  if (!(tb[0] * face[0] + tb[1] * face[1] + tb[2] * face[2] > 0))
    for (int k = 0; k < 3; k++) t[k] = -t[k];
}

void model_compute_tangents(model *mesh) {
  int32_t v_count = mesh->vertex_count;
  memset(mesh->tangents, 0, sizeof(float) * 3 * (size_t)v_count);
  for (int32_t i = 0; i < mesh->triangle_count; i++) {
    const int32_t *corner = mesh->triangles + 3 * (size_t)i;
    float t[3];
    triangle_tangent(t, mesh, corner);
    for (int c = 0; c < 3; c++)
      for (int k = 0; k < 3; k++) mesh->tangents[3 * (size_t)corner[c] + k] += t[k];
  }
  // A vertex no triangle uses keeps the fixed direction of a zero vector.
  for (int32_t i = 0; i < v_count; i++) model_vec_normalize(mesh->tangents + 3 * (size_t)i);
  if (mesh->weight_count > 0)
    memcpy(mesh->tangents + 3 * (size_t)v_count, mesh->tangents, sizeof(float) * 3 * (size_t)v_count);
}
