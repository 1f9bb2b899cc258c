// Bikes against shapes and each other: a statue's or another bike's part shape against
// every part of a bike, whole bikes pairwise (penalty forces once a bike is already in
// a pile this tick), remote riders at a reduced closing speed, and the tether.
#include <cmath>
#include <initializer_list>

#include "data/shape.h"
#include "sim/bike_physics.h"
#include "sim/collide_bikes.h"
#include "sim/contacts.h"
#include "sim/race_globals.h"

static const float rider_hit_speed_squared = 400;  // (20 ft/s)^2: a harder hit throws the rider off
static const float remote_moving_speed = 0.5f;     // ft/s from which a remote body's speed is reduced
enum { tether_kp = 5000, tether_kd = 500 };

void bike_part_pose(dBodyID body, float position[3], float rotation[9]) {
  const dReal *p = dBodyGetPosition(body), *r = dBodyGetRotation(body);
  for (int k = 0; k < 3; k++) position[k] = (float)p[k];
  for (int row = 0; row < 3; row++)
    for (int column = 0; column < 3; column++) rotation[3 * row + column] = (float)r[4 * row + column];
}

// The part shapes tested against something else, with their bodies, in test order.
struct bike_part {
  shape *s;
  dBodyID body;
};

static int part_shape_collide(const bike_part &part, shape *s, dBodyID body, const float position[3],
                              const float rotation[9], int32_t force_mode) {
  if (!part.s) return 0;
  float part_position[3], part_rotation[9];
  bike_part_pose(part.body, part_position, part_rotation);
  return shape_shape_collide(part.s, part.body, part_position, part_rotation, s, body, position, rotation,
                             force_mode);
}

// A rider hit at more than 20 ft/s relative to what hit him is thrown off.
static void rider_hit_check(bike *b, dBodyID body) {
  if (b->crash_timer != 0) return;
  const dReal *v = dBodyGetLinearVel(b->bodies[bike_body_rider]);
  dReal relative[3] = {v[0], v[1], v[2]};
  if (body) {
    const dReal *other = dBodyGetLinearVel(body);
    for (int k = 0; k < 3; k++) relative[k] -= other[k];
  }
  if (relative[0] * relative[0] + relative[1] * relative[1] + relative[2] * relative[2] > rider_hit_speed_squared)
    bike_eject(b);
}

int bike_collide_shape_vs_bike(bike *b, shape *s, dBodyID body, const float position[3], const float rotation[9],
                               int32_t force_mode) {
  int hit = shape_wheel_collide(s, body, position, rotation, &b->front_wheel, force_mode);
  hit |= shape_wheel_collide(s, body, position, rotation, &b->rear_wheel, force_mode);
  const bike_part parts[] = {{b->frame_shape, b->bodies[bike_body_frame]},
                             {b->fork_upper_shape, b->bodies[bike_body_fork_upper]},
                             {b->fork_lower_shape, b->bodies[bike_body_fork_lower]},
                             {b->swingarm_shape, b->bodies[bike_body_swingarm]}};
  for (const bike_part &part : parts) hit |= part_shape_collide(part, s, body, position, rotation, force_mode);
  const bike_part rider = {b->rider_shape, b->bodies[bike_body_rider]};
  if (part_shape_collide(rider, s, body, position, rotation, force_mode)) {
    hit = 1;
    rider_hit_check(b, body);
  }
  return hit;
}

int bike_collide_shape(bike *b, shape *s, dBodyID body, const float position[3], const float rotation[9]) {
  return bike_collide_shape_vs_bike(b, s, body, position, rotation, 0);
}

// The box around every part of a bike that can touch another: each body's position
// grown by its shape's bounding radius (a wheel by its tyre's outer radius as well).
struct bike_box {
  float low[3], high[3];
};

// Comparisons, not fminf: this runs for every pair of bikes every tick. A value that
// is not a number compares false and leaves the box as it was.
static void box_grow(bike_box *box, dBodyID body, float radius) {
  const dReal *p = dBodyGetPosition(body);
  for (int k = 0; k < 3; k++) {
    float low = (float)p[k] - radius, high = (float)p[k] + radius;
    if (low < box->low[k]) box->low[k] = low;
    if (high > box->high[k]) box->high[k] = high;
  }
}

static float shape_reach(const shape *s) { return s ? s->radius : 0; }

static void bike_box_make(bike_box *box, const bike *b) {
  for (int k = 0; k < 3; k++) {
    box->low[k] = INFINITY;
    box->high[k] = -INFINITY;
  }
  const wheel *front = &b->front_wheel, *rear = &b->rear_wheel;
  box_grow(box, front->body, fmaxf(front->ring_radius + front->tyre_radius, shape_reach(b->front_wheel_shape)));
  box_grow(box, rear->body, fmaxf(rear->ring_radius + rear->tyre_radius, shape_reach(b->rear_wheel_shape)));
  const bike_part parts[] = {{b->frame_shape, b->bodies[bike_body_frame]},
                             {b->fork_upper_shape, b->bodies[bike_body_fork_upper]},
                             {b->fork_lower_shape, b->bodies[bike_body_fork_lower]},
                             {b->swingarm_shape, b->bodies[bike_body_swingarm]},
                             {b->rider_shape, b->bodies[bike_body_rider]}};
  for (const bike_part &part : parts)
    if (part.s) box_grow(box, part.body, part.s->radius);
}

