// A wheel's ground contact: the tyre's spring stiffening with compression, friction
// from the ground tile by contact speed, a friction direction across the slide, and
// the tile's rolling resistance pushed against the wheel's motion.
#include <cmath>

#include "data/terrain.h"
#include "sim/bike.h"
#include "sim/contacts.h"

enum { table_points = terrain_friction_points };

// Where a table walk stopped for a key: the index i of the first point whose key is 0
// or above the speed, and the weight of point i against point i - 1.
struct table_stop {
  int index;     // 0: the first point; table_points or a zero key: past the last point
  int past_end;  // 1 when the walk ran past the last valid point
  float weight;  // 0..1 towards point index, when between two points
};

static table_stop table_walk(const float keys[table_points], float speed) {
  int i = 0;
  while (i < table_points && keys[i] != 0 && keys[i] <= speed) i++;
  table_stop stop = {i, i > 0 && (i == table_points || keys[i] == 0), 0};
  if (i > 0 && !stop.past_end) {
    float w = (speed - keys[i - 1]) / (keys[i] - keys[i - 1]);
    stop.weight = w < 0 ? 0 : (w > 1 ? 1 : w);
  }
  return stop;
}

float tile_friction(const terrain *t, int tile, float speed_squared) {
  const friction_point *p = t->friction[tile];
  // The speed is compared squared, so are the keys.
  float keys[table_points];
  for (int k = 0; k < table_points; k++) keys[k] = p[k].speed * p[k].speed;
  table_stop s = table_walk(keys, speed_squared);
  if (s.index == 0) return p[0].coefficient;
  if (s.past_end) return p[s.index - 1].coefficient;
  return p[s.index - 1].coefficient + s.weight * (p[s.index].coefficient - p[s.index - 1].coefficient);
}

void tile_rolling_resistance(const terrain *t, int tile, float speed, float *first, float *second) {
  const roll_resist_point *p = t->roll_resist[tile];
  float keys[table_points];
  for (int k = 0; k < table_points; k++) keys[k] = p[k].speed;
  table_stop s = table_walk(keys, speed);
  int at = s.index == 0 ? 0 : s.index - 1;
  *first = p[at].first;
  *second = p[at].second;
  if (s.index > 0 && !s.past_end) {
    *first += s.weight * (p[s.index].first - p[at].first);
    *second += s.weight * (p[s.index].second - p[at].second);
  }
}

void wheel_contact_softness(float compression, float *kp, float *kd) {
  float c = compression < 1 ? compression : 1;
  float c3 = c * c * c;
  *kp = 24000 * c3 + 1000;
  *kd = 2300 * c3 + 200;
}

static void cross(float out[3], const float a[3], const float b[3]) {
  out[0] = a[1] * b[2] - a[2] * b[1];
  out[1] = a[2] * b[0] - a[0] * b[2];
  out[2] = a[0] * b[1] - a[1] * b[0];
}

static float length_squared(const float v[3]) { return v[0] * v[0] + v[1] * v[1] + v[2] * v[2]; }

int wheel_friction_direction(float out[3], const wheel *w) {
  cross(out, w->contact_normal, w->contact_velocity);
  if (length_squared(out) < 1.0f / 1024) {
    dVector3 axle;
    dBodyVectorToWorld(w->body, w->axle_axis[0], w->axle_axis[1], w->axle_axis[2], axle);
    float a[3] = {(float)axle[0], (float)axle[1], (float)axle[2]};
    cross(out, w->contact_normal, a);
  }
  float square = length_squared(out);
  if (!(square > 0)) return 0;
  float inverse = 1 / sqrtf(square);
  for (int k = 0; k < 3; k++) out[k] *= inverse;
  return 1;
}

// Against the wheel's motion along the ground; below 1 ft/s it fades with speed.
static void wheel_rolling_resistance(const terrain *t, const wheel *w, int tile, float compression) {
  const dReal *v = dBodyGetLinearVel(w->body);
  const float *n = w->contact_normal;
  float vn = (float)(v[0] * n[0] + v[1] * n[1] + v[2] * n[2]);
  float u[3] = {(float)v[0] - vn * n[0], (float)v[1] - vn * n[1], (float)v[2] - vn * n[2]};
  float s = sqrtf(length_squared(u));
  float first, second;
  tile_rolling_resistance(t, tile, s, &first, &second);
  if (s > 1)
    for (float &x : u) x /= s;
  float c = compression < 1 ? compression : 1;
  float k = -(first + (second - first) * c);
  dBodyAddForce(w->body, k * u[0], k * u[1], k * u[2]);
}

int wheel_ground_contact(const terrain *t, wheel *w, float grip) {
  float depth;
  if (!wheel_find_ground_contact(t, w, w->contact_point, w->contact_normal, &depth)) {
    w->depth = 0;
    return 0;
  }
  w->depth = depth;
  const float *p = w->contact_point;
  dVector3 velocity;
  dBodyGetPointVel(w->body, p[0], p[1], p[2], velocity);
  for (int k = 0; k < 3; k++) w->contact_velocity[k] = (float)velocity[k];
  int tile = terrain_tile_at(t, p[0], p[2]);
  float mu = tile_friction(t, tile, length_squared(w->contact_velocity)) * grip;
  float compression = depth / w->tyre_radius, kp, kd;
  wheel_contact_softness(compression, &kp, &kd);
  dContact c;
  contact_soft_init(&c, contact_mode_soft, p, w->contact_normal, depth, mu, kp, kd);
  float direction[3];
  if (wheel_friction_direction(direction, w)) {
    c.surface.mode = contact_mode_wheel;
    for (int k = 0; k < 3; k++) c.fdir1[k] = direction[k];
  }
  dJointID joint = contact_joint_add(&c, w->body, nullptr);
  dJointSetFeedback(joint, &w->contact_feedback);
  wheel_rolling_resistance(t, w, tile, compression);
  return 1;
}
