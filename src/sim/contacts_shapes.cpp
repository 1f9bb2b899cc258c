// Collision shapes (sets of spheres) in contact: posed into world space, sphere
// against sphere as a contact joint or a penalty force, against a wheel's ring, and
// against the ground.
#include <cmath>
#include <cstring>

#include "data/shape.h"
#include "sim/bike.h"
#include "sim/collide_geometry.h"
#include "sim/contacts.h"

enum { ground_kp = 2500, ground_kd = 250 };  // a shape sphere against the ground
static const float penalty_limit = 1000;     // largest penalty force, lbf
// Beyond the rounding of the sphere tests: a sphere this far clear of a shape's
// bounding sphere is not tested against its spheres.
static const float pair_margin = 1.0f / 16;  // ft
// More than the rounding of a posed sphere centre off its place about the shape's position.
static const float pose_slack = 1.0f / 64;  // ft

// The ring of a wheel, where a shape sphere meets it, is a sphere of the tyre's radius.
static const float ring_friction = 1, ring_spring = 25000, ring_damping = 2500;

// Writes each sphere's world centre = rotation x local centre + position into the
// instance; the cached master keeps the local centres. A shape without a master
// holds its centres in world space already.
static void shape_pose(shape *s, const float position[3], const float rotation[9]) {
  if (!s->master) return;
  for (int32_t i = 0; i < s->sphere_count; i++) {
    const float *local = s->master->spheres[i].centre;
    float *world = s->spheres[i].centre;
    for (int r = 0; r < 3; r++)
      world[r] = rotation[3 * r] * local[0] + rotation[3 * r + 1] * local[1] + rotation[3 * r + 2] * local[2] +
                 position[r];
  }
}

static void body_point_velocity(float out[3], dBodyID body, const float point[3]) {
  if (!body) {
    out[0] = out[1] = out[2] = 0;
    return;
  }
  dVector3 v;
  dBodyGetPointVel(body, point[0], point[1], point[2], v);
  for (int k = 0; k < 3; k++) out[k] = (float)v[k];
}

