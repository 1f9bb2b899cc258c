// Crashes: the rider thrown off by a hard hit or a violent jolt, held to the bars
// by tethers while he tumbles, then drawn back to the seat, a foot stepping onto a
// peg, and seated again when crash_timer runs out.
#include "sim/bike_clamp.h"
#include "sim/bike_assembly.h"
#include "sim/bike_physics.h"
#include "sim/bike_vec.h"
#include "sim/collide_bikes.h"
#include "sim/contacts.h"
#include "sim/physics_world.h"
#include "sim/race_globals.h"

enum {
  crash_ticks = 512,        // crash_timer at ejection
  crash_pull_ticks = 384,   // ticks over which the pull to the seat tightens
  crash_pulled_ticks = 128, // from here the rider is fully drawn in
  crash_step_ticks = 320,   // from here a foot walks to a peg
};

void bike_eject(bike *b) {
  dJointAttach(b->joints[bike_joint_rider_seat], 0, 0);
  float left[3], right[3];
  rider_pose_targets(b, left, nullptr, right, nullptr);
  const float *feet[2] = {left, right};
  for (int side = 0; side < 2; side++) {
    bike_limb_point *limb = &b->limb_points[side];
    dVector3 v;
    dBodyGetPointVel(b->bodies[bike_body_rider], feet[side][0], feet[side][1], feet[side][2], v);
    for (int c = 0; c < 3; c++) {
      limb->position[c] = feet[side][c];
      limb->velocity[c] = (float)v[c];
    }
  }
  b->crash_timer = crash_ticks;
}

void bike_check_ejection(bike *b) {
  if (b->crash_timer != 0) return;
  dBodyID rider = b->bodies[bike_body_rider];
  const dReal *p = dBodyGetPosition(rider), *v = dBodyGetLinearVel(rider);
  dVector3 seat_v;
  dBodyGetPointVel(b->bodies[bike_body_frame], p[0], p[1], p[2], seat_v);
  dReal relative[3];
  bv_sub(relative, v, seat_v);
  if (bv_dot(relative, relative) > 961) {
    bike_eject(b);
    return;
  }
  // Felt acceleration over the last four ticks, gravity included: about 43 g throws him.
  const float *old = b->rider_velocity_ring[race_current_tick % 4];
  dReal a[3];
  for (int c = 0; c < 3; c++) a[c] = (v[c] - old[c]) / (4 * tick_seconds);
  a[1] += 32;
  if (bv_dot(a, a) > 1893376) bike_eject(b);
}

// The rider tumbling at 2 ft/s or more: hands tethered to the grips, and on the
// first tick his hips to a point ahead of the bars; he collides with his own bike.
static void bike_crash_hold(bike *b) {
  const bike_info *info = &b->info;
  dBodyID rider = b->bodies[bike_body_rider], fork = b->bodies[bike_body_fork_upper];
  float arm = 0.875f * (info->limb_lengths[0] + info->limb_lengths[1]);
  for (int side = 0; side < 2; side++) bike_tether(rider, info->shoulder_points[side], fork, info->grip_points[side], arm);
  if (b->crash_timer == crash_ticks) {
    const float hip[3] = {0, info->hip_points[1][1], info->hip_points[1][2]};
    const float ahead[3] = {0, info->grip_points[1][1], info->grip_points[1][2] + 10};
    bike_tether(rider, hip, fork, ahead, 8);
  }
  if (!b->rider_shape) return;
  float rider_p[3], rider_r[9], part_p[3], part_r[9];
  bike_part_pose(rider, rider_p, rider_r);
  shape *parts[2] = {b->frame_shape, b->fork_upper_shape};
  dBodyID bodies[2] = {b->bodies[bike_body_frame], fork};
  for (int i = 0; i < 2; i++) {
    if (!parts[i]) continue;
    bike_part_pose(bodies[i], part_p, part_r);
    shape_shape_collide(parts[i], bodies[i], part_p, part_r, b->rider_shape, rider, rider_p, rider_r, 0);
  }
}

// The seat point on the frame: the rider's rest position in the frame's coordinates.
static void bike_seat_point(const bike *b, float out[3]) {
  for (int c = 0; c < 3; c++) out[c] = b->info.rider_position[c] - b->info.frame_position[c];
}

// Draws the rider back to his seat and upright; the slack shrinks from 5 ft to 0
// as the timer goes from 512 to 128.
static void bike_recovery_pull(bike *b) {
  float t = bike_clamp((b->crash_timer - crash_pulled_ticks) / (float)crash_pull_ticks, 0, 1), slack = 5 * t;
  float d[3];
  bike_seat_point(b, d);
  dBodyID frame = b->bodies[bike_body_frame], rider = b->bodies[bike_body_rider];
  const float centre[3] = {0, 0, 0};
  bike_tether(frame, d, rider, centre, slack);
  for (float x = -5; x <= 5; x += 10) {
    const float on_frame[3] = {d[0] + x, d[1] + 10, d[2]}, on_rider[3] = {x, 10, 0};
    bike_tether(frame, on_frame, rider, on_rider, slack);
  }
}

// A foot walks to the peg on the side the bike leans away from, at most 4 ft/s.
static void bike_recovery_step_foot(bike *b) {
  dBodyID frame = b->bodies[bike_body_frame];
  int side = bike_lean_angle(frame) >= 0 ? 1 : 0;
  const float *peg = b->info.peg_points[side];
  dVector3 target;
  dBodyGetRelPointPos(frame, peg[0], peg[1] + 3, peg[2] + 1, target);
  bike_limb_point *limb = &b->limb_points[side];
  float u[3], length2 = 0;
  for (int c = 0; c < 3; c++) {
    u[c] = 32 * ((float)target[c] - limb->position[c]);
    length2 += u[c] * u[c];
  }
  if (!(length2 > 0)) return;
  float length = std::sqrt(length2);
  float scale = length > 1 ? 4 / length : 4;
  for (int c = 0; c < 3; c++) limb->velocity[c] = u[c] * scale;
}

static void bike_recovery_seat(bike *b) {
  dBodyID frame = b->bodies[bike_body_frame], rider = b->bodies[bike_body_rider];
  float d[3];
  bike_seat_point(b, d);
  dVector3 seat;
  dBodyGetRelPointPos(frame, d[0], d[1], d[2], seat);
  dBodySetPosition(rider, seat[0], seat[1], seat[2]);
  dBodySetRotation(rider, dBodyGetRotation(frame));
  bike_rider_seat_attach(b);
}

void bike_crash_step(bike *b) {
  if (b->crash_timer <= 0) return;
  dReal speed = bv_body_speed(b->bodies[bike_body_rider]);
  if (speed * speed >= 4)
    bike_crash_hold(b);
  else
    b->crash_timer--;
  if (b->crash_timer < crash_ticks) bike_recovery_pull(b);
  if (b->crash_timer < crash_step_ticks) bike_recovery_step_foot(b);
  if (b->crash_timer == 0) bike_recovery_seat(b);
}
