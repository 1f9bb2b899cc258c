// The soft-contact rule every contact joint follows, and the search of the terrain's
// triangles under a wheel or a sphere for its deepest contact.
#include "sim/contacts.h"

#include <cmath>

#include "data/terrain.h"
#include "sim/bike.h"
#include "sim/collide_geometry.h"
#include "sim/collide_vec.h"
#include "sim/physics_world.h"

enum { ground_kp = 2500, ground_kd = 250 };  // a part sphere against the ground

void contact_soft_params(float kp, float kd, float *erp, float *cfm) {
  float dt = tick_seconds;
  *erp = dt * kp / (dt * kp + kd);
  *cfm = 1 / (dt * kp + kd);
}

void contact_soft_init(dContact *c, int mode, const float point[3], const float normal[3], float depth, float mu,
                       float kp, float kd) {
  *c = dContact{};
  c->surface.mode = mode;
  c->surface.mu = mu;
  float erp, cfm;
  contact_soft_params(kp, kd, &erp, &cfm);
  c->surface.soft_erp = erp;
  c->surface.soft_cfm = cfm;
  for (int k = 0; k < 3; k++) {
    c->geom.pos[k] = point[k];
    c->geom.normal[k] = normal[k];
  }
  c->geom.depth = depth;
}

dJointID contact_joint_add(const dContact *c, dBodyID body1, dBodyID body2) {
  dJointID joint = dJointCreateContact(ode_world, contact_group, c);
  dJointAttach(joint, body1, body2);
  return joint;
}

// Grid coordinates of cells are kept this far inside int range: a body flung far
// off the terrain (or to no position at all) finds no ground instead of overflowing.
static const float cell_limit = 1048576.0f;

static float cell_coordinate(float world, float cell_size) {
  float g = world / cell_size;
  return g > -cell_limit ? (g < cell_limit ? g : cell_limit) : -cell_limit;
}

static float grid_height(const terrain *t, int32_t i, int32_t j) {
  int32_t last = t->grid_size - 1;
  i = i < 0 ? 0 : (i > last ? last : i);
  j = j < 0 ? 0 : (j > last ? last : j);
  return t->heights[i + j * t->grid_size];
}

static void grid_vertex(float *out, const terrain *t, int32_t i, int32_t j) {
  out[0] = (float)i * t->cell_size;
  out[1] = grid_height(t, i, j);
  out[2] = (float)j * t->cell_size;
}

// The four corners of cell (u, v): (u, v), (u, v + 1), (u + 1, v), (u + 1, v + 1).
struct cell_corners {
  float near_near[3], near_far[3], far_near[3], far_far[3];
};

static void cell_corners_get(cell_corners *k, const terrain *t, int32_t u, int32_t v) {
  grid_vertex(k->near_near, t, u, v);
  grid_vertex(k->near_far, t, u, v + 1);
  grid_vertex(k->far_near, t, u + 1, v);
  grid_vertex(k->far_far, t, u + 1, v + 1);
}

// The two triangles of cell (u, v), face up, split along the same diagonal as the
// height sampler: from (u, v) to (u + 1, v + 1) when u and v have the same parity.
static void cell_triangles(float triangles[2][9], const cell_corners *k, int32_t u, int32_t v) {
  int same_parity = ((u + v) & 1) == 0;
  const float *corners[2][3] = {{k->near_near, k->near_far, same_parity ? k->far_far : k->far_near},
                                {k->far_far, k->far_near, same_parity ? k->near_near : k->near_far}};
  for (int i = 0; i < 2; i++)
    for (int j = 0; j < 3; j++)
      for (int m = 0; m < 3; m++) triangles[i][3 * j + m] = corners[i][j][m];
}

// What is being pushed into the ground: a torus (axle given) or a sphere.
struct ground_probe {
  const float *centre;
  const float *axle;  // null for a sphere
  float ring;         // torus ring radius, or the sphere's radius
  float tube;         // torus tube radius; 0 for a sphere
};

