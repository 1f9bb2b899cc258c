// The distance from a wheel's ring circle to a triangle's boundary, for the poses in
// which the ring's deepest point misses the face: the nearest point of each edge
// (a few Newton steps on the stationary-point quartic) and each vertex against the
// ring's disc, so a corner poking at the wheel's side counts.
#include <cmath>

#include "sim/collide_geometry.h"
#include "sim/collide_vec.h"

static const float touch_distance = 9.536743e-07f;  // 2^-20: closer than this the edge touches the ring
static const float flat_slope = 9.313226e-10f;      // 2^-30: Newton stops on a flatter quartic
enum { newton_steps = 4 };

// f(t) = k[0] + k[1] t + ... + k[4] t^4 and its derivative.
static float quartic_value(const float k[5], float t) { return (((k[4] * t + k[3]) * t + k[2]) * t + k[1]) * t + k[0]; }
static float quartic_slope(const float k[5], float t) { return ((4 * k[4] * t + 3 * k[3]) * t + 2 * k[2]) * t + k[1]; }

// Along p(t) = p0 + t e (relative to the ring centre) the squared distance to the ring
// is |p|^2 + R^2 - 2 R rho, rho the distance from the axle line; its stationary
// points solve R^2 (p.e - (p.a)(e.a))^2 = (p.e)^2 rho^2. These are that quartic's
// coefficients, a of unit length.
static void edge_quartic(float k[5], const float p0[3], const float e[3], const float a[3], float ring) {
  float pe = cv_dot(p0, e), ee = cv_dot(e, e), pa = cv_dot(p0, a), ea = cv_dot(e, a);
  float u0 = pe - pa * ea, u1 = ee - ea * ea;  // p.e across the axle: u0 + u1 t
  float c0 = cv_dot(p0, p0) - pa * pa, c1 = 2 * u0, c2 = u1;  // rho^2 = c0 + c1 t + c2 t^2
  float r2 = ring * ring;
  k[0] = r2 * u0 * u0 - pe * pe * c0;
  k[1] = 2 * r2 * u0 * u1 - (pe * pe * c1 + 2 * pe * ee * c0);
  k[2] = r2 * u1 * u1 - (pe * pe * c2 + 2 * pe * ee * c1 + ee * ee * c0);
  k[3] = -(2 * pe * ee * c2 + ee * ee * c1);
  k[4] = -ee * ee * c2;
}

static float newton_root(const float k[5], float t) {
  float f = quartic_value(k, t);
  for (int step = 0; step < newton_steps; step++) {
    float slope = quartic_slope(k, t);
    if (fabsf(slope) < flat_slope) break;
    float next = t - f / slope;
    float f_next = quartic_value(k, next);
    if (fabsf(f_next) > fabsf(f)) break;
    t = next;
    f = f_next;
  }
  return t < 0 ? 0 : (t > 1 ? 1 : t);
}

// The nearest place found so far.
struct ring_candidate {
  float distance;   // from the boundary point to the ring (or the disc, for a vertex)
  int edge;         // edge index 0..2, or -1 for a vertex
  float at[3];      // the boundary point: an edge point or the vertex
  float ring_point[3];  // nearest ring point (edges only)
};

static void edge_candidate(ring_candidate *best, int i, const float *v0, const float e[3], const float c[3],
                           const float a[3], const float axis[3], float ring) {
  float p0[3], k[5], across[3];
  cv_sub(p0, v0, c);
  edge_quartic(k, p0, e, axis, ring);
  float ee = cv_dot(e, e);
  float start = -cv_dot(p0, e) / ee;
  // The edge parameters over which the ring's shadow on the edge spreads.
  cv_cross(across, e, a);
  cv_cross(across, across, a);
  float spread = 0.001f * ring;
  float across_length = cv_length(across);
  if (across_length * across_length >= ring * 1e-6f) spread = fabsf(ring * cv_dot(across, e) / across_length) / ee;
  float ts[2] = {newton_root(k, start - spread), newton_root(k, start + spread)};
  for (float t : ts) {
    float at[3], on_ring[3];
    cv_add_scaled(at, v0, t, e);
    circle_closest_point(on_ring, c, a, ring, at);
    float distance = cv_distance(at, on_ring);
    if (distance < best->distance) {
      best->distance = distance;
      best->edge = i;
      cv_copy(best->at, at);
      cv_copy(best->ring_point, on_ring);
    }
  }
}

