// A wheel against one ground triangle. The wheel is a torus: its ring circle swept
// by the tyre's tube. The ring point deepest towards the face decides which of the
// cases applies: ring clear of the face, ring cutting it, ring sunk below it.
#include "sim/collide_geometry.h"
#include "sim/collide_triangle.h"

// The edge-crossing contact reports a depth just short of the tube radius.
static const float crossing_margin = 9.536743e-07f;  // 2^-20

// v without its component along a; a zero axis removes nothing.
static void remove_axis(float v[3], const float a[3]) {
  float aa = cv_dot(a, a);
  if (aa > 0) cv_add_scaled(v, v, -cv_dot(v, a) / aa, a);
}

// Some direction across the axis at least sqrt(radius * 10^-6) long: the first of
// (R b0, R b1, R b2), b the bits of k = 1, 2, ..., with its axial part removed.
static void across_axis(float v[3], const float a[3], float radius) {
  for (int k = 1; k < 8; k++) {
    cv_set(v, radius * (float)(k & 1), radius * (float)((k >> 1) & 1), radius * (float)((k >> 2) & 1));
    remove_axis(v, a);
    if (cv_dot(v, v) >= radius * 1e-6f) return;
  }
}

void circle_closest_point(float out[3], const float c[3], const float a[3], float radius, const float x[3]) {
  float v[3];
  cv_sub(v, x, c);
  remove_axis(v, a);
  // On the axis every ring point is nearest: any one will do.
  if (cv_dot(v, v) < radius * 1e-6f) across_axis(v, a, radius);
  float length = cv_length(v);
  if (length > 0)
    cv_add_scaled(out, c, radius / length, v);
  else
    cv_copy(out, c);
}

int line_plane_intersect(float out[3], const float p[3], const float d[3], const float q[3], const float n[3]) {
  float dn = cv_dot(d, n);
  if (dn == 0) {
    cv_copy(out, p);
    return 0;
  }
  float pq[3];
  cv_sub(pq, q, p);
  cv_add_scaled(out, p, cv_dot(pq, n) / dn, d);
  return 1;
}

// Unit direction in the wheel plane towards the face: the face normal's part in the
// wheel plane, turned against the face. A wheel lying flat has no such part; every
// ring point is then equally deep and any direction across the axle serves.
static void deepest_direction(float out[3], const float n[3], const float a[3], float radius) {
  float d[3];
  cv_cross(d, n, a);
  cv_cross(d, d, a);
  if (cv_dot(d, n) > 0) cv_negate(d);
  // Rounding leaves a nearly flat wheel's direction off the wheel plane.
  remove_axis(d, a);
  float length = cv_length(d);
  if (!(length > 0) || !std::isfinite(length)) {
    across_axis(d, a, radius);
    length = cv_length(d);
  }
  if (length > 0)
    cv_set(out, d[0] / length, d[1] / length, d[2] / length);
  else
    cv_set(out, 0, -1, 0);
}

// The ring point nearest to x moved by -tube along the normal.
static void tube_point(float point[3], const float c[3], const float a[3], float ring, float tube,
                       const float x[3], const float normal[3]) {
  circle_closest_point(point, c, a, ring, x);
  cv_add_scaled(point, point, -tube, normal);
}

// The ring cuts the face plane: through the face, or across an edge that pierces the
// ring's disc. 0 when neither holds, and the boundary measure decides.
static int torus_crossing(float point[3], float normal[3], float *depth, const float c[3], const float a[3],
                          float ring, float tube, const collide_triangle *t, const float down[3],
                          const float lowest[3]) {
  float x[3];
  line_plane_intersect(x, c, down, t->vertex[0], t->normal);
  if (collide_triangle_inside_edges(t, x)) {
    cv_copy(normal, t->unit_normal);
    tube_point(point, c, a, ring, tube, lowest, normal);
    float d[3];
    cv_sub(d, lowest, t->vertex[0]);
    *depth = tube - cv_dot(d, t->unit_normal);
    return 1;
  }
  for (int i = 0; i < 3; i++) {
    if (!collide_triangle_outside_edge(t, i, x)) continue;
    const float *v0 = t->vertex[i], *v1 = t->vertex[(i + 1) % 3];
    float d0[3], d1[3];
    cv_sub(d0, v0, c);
    cv_sub(d1, v1, c);
    if (cv_dot(d0, a) * cv_dot(d1, a) > 0) continue;
    float y[3], r[3];
    line_plane_intersect(y, v0, t->edge[i], c, a);
    cv_sub(r, y, c);
    if (cv_dot(r, r) >= ring * ring) continue;
    float q[3], m[3];
    cv_cross(q, r, a);
    if (cv_dot(q, t->normal) < 0) cv_negate(q);
    cv_cross(m, t->edge[i], q);
    // An edge through the wheel's centre has no tangent there: the face's normal serves.
    cv_unit_or(normal, m, t->unit_normal);
    tube_point(point, c, a, ring, tube, y, normal);
    *depth = tube - crossing_margin;
    return 1;
  }
  return 0;
}

float torus_triangle_depth(float point[3], float normal[3], const float c[3], const float a[3], float ring,
                           float tube, const float triangle[9]) {
  collide_triangle t;
  collide_triangle_init(&t, triangle);
  float down[3], lowest[3], highest[3];
  deepest_direction(down, t.normal, a, ring);
  cv_add_scaled(lowest, c, ring, down);
  cv_add_scaled(highest, c, -ring, down);
  if (collide_triangle_height(&t, lowest) <= 0) {
    if (collide_triangle_height(&t, highest) > 0) {
      float depth;
      if (torus_crossing(point, normal, &depth, c, a, ring, tube, &t, down, lowest)) return depth;
    } else if (collide_triangle_inside_vertical_prism(&t, c)) {
      // The whole ring is under the face: push it straight up.
      cv_copy(point, lowest);
      cv_set(normal, 0, 1, 0);
      return 2 * ring;
    }
  } else if (collide_triangle_inside_edges(&t, lowest)) {
    float d[3], q[3];
    cv_sub(d, lowest, t.vertex[0]);
    float height = cv_dot(d, t.unit_normal);
    cv_add_scaled(q, lowest, -height, t.unit_normal);
    cv_copy(normal, t.unit_normal);
    tube_point(point, c, a, ring, tube, q, normal);
    return tube - height;
  }
  return tube - torus_triangle_refine(point, normal, c, a, ring, tube, triangle, t.normal);
}