// A probe whose bounding sphere lies wholly above every vertex of a triangle cannot
// reach into it; the margin stays far beyond the rounding of the depth tests, so
// skipping such triangles never changes a contact.
static const float clear_margin = 1.0f / 16;  // ft

// The highest corner of the cells [u0, u1) x [v0, v1), heights clamped as the
// triangles clamp them.
static float cells_top(const terrain *t, int32_t u0, int32_t u1, int32_t v0, int32_t v1) {
  // Clamping keeps the order of indices, so the clamped range holds the same corners.
  int32_t last = t->grid_size - 1;
  u0 = u0 < 0 ? 0 : (u0 > last ? last : u0);
  u1 = u1 < 0 ? 0 : (u1 > last ? last : u1);
  v0 = v0 < 0 ? 0 : (v0 > last ? last : v0);
  v1 = v1 < 0 ? 0 : (v1 > last ? last : v1);
  float top = -INFINITY;
  for (int32_t v = v0; v <= v1; v++) {
    const float *row = t->heights + v * t->grid_size;
    for (int32_t u = u0; u <= u1; u++) top = fmaxf(top, row[u]);
  }
  return top;
}

// The tyre lies within one tube radius of the wheel's plane. A triangle wholly to one
// side of that slab, under a wheel centre above all its corners (so the ring cannot
// be sunk below the face), keeps clear of the tyre.
static int beside_wheel(const ground_probe *p, const float triangle[9], float top) {
  const float *c = p->centre, *a = p->axle;
  if (!(c[1] > top + clear_margin)) return 0;
  float side[3], reach = p->tube + clear_margin;
  for (int i = 0; i < 3; i++) {
    const float *v = triangle + 3 * i;
    side[i] = (v[0] - c[0]) * a[0] + (v[1] - c[1]) * a[1] + (v[2] - c[2]) * a[2];
  }
  return (side[0] > reach && side[1] > reach && side[2] > reach) ||
         (side[0] < -reach && side[1] < -reach && side[2] < -reach);
}

// The cells under the square of half side reach about (x, z), as the contact search
// walks them.
static void cells_under(const terrain *t, const float c[3], float reach, int32_t *u0, int32_t *u1, int32_t *v0,
                        int32_t *v1) {
  float g = t->cell_size;
  *u0 = (int32_t)floorf(cell_coordinate(c[0] - reach, g));
  *u1 = (int32_t)ceilf(cell_coordinate(c[0] + reach, g));
  *v0 = (int32_t)floorf(cell_coordinate(c[2] - reach, g));
  *v1 = (int32_t)ceilf(cell_coordinate(c[2] + reach, g));
}

float ground_top_under(const terrain *t, const float centre[3], float reach) {
  if (!std::isfinite(centre[0]) || !std::isfinite(centre[2])) return INFINITY;
  int32_t u0, u1, v0, v1;
  cells_under(t, centre, reach, &u0, &u1, &v0, &v1);
  return cells_top(t, u0, u1, v0, v1);
}

int sphere_clear_above(const float centre[3], float radius, float top) {
  return centre[1] - radius - clear_margin > top;
}

// A triangle a margin beyond the probe's bounding ball (radius ring + tube about the
// centre), with the centre on its face side, cannot be touched: every depth case then
// measures from the ring a distance of more than the tube (only a ring sunk below the
// face, the centre under it, is pushed up from afar). The ball is tested against the
// face plane and against each edge line the centre lies beyond, all in the plane
// normal's units, so no root is taken.
static int beyond_reach(const ground_probe *p, const float triangle[9]) {
  const float *c = p->centre;
  float reach = p->ring + p->tube + clear_margin;
  float e0[3], e1[3], n[3], d[3];
  cv_sub(e0, triangle + 3, triangle);
  cv_sub(e1, triangle + 6, triangle);
  cv_cross(n, e0, e1);
  cv_sub(d, c, triangle);
  float h = cv_dot(n, d), nn = cv_dot(n, n);
  if (!(h > 0) || !(nn > 0)) return 0;
  float disc = reach * reach * nn - h * h;  // squared radius of the ball's cut with the plane, times nn
  if (!(disc > 0)) return 1;
  for (int i = 0; i < 3; i++) {
    const float *v0 = triangle + 3 * i, *v1 = triangle + 3 * ((i + 1) % 3);
    float e[3], o[3], r[3];
    cv_sub(e, v1, v0);
    cv_cross(o, e, n);
    cv_sub(r, c, v0);
    float s = cv_dot(o, r);
    if (s > 0 && s * s * nn > disc * cv_dot(o, o)) return 1;
  }
  return 0;
}