// Boxes apart by more than the margin: no part of one reaches any part of the other,
// whatever the rounding of the part tests. A part whose position is not a number is
// left out of its box; it touches nothing in the part tests either.
static const float box_margin = 1.0f / 16;  // ft

static int bike_boxes_apart(const bike_box *box_a, const bike_box *box_b) {
  for (int k = 0; k < 3; k++)
    if (box_b->low[k] - box_a->high[k] > box_margin || box_a->low[k] - box_b->high[k] > box_margin) return 1;
  return 0;
}

// Every part of a against every part of b; the boxes have been found to meet.
static int bike_collide_parts(bike *a, bike *b) {
  int32_t force_mode = a->last_bike_contact_tick == race_current_tick || b->last_bike_contact_tick == race_current_tick;
  // A's wheels take part as their sphere shapes, B's as tori.
  const bike_part parts[] = {{a->front_wheel_shape, a->bodies[bike_body_front_wheel]},
                             {a->rear_wheel_shape, a->bodies[bike_body_rear_wheel]},
                             {a->frame_shape, a->bodies[bike_body_frame]},
                             {a->fork_upper_shape, a->bodies[bike_body_fork_upper]},
                             {a->fork_lower_shape, a->bodies[bike_body_fork_lower]},
                             {a->swingarm_shape, a->bodies[bike_body_swingarm]},
                             {a->rider_shape, a->bodies[bike_body_rider]}};
  int hit = 0;
  for (const bike_part &part : parts) {
    if (!part.s) continue;
    float position[3], rotation[9];
    bike_part_pose(part.body, position, rotation);
    hit |= bike_collide_shape_vs_bike(b, part.s, part.body, position, rotation, force_mode);
  }
  if (!hit) return 0;
  for (bike *x : {a, b}) {
    x->last_bike_contact_tick = race_current_tick;
    for (int32_t &id : x->recent_line_ids) id = 0;
  }
  return 1;
}

int bike_collide_bike(bike *a, bike *b) {
  bike_box box_a, box_b;
  bike_box_make(&box_a, a);
  bike_box_make(&box_b, b);
  if (bike_boxes_apart(&box_a, &box_b)) return 0;
  return bike_collide_parts(a, b);
}

void bike_collide_field(bike *const *list, int32_t count) {
  // Contacts add joints and move no body, so each bike's box holds for all its pairs.
  bike_box boxes[bike_slot_count];
  if (count > bike_slot_count) count = bike_slot_count;
  for (int32_t i = 0; i < count; i++) bike_box_make(&boxes[i], list[i]);
  for (int32_t i = 0; i < count; i++)
    for (int32_t j = i + 1; j < count; j++)
      if (!bike_boxes_apart(&boxes[i], &boxes[j])) bike_collide_parts(list[i], list[j]);
}

int bike_collide_remote_bike(bike *own, bike *remote) {
  dReal saved[bike_body_count][3];
  for (int i = 0; i < bike_body_count; i++) {
    const dReal *v = dBodyGetLinearVel(remote->bodies[i]);
    for (int k = 0; k < 3; k++) saved[i][k] = v[k];
    dReal speed = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (speed < remote_moving_speed) continue;
    dReal scale = std::fmax(0.0, speed / 2 - 10) / speed;
    dBodySetLinearVel(remote->bodies[i], saved[i][0] * scale, saved[i][1] * scale, saved[i][2] * scale);
  }
  int hit = bike_collide_bike(own, remote);
  for (int i = 0; i < bike_body_count; i++) dBodySetLinearVel(remote->bodies[i], saved[i][0], saved[i][1], saved[i][2]);
  return hit;
}

int bike_collide_stub(bike *b) { return 0; }

void bike_tether(dBodyID body_a, const float point_a[3], dBodyID body_b, const float point_b[3], float slack) {
  dVector3 wa, wb;
  dBodyGetRelPointPos(body_a, point_a[0], point_a[1], point_a[2], wa);
  dBodyGetRelPointPos(body_b, point_b[0], point_b[1], point_b[2], wb);
  float at[3], gap[3];
  for (int k = 0; k < 3; k++) {
    at[k] = (float)wa[k];
    gap[k] = (float)(wb[k] - wa[k]);
  }
  float length = std::sqrt(gap[0] * gap[0] + gap[1] * gap[1] + gap[2] * gap[2]);
  if (length <= slack) return;
  // The gap vector itself is the normal, not normalised: the links are tuned that way.
  dContact c;
  contact_soft_init(&c, dContactSoftERP | dContactSoftCFM, at, gap, length - slack, 0, tether_kp, tether_kd);
  contact_joint_add(&c, body_a, body_b);
}