static float vertex_disc_distance(const float v[3], const float c[3], const float axis[3], float ring) {
  float w[3], on_disc[3];
  cv_sub(w, v, c);
  cv_add_scaled(w, w, -cv_dot(w, axis), axis);
  float length = cv_length(w);
  if (length > ring) cv_add_scaled(w, w, ring / length - 1, w);
  cv_add_scaled(on_disc, c, 1, w);
  return cv_distance(on_disc, v);
}

static void vertex_candidate(ring_candidate *best, const float v[3], float distance) {
  if (distance < best->distance) {
    best->distance = distance;
    best->edge = -1;
    cv_copy(best->at, v);
  }
}

// An edge every point of which lies farther from the ring than some vertex lies from
// the disc cannot hold the nearest place: the search of its quartic is skipped. Its
// distance from the ring is at least its distance from the centre less the ring
// radius; the margin stays far beyond the rounding of the distances compared.
static const float beyond_margin = 1.0f / 16;  // ft

static int edge_beyond(const float *v0, const float e[3], const float c[3], float ring, float nearest_vertex) {
  float p0[3], at[3];
  cv_sub(p0, c, v0);
  float t = cv_dot(p0, e) / cv_dot(e, e);
  t = t < 0 ? 0 : (t > 1 ? 1 : t);
  cv_add_scaled(at, v0, t, e);
  return cv_distance(at, c) - ring > nearest_vertex + beyond_margin;
}

float torus_triangle_refine(float point[3], float normal[3], const float c[3], const float a[3], float ring,
                            float tube, const float triangle[9], const float n[3]) {
  static const float x_axis[3] = {1, 0, 0}, up[3] = {0, 1, 0};
  float axis[3], edges[3][3];
  cv_unit_or(axis, a, x_axis);
  ring_candidate best = {INFINITY, -1, {0, 0, 0}, {0, 0, 0}};
  float vertex_distances[3], nearest_vertex = INFINITY;
  for (int i = 0; i < 3; i++) {
    vertex_distances[i] = vertex_disc_distance(triangle + 3 * i, c, axis, ring);
    nearest_vertex = fminf(nearest_vertex, vertex_distances[i]);
  }
  for (int i = 0; i < 3; i++) {
    cv_sub(edges[i], triangle + 3 * ((i + 1) % 3), triangle + 3 * i);
    if (edge_beyond(triangle + 3 * i, edges[i], c, ring, nearest_vertex)) continue;
    edge_candidate(&best, i, triangle + 3 * i, edges[i], c, a, axis, ring);
  }
  for (int i = 0; i < 3; i++) vertex_candidate(&best, triangle + 3 * i, vertex_distances[i]);
  if (best.edge < 0) {
    cv_copy(point, best.at);
    float d[3];
    cv_sub(d, best.at, c);
    cv_copy(normal, axis);
    if (cv_dot(d, a) > 0) cv_negate(normal);
  } else if (best.distance > touch_distance) {
    float towards[3];
    cv_sub(towards, best.ring_point, best.at);
    cv_unit_or(normal, towards, up);
    cv_copy(point, best.at);
  } else {
    // The edge meets the ring: the normal stands across the edge and the ring's tangent.
    float r[3], q[3], m[3], face[3];
    cv_sub(r, best.ring_point, c);
    cv_cross(q, r, a);
    if (cv_dot(q, n) < 0) cv_negate(q);
    cv_cross(m, edges[best.edge], q);
    cv_unit_or(face, n, up);
    if (cv_dot(m, m) < touch_distance)
      cv_copy(normal, face);
    else
      cv_unit_or(normal, m, face);
    cv_add_scaled(point, best.ring_point, -tube, normal);
  }
  return best.distance;
}
