// Skinning: a mesh with bone weights is deformed from its bind pose for a pose of
// bones, each vertex the weighted sum of where its bones carry it.
#include <cmath>
#include <cstdlib>

#include "data/model.h"
#include "data/model_vec.h"

enum { skin_stack_bones = 64 };  // bones whose offsets fit on the stack

// Bone b carries a bind-pose point q to R_b^T (q - o0_b) + o_b = R_b^T q + c_b; the
// offsets c_b are the same for every vertex, so they are worked out once per pose.
static void bone_offsets(float *c, const float *bind_origins, const float *origins, const float *rotations,
                         int bones) {
  for (int b = 0; b < bones; b++) {
    const float *r = rotations + 9 * b, *o0 = bind_origins + 3 * b, *o = origins + 3 * b;
    c[3 * b] = o[0] - (o0[0] * r[0] + o0[1] * r[3] + o0[2] * r[6]);
    c[3 * b + 1] = o[1] - (o0[0] * r[1] + o0[1] * r[4] + o0[2] * r[7]);
    c[3 * b + 2] = o[2] - (o0[0] * r[2] + o0[1] * r[5] + o0[2] * r[8]);
  }
}

// d turned by the transpose of the row-major m.
static inline void turn(float *__restrict out, const float *__restrict m, const float *__restrict d) {
  out[0] = d[0] * m[0] + d[1] * m[3] + d[2] * m[6];
  out[1] = d[0] * m[1] + d[1] * m[4] + d[2] * m[7];
  out[2] = d[0] * m[2] + d[1] * m[5] + d[2] * m[8];
}

// Every vector of the array made unit. The common case runs without a branch so the
// square roots pipeline; a vector too short or too long for it is redone exactly.
static void normalize_all(float *__restrict v, size_t count) {
  int odd = 0;
  for (size_t i = 0; i < count; i++) {
    float *x = v + 3 * i;
    float square = x[0] * x[0] + x[1] * x[1] + x[2] * x[2];
    int ok = square > 1e-30f && square < 1e30f;
    odd |= !ok;
    float inverse = 1.0f / std::sqrt(ok ? square : 1.0f);
    x[0] *= inverse;
    x[1] *= inverse;
    x[2] *= inverse;
  }
  if (!odd) return;
  for (size_t i = 0; i < count; i++) {
    float *x = v + 3 * i;
    float square = x[0] * x[0] + x[1] * x[1] + x[2] * x[2];
    if (!(square > 1e-30f && square < 1e30f)) model_vec_normalize(x);
  }
}

void model_skin(model *mesh, const float *bind_origins, const float *origins, const float *rotations,
                int bones) {
  if (!mesh || bones <= 0 || bones != mesh->weight_count) return;
  float stack[3 * skin_stack_bones];
  float *c = bones <= skin_stack_bones ? stack : (float *)xmalloc(sizeof(float) * 3 * (size_t)bones);
  bone_offsets(c, bind_origins, origins, rotations, bones);
  size_t v_count = (size_t)mesh->vertex_count;
  float *__restrict out_p = mesh->positions, *__restrict out_n = mesh->normals,
                    *__restrict out_t = mesh->tangents;
  const float *__restrict bind_p = out_p + 3 * v_count, *__restrict bind_n = out_n + 3 * v_count,
                          *__restrict bind_t = out_t + 3 * v_count, *__restrict weights = mesh->weights;
  for (size_t i = 0; i < v_count; i++) {
    // The weighted blend of the vertex's bones, applied once to all three vectors.
    const float *w = weights + i * (size_t)bones;
    float m[9] = {0, 0, 0, 0, 0, 0, 0, 0, 0}, shift[3] = {0, 0, 0};
    for (int b = 0; b < bones; b++) {
      if (!(w[b] > 0)) continue;
      const float *r = rotations + 9 * b;
      for (int k = 0; k < 9; k++) m[k] += w[b] * r[k];
      for (int k = 0; k < 3; k++) shift[k] += w[b] * c[3 * b + k];
    }
    float *p = out_p + 3 * i, *n = out_n + 3 * i, *t = out_t + 3 * i;
    turn(p, m, bind_p + 3 * i);
    for (int k = 0; k < 3; k++) p[k] += shift[k];
    turn(n, m, bind_n + 3 * i);
    turn(t, m, bind_t + 3 * i);
  }
  normalize_all(out_n, v_count);
  normalize_all(out_t, v_count);
  if (c != stack) free(c);
}
