// One ground triangle as the depth tests see it: its vertices, edge directions,
// outward in-plane edge normals and face normal, worked out once per test.
#pragma once

#include "sim/collide_vec.h"

struct collide_triangle {
  const float *vertex[3];  // T0, T1, T2
  float edge[3][3];        // E_i = T_(i+1) - T_i
  float outward[3][3];     // e_i = E_i x n: points away from the triangle in its plane
  float normal[3];         // n = (T1 - T0) x (T2 - T0), not unit length
  float unit_normal[3];    // n / |n|
};

inline void collide_triangle_init(collide_triangle *t, const float triangle[9]) {
  static const float up[3] = {0, 1, 0};
  for (int i = 0; i < 3; i++) t->vertex[i] = triangle + 3 * i;
  for (int i = 0; i < 3; i++) cv_sub(t->edge[i], t->vertex[(i + 1) % 3], t->vertex[i]);
  float second[3];
  cv_sub(second, t->vertex[2], t->vertex[0]);
  cv_cross(t->normal, t->edge[0], second);
  for (int i = 0; i < 3; i++) cv_cross(t->outward[i], t->edge[i], t->normal);
  cv_unit_or(t->unit_normal, t->normal, up);
}

inline int collide_triangle_outside_edge(const collide_triangle *t, int i, const float x[3]) {
  float d[3];
  cv_sub(d, x, t->vertex[i]);
  return cv_dot(d, t->outward[i]) > 0;
}

inline int collide_triangle_inside_edges(const collide_triangle *t, const float x[3]) {
  for (int i = 0; i < 3; i++)
    if (collide_triangle_outside_edge(t, i, x)) return 0;
  return 1;
}

// Inside the upright prism over the triangle: the edge planes stand vertical,
// e'_i = E_i x (0, 1, 0) = (-E_z, 0, E_x).
inline int collide_triangle_inside_vertical_prism(const collide_triangle *t, const float x[3]) {
  for (int i = 0; i < 3; i++) {
    const float *e = t->edge[i];
    float d[3];
    cv_sub(d, x, t->vertex[i]);
    if (-d[0] * e[2] + d[2] * e[0] > 0) return 0;
  }
  return 1;
}

// Signed distance of x in front of the face plane, in units of |n|.
inline float collide_triangle_height(const collide_triangle *t, const float x[3]) {
  float d[3];
  cv_sub(d, x, t->vertex[0]);
  return cv_dot(d, t->normal);
}