// Both triangles of a cell lie in the box of its corners: a box a margin beyond the
// probe's bounding ball holds no triangle in reach (beyond_reach), unless the centre
// stands over the cell no higher than its corners, where a sunk ring is pushed up.
static int cell_beyond_reach(const ground_probe *p, const cell_corners *k) {
  const float *c = p->centre;
  float low = fminf(fminf(k->near_near[1], k->near_far[1]), fminf(k->far_near[1], k->far_far[1]));
  float high = fmaxf(fmaxf(k->near_near[1], k->near_far[1]), fmaxf(k->far_near[1], k->far_far[1]));
  float x0 = k->near_near[0], x1 = k->far_near[0], z0 = k->near_near[2], z1 = k->near_far[2];
  int over = c[0] >= x0 && c[0] <= x1 && c[2] >= z0 && c[2] <= z1;
  if (!std::isfinite(c[1]) || (over && !(c[1] > high))) return 0;
  float dx = fmaxf(fmaxf(x0 - c[0], c[0] - x1), 0), dz = fmaxf(fmaxf(z0 - c[2], c[2] - z1), 0);
  float dy = fmaxf(fmaxf(low - c[1], c[1] - high), 0), reach = p->ring + p->tube + clear_margin;
  return dx * dx + dy * dy + dz * dz > reach * reach;
}

// A triangle the probe is tested against, in the order of the search.
struct ground_candidate {
  float triangle[9];
  float height;    // of the ring's lowest point above the triangle's plane, ft
  float outside2;  // at most the squared distance in the plane from that point's foot to the triangle, ft^2
  float slope;     // share of the plane's unit normal lying in the wheel's plane, 0..1
};

enum { candidates_max = 32 };  // a wheel over more triangles than this is searched plainly

// Below these the bound of ring_clear_of is not used: a ring touching the plane (or
// too close for the branch the depth test takes to be known) or lying nearly flat.
static const float ring_height_min = 1.0f / 1024;  // ft
static const float ring_slope_min = 0.25f;
// Far beyond the rounding of a depth test near the middle of the largest terrain.
static const float depth_rounding = 1.0f / 256;  // ft

// Where the ring's lowest point over the triangle's plane lies: the point the depth
// test measures the face from, its height and how far its foot lies outside the
// triangle (from the edge line it lies farthest beyond); axle of unit length.
static void ring_over_face(ground_candidate *g, const ground_probe *p, const float axle[3]) {
  const float *tri = g->triangle, *c = p->centre;
  float e[3][3], n[3], r[3];
  for (int i = 0; i < 3; i++) cv_sub(e[i], tri + 3 * ((i + 1) % 3), tri + 3 * i);
  cv_cross(n, e[0], e[1]);
  g->height = g->outside2 = g->slope = 0;
  float nn = cv_dot(n, n);
  if (!(nn > 0) || !(cv_dot(axle, axle) > 0.5f)) return;
  float inverse = 1 / sqrtf(nn);
  cv_set(n, n[0] * inverse, n[1] * inverse, n[2] * inverse);
  float na = cv_dot(n, axle), k2 = 1 - na * na;
  if (!(k2 >= ring_slope_min * ring_slope_min)) return;
  float k = sqrtf(k2);
  // The lowest ring point lies ring radius from the centre straight against the
  // normal's part in the wheel's plane, k long: its height is the centre's less ring k.
  cv_sub(r, c, tri);
  float h = cv_dot(n, r) - p->ring * k, s = p->ring / k, foot[3];
  for (int j = 0; j < 3; j++) foot[j] = c[j] - s * (n[j] - na * axle[j]) - h * n[j];
  float outside2 = 0;
  for (int i = 0; i < 3; i++) {
    float o[3], w[3];
    cv_cross(o, e[i], n);
    cv_sub(w, foot, tri + 3 * i);
    float beyond = cv_dot(o, w), ee = cv_dot(e[i], e[i]);
    // |o| = |e| with n of unit length.
    if (beyond > 0 && ee > 0) outside2 = fmaxf(outside2, beyond * beyond / ee);
  }
  g->height = h;
  g->outside2 = outside2;
  g->slope = k;
}

