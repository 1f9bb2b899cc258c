// Placement of a whole bike: its rest pose with cleared race state, moves and turns of
// all seven bodies together, switching them off and on in the physics world, and the
// drop to the ground of bikes whose states arrive from elsewhere.
#include <cstring>

#include "data/terrain.h"
#include "sim/bike_assembly.h"
#include "sim/physics_world.h"

static const float *body_rest_position(const bike_info *info, int body) {
  switch (body) {
    case bike_body_frame: return info->frame_position;
    case bike_body_front_wheel: return info->front.position;
    case bike_body_rear_wheel: return info->rear.position;
    case bike_body_fork_upper: return info->fork_upper_position;
    case bike_body_fork_lower: return info->fork_lower_position;
    case bike_body_swingarm: return info->swingarm_position;
    default: return info->rider_position;
  }
}

static void bike_state_clear(bike *b) {
  b->gates_passed = 0;
  b->gear = 0;
  b->last_shift = 0;
  b->gate_ticks.count = 0;
  b->section_lines[0].count = b->section_lines[1].count = 0;
  b->robot_line.count = 0;
  b->robot_state = 0;
  b->robot_section = 0;
  b->throttle = b->clutch = b->front_brake = b->rear_brake = b->steer = 0;
  b->sit_dab = b->foot_down = b->back_up = b->lean = 0;
  b->clutch_windup = 0;
  b->engine_speed = 0;
  b->robot_start_tick = 0;
  b->robot_drive_state.last_throttle = 0;
  b->robot_drive_state.speed_cut_tick = -1000000;
  b->robot_point = 0;
  b->robot_advance_tick = 0;
  b->personality = 0;
  memset(b->recent_line_ids, 0, sizeof b->recent_line_ids);
  b->last_bike_contact_tick = -1;
  b->landing_damping = 1;
  b->crash_timer = 0;
  b->section_mishap = 0;
  b->section_lines_spoiled = 0;
  b->finished = 0;
  memset(b->rider_velocity_ring, 0, sizeof b->rider_velocity_ring);
}

void bike_reset(bike *b) {
  static const dMatrix3 identity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
  for (int i = 0; i < bike_body_count; i++) {
    const float *p = body_rest_position(&b->info, i);
    dBodySetPosition(b->bodies[i], p[0], p[1], p[2]);
    dBodySetRotation(b->bodies[i], identity);
    dBodySetLinearVel(b->bodies[i], 0, 0, 0);
    dBodySetAngularVel(b->bodies[i], 0, 0, 0);
  }
  bike_state_clear(b);
  // A crash may have left the rider detached anywhere; he goes back onto the seat.
  const float *d = b->info.rider_position, *f = b->info.frame_position;
  dBodyID frame = b->bodies[bike_body_frame], rider = b->bodies[bike_body_rider];
  dVector3 seat;
  dBodyGetRelPointPos(frame, d[0] - f[0], d[1] - f[1], d[2] - f[2], seat);
  dBodySetPosition(rider, seat[0], seat[1], seat[2]);
  dBodySetRotation(rider, dBodyGetRotation(frame));
  bike_rider_seat_attach(b);
  for (int i = 0; i < bike_body_count; i++) {
    const dReal *p = dBodyGetPosition(b->bodies[i]);
    for (int k = 0; k < 3; k++) b->saved_positions[i][k] = (float)p[k];
  }
  memset(b->joint_feedback, 0, sizeof b->joint_feedback);
}

void bike_translate(bike *b, float dx, float dy, float dz) {
  for (int i = 0; i < bike_body_count; i++) {
    const dReal *p = dBodyGetPosition(b->bodies[i]);
    dBodySetPosition(b->bodies[i], p[0] + dx, p[1] + dy, p[2] + dz);
  }
}

void bike_rotate(bike *b, float ax, float ay, float az, float angle) {
  dMatrix3 r;
  dRFromAxisAndAngle(r, ax, ay, az, angle);
  for (int i = 0; i < bike_body_count; i++) {
    const dReal *p = dBodyGetPosition(b->bodies[i]);
    dReal turned[3];
    for (int k = 0; k < 3; k++) turned[k] = r[4 * k] * p[0] + r[4 * k + 1] * p[1] + r[4 * k + 2] * p[2];
    dBodySetPosition(b->bodies[i], turned[0], turned[1], turned[2]);
    dBodySetRotation(b->bodies[i], r);
  }
}

void bike_disable(bike *b) {
  for (int i = 0; i < bike_body_count; i++) dBodyDisable(b->bodies[i]);
}

void bike_enable(bike *b) {
  for (int i = 0; i < bike_body_count; i++) dBodyEnable(b->bodies[i]);
}

float bike_ground_height_at(const terrain *t, float x, float z) { return terrain_height_at(t, x, z); }

// The point kept above the ground is one ring radius (not ring plus tyre) below the
// rear axle, so the tyre sinks into the ground a little as it does when riding.
void bike_drop_to_ground(bike *b, int32_t ticks) {
  dBodyID frame = b->bodies[bike_body_frame];
  const dReal *v = dBodyGetLinearVel(frame);
  float d[3];
  for (int k = 0; k < 3; k++) d[k] = (float)v[k] * (float)ticks * tick_seconds;
  dVector3 o;
  dBodyVectorToWorld(frame, 0, -b->info.rear.ring_radius, 0, o);
  const float *rear = b->saved_positions[bike_body_rear_wheel];
  float h = bike_ground_height_at(track_terrain, rear[0] + d[0] + (float)o[0], rear[2] + d[2] + (float)o[2]);
  float m = rear[1] + d[1] + (float)o[1];
  float lift = h > m ? d[1] + (h - m) : d[1];
  for (int i = 0; i < bike_body_count; i++) {
    const float *p = b->saved_positions[i];
    dBodySetPosition(b->bodies[i], p[0] + d[0], p[1] + lift, p[2] + d[2]);
  }
}
