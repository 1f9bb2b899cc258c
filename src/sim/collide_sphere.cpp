// A part sphere against one ground triangle: measured from the triangle's nearest
// edge or vertex when the centre lies beside it, from the face plane when above or
// below it.
#include "sim/collide_geometry.h"
#include "sim/collide_triangle.h"

// Depth, point and normal of the sphere against the boundary point k.
static float sphere_point_depth(float point[3], float normal[3], const float centre[3], float radius,
                                const float k[3], const collide_triangle *t) {
  float away[3];
  cv_sub(away, centre, k);
  // A centre exactly on the boundary has no direction away from it: the face's serves.
  cv_unit_or(normal, away, t->unit_normal);
  cv_add_scaled(point, centre, -radius, normal);
  return radius - cv_length(away);
}

// Only an edge the centre lies outside of can hold the nearest point: the strips
// beyond the three edges do not overlap, so the first edge found is the nearest.
static float sphere_beside_depth(float point[3], float normal[3], const float centre[3], float radius,
                                 const collide_triangle *t) {
  for (int i = 0; i < 3; i++) {
    if (!collide_triangle_outside_edge(t, i, centre)) continue;
    const float *e = t->edge[i];
    float d[3];
    cv_sub(d, centre, t->vertex[i]);
    float s = cv_dot(d, e) / cv_dot(e, e);
    if (s < 0 || s > 1) continue;
    float k[3];
    cv_add_scaled(k, t->vertex[i], s, e);
    return sphere_point_depth(point, normal, centre, radius, k, t);
  }
  int nearest = 0;
  float best = 0;
  for (int i = 0; i < 3; i++) {
    float d[3];
    cv_sub(d, centre, t->vertex[i]);
    float square = cv_dot(d, d);
    if (i == 0 || square < best) {
      best = square;
      nearest = i;
    }
  }
  return sphere_point_depth(point, normal, centre, radius, t->vertex[nearest], t);
}

float sphere_triangle_depth(float point[3], float normal[3], const float centre[3], float radius,
                            const float triangle[9]) {
  collide_triangle t;
  collide_triangle_init(&t, triangle);
  if (!collide_triangle_inside_edges(&t, centre)) return sphere_beside_depth(point, normal, centre, radius, &t);
  float d[3];
  cv_sub(d, centre, t.vertex[0]);
  float depth = radius - cv_dot(t.unit_normal, d);
  cv_copy(normal, t.unit_normal);
  cv_add_scaled(point, centre, -radius, t.unit_normal);
  // More than a radius behind the face: still this face's while straight below it.
  if (depth > 2 * radius && !collide_triangle_inside_vertical_prism(&t, centre)) return 0;
  return depth;
}
