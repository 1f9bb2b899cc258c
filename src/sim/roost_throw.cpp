// Throwing roost from the wheels: how many particles a bike may throw this tick,
// and for each wheel on the ground the fans of dirt, or the splashes, that its tile
// type's roost types describe.
#include <cmath>

#include "data/mt19937.h"
#include "data/terrain.h"
#include "sim/bike.h"
#include "sim/contacts.h"
#include "sim/physics_world.h"
#include "sim/race_globals.h"
#include "sim/roost.h"

int32_t roost_frequency = 1000;

static const float roost_front_spread = 0.3926991f;  // pi / 8
static const float roost_rear_spread = 6.2831855f;   // 2 pi
static const float roost_slide_spread = 0.049087387f; // pi / 64

static float roost_u31(void) { return (float)(mt_next() & 0x7fffffff) * (1.0f / 2147483648.0f); }
static float roost_u24(void) { return (float)(mt_next() & 0xffffff) * (1.0f / 16777216.0f); }

static float dot3(const float a[3], const float b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

static void point_velocity(dBodyID body, const float p[3], float out[3]) {
  dVector3 v;
  dBodyGetPointVel(body, p[0], p[1], p[2], v);
  for (int k = 0; k < 3; k++) out[k] = (float)v[k];
}

static void body_vector(const dReal *v, float out[3]) {
  for (int k = 0; k < 3; k++) out[k] = (float)v[k];
}

// (d + randomize x (u24 - 0.5) per axis) x scale, drawn x, y, z in turn.
static void roost_jitter(const float d[3], float randomize, float out[3]) {
  for (int k = 0; k < 3; k++) {
    float u = roost_u24();
    out[k] = d[k] + randomize * (u - 0.5f);
  }
}

// Water thrown sideways in two sheets, alternating between particles and ticks.
static void roost_splash(const wheel *w, const roost_type *r, int32_t m, float dig) {
  const float *n = w->contact_normal;
  float v[3], vt[3];
  body_vector(dBodyGetLinearVel(w->body), v);
  float vn = dot3(v, n);
  for (int k = 0; k < 3; k++) vt[k] = v[k] - vn * n[k];
  float s = sqrtf(dot3(vt, vt));
  float d1[3] = {0, 0, 0}, d2[3] = {0, 0, 0};
  // A wheel moving straight along the normal throws no sheet (its direction is undefined).
  if (s > 0) {
    float t[3] = {vt[0] / s, vt[1] / s, vt[2] / s};
    float b[3] = {n[1] * t[2] - n[2] * t[1], n[2] * t[0] - n[0] * t[2], n[0] * t[1] - n[1] * t[0]};
    float scale = s * 0.70710678f;
    for (int k = 0; k < 3; k++) {
      d1[k] = (b[k] + n[k]) * scale;
      d2[k] = (n[k] - b[k]) * scale;
    }
  }
  for (int32_t i = 0; i < m; i++) {
    const float *d = ((race_current_tick ^ i) & 1) == 0 ? d1 : d2;
    float lead = (float)i * tick_seconds / (float)m, p[3], vel[3];
    for (int k = 0; k < 3; k++) p[k] = w->contact_point[k] + d[k] * lead;
    roost_jitter(d, r->randomize, vel);
    float scale = r->vscale * roost_u31();
    for (int k = 0; k < 3; k++) vel[k] *= scale;
    roost_spawn(p, vel, dig, r);
  }
}

// p turned by angle about the unit axis through centre (right-handed).
static void rotate_about(const float p[3], const float centre[3], const float axis[3], float angle, float out[3]) {
  float q[3] = {p[0] - centre[0], p[1] - centre[1], p[2] - centre[2]};
  float c = cosf(angle), s = sinf(angle), d = dot3(axis, q) * (1 - c);
  float x[3] = {axis[1] * q[2] - axis[2] * q[1], axis[2] * q[0] - axis[0] * q[2], axis[0] * q[1] - axis[1] * q[0]};
  for (int k = 0; k < 3; k++) out[k] = centre[k] + q[k] * c + x[k] * s + axis[k] * d;
}

// Dirt flung off the tyre: contact points turned back up the tyre by up to the
// spread, each leaving at the tyre's own speed there.
static void roost_fan(const wheel *w, const roost_type *r, int32_t m, float dig, float max_spread) {
  if (dot3(w->contact_velocity, w->contact_velocity) < r->slip_threshold * r->slip_threshold) return;
  float v[3], omega[3];
  body_vector(dBodyGetLinearVel(w->body), v);
  body_vector(dBodyGetAngularVel(w->body), omega);
  float spread = roost_slide_spread;
  if (dot3(v, w->contact_velocity) < 0) {
    float slow = r->slow_speed * r->slow_speed, fast = r->fast_speed * r->fast_speed;
    float f = (dot3(omega, omega) - slow) / (fast - slow);
    f = f > 0 ? (f < 1 ? f : 1) : 0;  // also a NaN from equal speeds becomes 0
    spread = r->slow_angle + (r->fast_angle - r->slow_angle) * f;
    if (spread > max_spread) spread = max_spread;
  }
  dVector3 axis_world;
  dBodyVectorToWorld(w->body, w->axle_axis[0], w->axle_axis[1], w->axle_axis[2], axis_world);
  float axis[3], centre[3];
  body_vector(axis_world, axis);
  body_vector(dBodyGetPosition(w->body), centre);
  for (int32_t i = 0; i < m; i++) {
    float a = roost_u24() * spread, p[3], vel[3];
    rotate_about(w->contact_point, centre, axis, -a, p);
    point_velocity(w->body, p, vel);
    float lead = (float)i * tick_seconds / (float)m;
    for (int k = 0; k < 3; k++) p[k] += vel[k] * lead;
    float out[3];
    roost_jitter(vel, r->randomize, out);
    for (int k = 0; k < 3; k++) out[k] *= r->vscale;
    roost_spawn(p, out, dig, r);
  }
}

// A rider stepped elsewhere left no contact in its wheel: find it now.
static void roost_find_contact(wheel *w) {
  float point[3], normal[3], depth;
  if (!wheel_find_ground_contact(track_terrain, w, point, normal, &depth)) {
    w->depth = 0;
    return;
  }
  for (int k = 0; k < 3; k++) {
    w->contact_point[k] = point[k];
    w->contact_normal[k] = normal[k];
  }
  w->depth = depth;
  point_velocity(w->body, point, w->contact_velocity);
}

void roost_emit_wheel(wheel *w, int simulated, int32_t max_count, float max_spread) {
  if (!simulated) roost_find_contact(w);
  if (!(w->depth > 0)) return;
  const terrain *t = track_terrain;
  int tile = terrain_tile_at(t, w->contact_point[0], w->contact_point[2]);
  float depth = w->depth < 0.1f ? w->depth : 0.1f;
  for (int s = 0; s < terrain_roost_slots; s++) {
    const roost_type *r = &t->roost_types[tile][s];
    if (r->kind == 0) break;
    float whole = floorf(r->count);
    int32_t m = (int32_t)whole + (roost_u31() < r->count - whole ? 1 : 0);
    if (m > max_count) m = max_count;
    float dig = depth * r->dig;
    if (r->kind == 2)
      roost_splash(w, r, m, dig);
    else
      roost_fan(w, r, m, dig, max_spread);
  }
}

void roost_emit_bike(bike *b, int simulated) {
  int32_t n = roost_frequency / 100;
  if ((int32_t)(mt_next() % 100) < roost_frequency % 100) n++;
  if (n <= 0) return;
  roost_emit_wheel(&b->front_wheel, simulated, n, roost_front_spread);
  roost_emit_wheel(&b->rear_wheel, simulated, n, roost_rear_spread);
}
