// A bike against the world: its wheels and part shapes against the terrain, with the
// mishaps and the hard rider landing that throws him off, and its parts against the
// statues the statue grid finds near it.
#include <cmath>

#include "data/terrain.h"
#include "data/track_objects.h"
#include "sim/bike_physics.h"
#include "sim/collide_bikes.h"
#include "sim/contacts.h"
#include "sim/race_globals.h"

static const float bike_pi = 3.14159265358979f;
static const float statue_reach = 6;  // ft around the frame searched for statues

// With arcade physics the tyres lose grip with lean: 0.625 from 45 degrees on.
static float bike_grip(const bike *b) {
  if (!(b->option_flags & bike_option_arcade)) return 1;
  float lean = 4 * fabsf(bike_lean_angle(b->bodies[bike_body_frame]) / bike_pi);
  return 1 - 0.375f * (lean < 1 ? lean : 1);
}

static int part_ground_collide(shape *s, dBodyID body) {
  if (!s) return 0;
  float position[3], rotation[9];
  bike_part_pose(body, position, rotation);
  return shape_ground_collide(s, body, position, rotation, track_terrain);
}

// An upside-down rider sliding on the ground faster than 5 ft/s is thrown off.
static void rider_ground_check(bike *b) {
  dBodyID rider = b->bodies[bike_body_rider];
  const dReal *r = dBodyGetRotation(rider), *v = dBodyGetLinearVel(rider);
  if (r[5] < 0 && v[0] * v[0] + v[1] * v[1] + v[2] * v[2] > 25 && b->crash_timer < 1) bike_eject(b);
}

int bike_collide_terrain(bike *b) {
  float grip = bike_grip(b);
  int touched = wheel_ground_contact(track_terrain, &b->front_wheel, grip);
  touched |= wheel_ground_contact(track_terrain, &b->rear_wheel, grip);
  touched |= part_ground_collide(b->frame_shape, b->bodies[bike_body_frame]);
  int mishap = part_ground_collide(b->fork_upper_shape, b->bodies[bike_body_fork_upper]);
  mishap |= part_ground_collide(b->fork_lower_shape, b->bodies[bike_body_fork_lower]);
  mishap |= part_ground_collide(b->swingarm_shape, b->bodies[bike_body_swingarm]);
  if (part_ground_collide(b->rider_shape, b->bodies[bike_body_rider])) {
    mishap = 1;
    rider_ground_check(b);
  }
  if (mishap && b->section_mishap == 0) b->section_mishap = 1;
  return touched | mishap;
}

// The statues of the cells in [column0, column1] x [row0, row1], each once, in
// ascending order: the cells' ascending lists merged, two scratch lists taking turns.
static const growable_array *statues_near(int column0, int column1, int row0, int row1) {
  static growable_array scratch[2];
  if (column0 == column1 && row0 == row1) return &statue_grid[row0 * statue_grid_side + column0];
  for (growable_array &list : scratch)
    if (!list.data) growable_array_init(&list, sizeof(int32_t));
  int turn = 0;
  scratch[0].count = 0;
  for (int row = row0; row <= row1; row++)
    for (int column = column0; column <= column1; column++) {
      const growable_array *cell = &statue_grid[row * statue_grid_side + column];
      const growable_array *from = &scratch[turn];
      growable_array *to = &scratch[turn ^ 1];
      const int32_t *a = (const int32_t *)from->data, *c = (const int32_t *)cell->data;
      int32_t i = 0, j = 0;
      to->count = 0;
      while (i < from->count || j < cell->count) {
        int32_t next;
        if (j >= cell->count || (i < from->count && a[i] < c[j]))
          next = a[i++];
        else if (i >= from->count || c[j] < a[i])
          next = c[j++];
        else {
          next = a[i++];
          j++;
        }
        // A list that cannot grow loses the rest of this cell's statues for one tick.
        if (!vemo_array_append(to, &next)) break;
      }
      turn ^= 1;
    }
  return &scratch[turn];
}

void bike_collide_world(bike *b) {
  bike_collide_terrain(b);
  const dReal *p = dBodyGetPosition(b->bodies[bike_body_frame]);
  float extent = track_terrain->extent, x = (float)p[0], z = (float)p[2];
  const growable_array *near = statues_near(statue_grid_cell(extent, x - statue_reach),
                                            statue_grid_cell(extent, x + statue_reach),
                                            statue_grid_cell(extent, z - statue_reach),
                                            statue_grid_cell(extent, z + statue_reach));
  for (int32_t k = 0; k < near->count; k++) {
    statue *s = (statue *)growable_array_get(&statues, ((const int32_t *)near->data)[k]);
    if (!s || !s->shape) continue;
    float position[3] = {s->x, s->y, s->z};
    if (bike_collide_shape(b, s->shape, nullptr, position, s->orientation)) s->last_touched_tick = race_current_tick;
  }
}