// 1 when the ring's and its disc's distance from the triangle exceeds limit. A disc
// point whose foot lies w from the lowest point's foot stands at least h + k w^2 / 2R
// over the plane, and at least (outside - w) from the triangle in the plane: split at
// w = outside / 2, the distance is at least the smaller of the two bounds.
static int ring_clear_of(const ground_candidate *g, float ring, float limit) {
  if (!(g->height > ring_height_min) || !(g->slope >= ring_slope_min)) return 0;
  if (limit < 0) return 1;
  float h = g->height, o2 = g->outside2;
  float lifted = h + g->slope * o2 / (8 * ring);
  float beside = h * h + o2 / 4;
  return lifted > limit && beside > limit * limit;
}

static void contact_keep(float *best, float point[3], float normal[3], float d, const float at[3],
                         const float towards[3]) {
  if (!(d > *best)) return;
  *best = d;
  for (int k = 0; k < 3; k++) {
    point[k] = at[k];
    normal[k] = towards[k];
  }
}

// A wheel's search, in two passes over the same triangles in the same order. The
// first triangle whose face lies under the ring's lowest point is measured first;
// then a triangle whose distance from the ring is bound to leave its depth short of
// that face's by more than the rounding cannot be the deepest (nor tie with it) and
// is not measured, which spares the edge-and-corner refinement of the neighbours.
static float wheel_deepest(const ground_probe *p, ground_candidate *list, int count, float point[3],
                           float normal[3]) {
  const float *c = p->centre;
  float axle[3], length = cv_length(p->axle);
  if (!(length > 0)) length = INFINITY;  // no axle: no bound, every candidate is measured
  cv_set(axle, p->axle[0] / length, p->axle[1] / length, p->axle[2] / length);
  int face = -1;
  float face_depth = 0, face_at[3], face_towards[3];
  for (int i = 0; i < count && face < 0; i++) {
    ring_over_face(&list[i], p, axle);
    if (list[i].height > ring_height_min && list[i].slope >= ring_slope_min && list[i].outside2 <= 0) {
      face = i;
      face_depth = torus_triangle_depth(face_at, face_towards, c, p->axle, p->ring, p->tube, list[i].triangle);
    }
  }
  for (int i = face < 0 ? count : face + 1; i < count; i++) ring_over_face(&list[i], p, axle);
  float limit = p->tube - fmaxf(face_depth, 0) + depth_rounding, best = 0;
  for (int i = 0; i < count; i++) {
    if (i == face) {
      contact_keep(&best, point, normal, face_depth, face_at, face_towards);
      continue;
    }
    if (ring_clear_of(&list[i], p->ring, limit)) continue;
    float at[3], towards[3];
    float d = torus_triangle_depth(at, towards, c, p->axle, p->ring, p->tube, list[i].triangle);
    contact_keep(&best, point, normal, d, at, towards);
  }
  return best;
}