static float dot(const float a[3], const float b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

int sphere_pair_contact(const shape_sphere *a, dBodyID body_a, const shape_sphere *b, dBodyID body_b,
                        int32_t force_mode, contact_record *out) {
  float d[3] = {b->centre[0] - a->centre[0], b->centre[1] - a->centre[1], b->centre[2] - a->centre[2]};
  float reach = a->radius + b->radius, square = dot(d, d);
  if (!(square < reach * reach)) return 0;
  if (!body_a && !body_b) return 1;
  float distance = sqrtf(square), n[3] = {0, 1, 0};
  // Centres that coincide give no direction: B is pushed upwards off A.
  if (distance > 0)
    for (int k = 0; k < 3; k++) n[k] = d[k] / distance;
  float depth = reach - distance, point[3];
  for (int k = 0; k < 3; k++) point[k] = a->centre[k] + n[k] * (a->radius - depth / 2);
  if (out) {
    memcpy(out->point, point, sizeof point);
    body_point_velocity(out->velocity, body_a, point);
    memcpy(out->normal, n, sizeof n);
    out->depth = depth;
    out->feedback = dJointFeedback{};
  }
  float kp = fminf(a->spring, b->spring), kd = fminf(a->damping, b->damping);
  float mu = fminf(a->friction, b->friction);
  if (!force_mode) {
    dContact c;
    contact_soft_init(&c, contact_mode_soft, point, n, depth, mu, kp, kd);
    contact_joint_add(&c, body_b, body_a);
    return 1;
  }
  float va[3], vb[3];
  body_point_velocity(va, body_a, point);
  body_point_velocity(vb, body_b, point);
  float m = (dot(va, n) - dot(vb, n)) * kd + depth * kp;
  m = m < -penalty_limit ? -penalty_limit : (m > penalty_limit ? penalty_limit : m);
  if (body_b && dBodyIsEnabled(body_b))
    dBodyAddForceAtPos(body_b, m * n[0], m * n[1], m * n[2], point[0], point[1], point[2]);
  if (body_a && dBodyIsEnabled(body_a))
    dBodyAddForceAtPos(body_a, -m * n[0], -m * n[1], -m * n[2], point[0], point[1], point[2]);
  return 1;
}

int shape_shape_collide(shape *a, dBodyID body_a, const float position_a[3], const float rotation_a[9], shape *b,
                        dBodyID body_b, const float position_b[3], const float rotation_b[9], int32_t force_mode) {
  float d[3] = {position_b[0] - position_a[0], position_b[1] - position_a[1], position_b[2] - position_a[2]};
  float reach = a->radius + b->radius;
  if (!(dot(d, d) < reach * reach)) return 0;
  shape_pose(a, position_a, rotation_a);
  shape_pose(b, position_b, rotation_b);
  int hit = 0;
  for (int32_t i = 0; i < a->sphere_count; i++) {
    // A sphere clear of b's bounding sphere touches none of b's spheres (posed about
    // position_b; a shape without a master keeps its own world centres).
    const shape_sphere *sphere = &a->spheres[i];
    float e[3] = {position_b[0] - sphere->centre[0], position_b[1] - sphere->centre[1],
                  position_b[2] - sphere->centre[2]};
    float clear = sphere->radius + b->radius + pair_margin;
    if (b->master && dot(e, e) > clear * clear) continue;
    for (int32_t j = 0; j < b->sphere_count; j++)
      hit |= sphere_pair_contact(sphere, body_a, &b->spheres[j], body_b, force_mode, nullptr);
  }
  return hit;
}

int shape_wheel_collide(shape *s, dBodyID body, const float position[3], const float rotation[9], wheel *w,
                        int32_t force_mode) {
  const dReal *wc = dBodyGetPosition(w->body);
  float c[3] = {(float)wc[0], (float)wc[1], (float)wc[2]};
  float d[3] = {c[0] - position[0], c[1] - position[1], c[2] - position[2]};
  float reach = w->ring_radius + w->tyre_radius + s->radius;
  if (!(dot(d, d) < reach * reach)) return 0;
  dVector3 axle;
  dBodyVectorToWorld(w->body, w->axle_axis[0], w->axle_axis[1], w->axle_axis[2], axle);
  float a[3] = {(float)axle[0], (float)axle[1], (float)axle[2]};
  shape_pose(s, position, rotation);
  int hit = 0;
  contact_record deepest = {}, record;
  for (int32_t i = 0; i < s->sphere_count; i++) {
    shape_sphere ring = {{0, 0, 0}, w->tyre_radius, ring_friction, ring_spring, ring_damping};
    circle_closest_point(ring.centre, c, a, w->ring_radius, s->spheres[i].centre);
    if (!sphere_pair_contact(&ring, w->body, &s->spheres[i], body, force_mode, &record)) continue;
    if (!hit || record.depth > deepest.depth) deepest = record;
    hit = 1;
  }
  // A wheel resting on an object reads like a wheel on the ground to roost: the
  // normal points out of the object, towards the wheel.
  if (hit && w->depth == 0) {
    memcpy(w->contact_point, deepest.point, sizeof deepest.point);
    memcpy(w->contact_velocity, deepest.velocity, sizeof deepest.velocity);
    for (int k = 0; k < 3; k++) w->contact_normal[k] = -deepest.normal[k];
    w->depth = deepest.depth;
    w->contact_feedback = deepest.feedback;
  }
  return hit;
}

int shape_ground_collide(shape *s, dBodyID body, const float position[3], const float rotation[9],
                         const terrain *t) {
  // Every sphere's cells lie under the bounding sphere's square (the slack covers the
  // rounding of the posed centres), so a sphere clear of that square's highest corner
  // is clear of its own: a part riding high, the common case, reads the heights once
  // and, wholly clear, tests no sphere at all.
  float top = INFINITY;
  if (s->master) {
    float reach = s->radius + pose_slack;
    top = ground_top_under(t, position, reach);
    if (sphere_clear_above(position, reach, top)) return 0;
  }
  shape_pose(s, position, rotation);
  int hit = 0;
  for (int32_t i = 0; i < s->sphere_count; i++) {
    const shape_sphere *sphere = &s->spheres[i];
    if (sphere_clear_above(sphere->centre, sphere->radius, top)) continue;
    float point[3], normal[3], depth;
    if (!sphere_find_ground_contact(t, sphere->centre, sphere->radius, point, normal, &depth)) continue;
    hit = 1;
    if (!body) continue;
    dContact c;
    contact_soft_init(&c, contact_mode_soft, point, normal, depth, sphere->friction, ground_kp, ground_kd);
    contact_joint_add(&c, body, nullptr);
  }
  return hit;
}
