// The soft-contact rule every contact joint follows, and the search of the terrain's
// triangles under a wheel or a sphere for its deepest contact.
#include "sim/contacts.h"

#include <cmath>

#include "data/terrain.h"
#include "sim/bike.h"
#include "sim/collide_geometry.h"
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

// The two triangles of cell (u, v), face up, split along the same diagonal as the
// height sampler: from (u, v) to (u + 1, v + 1) when u and v have the same parity.
static void cell_triangles(float triangles[2][9], const terrain *t, int32_t u, int32_t v) {
  if (((u + v) & 1) == 0) {
    grid_vertex(triangles[0], t, u, v);
    grid_vertex(triangles[0] + 3, t, u, v + 1);
    grid_vertex(triangles[0] + 6, t, u + 1, v + 1);
    grid_vertex(triangles[1], t, u + 1, v + 1);
    grid_vertex(triangles[1] + 3, t, u + 1, v);
    grid_vertex(triangles[1] + 6, t, u, v);
  } else {
    grid_vertex(triangles[0], t, u, v);
    grid_vertex(triangles[0] + 3, t, u, v + 1);
    grid_vertex(triangles[0] + 6, t, u + 1, v);
    grid_vertex(triangles[1], t, u + 1, v + 1);
    grid_vertex(triangles[1] + 3, t, u + 1, v);
    grid_vertex(triangles[1] + 6, t, u, v + 1);
  }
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
  float top = -INFINITY;
  for (int32_t v = v0; v <= v1; v++)
    for (int32_t u = u0; u <= u1; u++) top = fmaxf(top, grid_height(t, u, v));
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

// The deepest contact over both triangles of every cell under the probe's bounding
// square (z outer, x inner); a later triangle wins only when strictly deeper.
static int ground_deepest(const terrain *t, const ground_probe *p, float point[3], float normal[3], float *depth) {
  const float *c = p->centre;
  if (!std::isfinite(c[0]) || !std::isfinite(c[2])) return 0;
  float reach = p->ring + p->tube, g = t->cell_size;
  int32_t u0 = (int32_t)floorf(cell_coordinate(c[0] - reach, g)), u1 = (int32_t)ceilf(cell_coordinate(c[0] + reach, g));
  int32_t v0 = (int32_t)floorf(cell_coordinate(c[2] - reach, g)), v1 = (int32_t)ceilf(cell_coordinate(c[2] + reach, g));
  float best = 0, bottom = c[1] - reach - clear_margin;
  // Parts riding high above the ground are the common case: one look at the heights.
  if (bottom > cells_top(t, u0, u1, v0, v1)) {
    *depth = 0;
    return 0;
  }
  for (int32_t v = v0; v < v1; v++)
    for (int32_t u = u0; u < u1; u++) {
      float triangles[2][9];
      cell_triangles(triangles, t, u, v);
      for (const float *triangle : triangles) {
        float top = fmaxf(fmaxf(triangle[1], triangle[4]), triangle[7]);
        if (bottom > top || (p->axle && beside_wheel(p, triangle, top))) continue;
        float at[3], towards[3];
        float d = p->axle ? torus_triangle_depth(at, towards, c, p->axle, p->ring, p->tube, triangle)
                          : sphere_triangle_depth(at, towards, c, p->ring, triangle);
        if (d > best) {
          best = d;
          for (int k = 0; k < 3; k++) {
            point[k] = at[k];
            normal[k] = towards[k];
          }
        }
      }
    }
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