// The deepest contact over both triangles of every cell under the probe's bounding
// square (z outer, x inner); a later triangle wins only when strictly deeper.
static int ground_deepest(const terrain *t, const ground_probe *p, float point[3], float normal[3], float *depth) {
  const float *c = p->centre;
  if (!std::isfinite(c[0]) || !std::isfinite(c[2])) return 0;
  float reach = p->ring + p->tube;
  int32_t u0, u1, v0, v1;
  cells_under(t, c, reach, &u0, &u1, &v0, &v1);
  float best = 0, bottom = c[1] - reach - clear_margin;
  // Parts riding high above the ground are the common case: one look at the heights.
  if (bottom > cells_top(t, u0, u1, v0, v1)) {
    *depth = 0;
    return 0;
  }
  ground_candidate list[candidates_max];
  int count = 0, listed = p->axle && (int64_t)(u1 - u0) * (v1 - v0) * 2 <= candidates_max;
  for (int32_t v = v0; v < v1; v++)
    for (int32_t u = u0; u < u1; u++) {
      cell_corners corners;
      cell_corners_get(&corners, t, u, v);
      if (p->axle && cell_beyond_reach(p, &corners)) continue;
      float triangles[2][9];
      cell_triangles(triangles, &corners, u, v);
      for (const float *triangle : triangles) {
        float top = fmaxf(fmaxf(triangle[1], triangle[4]), triangle[7]);
        if (bottom > top || (p->axle && (beyond_reach(p, triangle) || beside_wheel(p, triangle, top)))) continue;
        if (listed) {
          for (int k = 0; k < 9; k++) list[count].triangle[k] = triangle[k];
          count++;
          continue;
        }
        float at[3], towards[3];
        float d = p->axle ? torus_triangle_depth(at, towards, c, p->axle, p->ring, p->tube, triangle)
                          : sphere_triangle_depth(at, towards, c, p->ring, triangle);
        contact_keep(&best, point, normal, d, at, towards);
      }
    }
  if (listed) best = wheel_deepest(p, list, count, point, normal);
  *depth = best;
  return best > 0;
}

int wheel_find_ground_contact(const terrain *t, const wheel *w, float point[3], float normal[3], float *depth) {
  const dReal *position = dBodyGetPosition(w->body);
  dVector3 axle;
  dBodyVectorToWorld(w->body, w->axle_axis[0], w->axle_axis[1], w->axle_axis[2], axle);
  float c[3] = {(float)position[0], (float)position[1], (float)position[2]};
  float a[3] = {(float)axle[0], (float)axle[1], (float)axle[2]};
  ground_probe probe = {c, a, w->ring_radius, w->tyre_radius};
  return ground_deepest(t, &probe, point, normal, depth);
}

int sphere_find_ground_contact(const terrain *t, const float centre[3], float radius, float point[3],
                               float normal[3], float *depth) {
  ground_probe probe = {centre, nullptr, radius, 0};
  return ground_deepest(t, &probe, point, normal, depth);
}

int sphere_ground_contact(const terrain *t, const float centre[3], float radius, float friction,
                          float second_friction, const float dir[3], dBodyID body) {
  float point[3], normal[3], depth;
  if (!sphere_find_ground_contact(t, centre, radius, point, normal, &depth)) return 0;
  if (!body) return 1;
  dContact c;
  contact_soft_init(&c, contact_mode_soft, point, normal, depth, friction, ground_kp, ground_kd);
  float f[3] = {normal[1] * dir[2] - normal[2] * dir[1], normal[2] * dir[0] - normal[0] * dir[2],
                normal[0] * dir[1] - normal[1] * dir[0]};
  float square = f[0] * f[0] + f[1] * f[1] + f[2] * f[2];
  if (square > 0) {
    float inverse = 1 / sqrtf(square);
    for (int k = 0; k < 3; k++) c.fdir1[k] = f[k] * inverse;
    c.surface.mode = contact_mode_dozer;
    c.surface.mu2 = second_friction;
  }
  contact_joint_add(&c, body, nullptr);
  return 1;
}
