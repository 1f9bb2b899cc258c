// Rebuilding a bike's seven bodies, crash state, gear, throttle, foot-down and
// engine speed from a rider frame, with velocities from the change since the
// previous frame so contacts and the renderer see a moving bike.
#include "sim/rider_frame.h"

#include <cmath>

#include "data/terrain.h"
#include "sim/bike_physics.h"
#include "sim/physics_world.h"
#include "sim/race_globals.h"

// Turns one packed frame back into a posed, moving bike. rider_frame_apply keeps the old
// orientations, then places the bodies parents first: the frame, fork upper and swingarm from it,
// fork lower from the upper, wheels last. The status byte follows the poses, because a starting
// crash reads foot positions off the posed bodies. Velocities come last, from the kept
// orientations and from b->saved_positions, which is then refreshed for the next frame. The ranges
// decoded here have to match those in rider_frame_pack.
static const float pi_f = 3.14159265358979f;

static void get_quat(const uint8_t *p, dQuaternion q) {
  for (int i = 0; i < 4; i++) q[i] = rider_frame_get(p + 2 * i, 2, -1.0f, 1.0f);
}

// World point of body for a build-frame point taken relative to the body's own build point.
static void body_point(dBodyID body, const float point[3], const float origin[3], dVector3 out) {
  dBodyGetRelPointPos(body, point[0] - origin[0], point[1] - origin[1], point[2] - origin[2], out);
}

// Parent times turn applies the turn in the parent's own axes, so the axis is given in that frame.
// It need not be unit length; dQFromAxisAndAngle scales it.
static void set_turned(dBodyID body, const dReal *parent_q, float ax, float ay, float az, float angle) {
  dQuaternion turn, q;
  dQFromAxisAndAngle(turn, ax, ay, az, angle);
  dQMultiply0(q, parent_q, turn);
  dBodySetQuaternion(body, q);
}

static void apply_bodies(bike *b, const uint8_t *f, int32_t version) {
  const bike_info *in = &b->info;
  float extent = track_terrain->extent, low, high;
  rider_frame_height_range(&low, &high);
  dBodyID frame = b->bodies[bike_body_frame];
  float fx = rider_frame_get(f + 0, 3, 0, extent), fy = rider_frame_get(f + 3, 3, low, high),
        fz = rider_frame_get(f + 6, 3, 0, extent);
  dQuaternion q;
  get_quat(f + 9, q);
  dBodySetPosition(frame, fx, fy, fz);
  dBodySetQuaternion(frame, q);
  const dReal *frame_q = dBodyGetQuaternion(frame);
  dVector3 p;

  // Byte 0 is -45 degrees and 255 is +45. Straight ahead packs as floor(127.5) = 127 and comes
  // back as about -0.18 degrees.
  float steer = rider_frame_fraction(f + 17, 1) * pi_f / 2 - pi_f / 4;
  dBodyID upper = b->bodies[bike_body_fork_upper];
  body_point(frame, in->fork_upper_position, in->frame_position, p);
  dBodySetPosition(upper, p[0], p[1], p[2]);
  set_turned(upper, frame_q, in->fork_upper_position[0] - in->fork_lower_position[0],
             in->fork_upper_position[1] - in->fork_lower_position[1],
             in->fork_upper_position[2] - in->fork_lower_position[2], steer);

  // w runs from -travel at byte 0 to 0 at byte 255. The swingarm's centre swings about the pivot
  // in the y-z plane by the same w that turns the body, keeping it attached there.
  float travel = in->swingarm_travel, w = travel * rider_frame_fraction(f + 18, 1) - travel;
  const float *pivot = in->swingarm_pivot, *arm = in->swingarm_position;
  float dy = arm[1] - pivot[1], dz = arm[2] - pivot[2], c = std::cos(w), s = std::sin(w);
  float turned[3] = {arm[0], pivot[1] + c * dy - s * dz, pivot[2] + s * dy + c * dz};
  dBodyID swingarm = b->bodies[bike_body_swingarm];
  body_point(frame, turned, in->frame_position, p);
  dBodySetPosition(swingarm, p[0], p[1], p[2]);
  set_turned(swingarm, frame_q, 1, 0, 0, w);

  float compress = in->fork_travel * rider_frame_fraction(f + 19, 1) - in->fork_travel;
  float down[3], len = 0;
  for (int i = 0; i < 3; i++) down[i] = in->fork_lower_position[i] - in->fork_upper_position[i], len += down[i] * down[i];
  len = std::sqrt(len);
  float lower_point[3];
  for (int i = 0; i < 3; i++) lower_point[i] = in->fork_lower_position[i] + compress * (len > 0 ? down[i] / len : 0);
  dBodyID lower = b->bodies[bike_body_fork_lower];
  body_point(upper, lower_point, in->fork_upper_position, p);
  dBodySetPosition(lower, p[0], p[1], p[2]);
  dBodySetQuaternion(lower, dBodyGetQuaternion(upper));

  dBodyID rider = b->bodies[bike_body_rider];
  // Version 4 stores the rider as one slide byte and borrows the frame's orientation, so its wheel
  // bytes come earlier, at 21 and 22 instead of 34 and 35.
  int wheel_at = 34;
  if (version == 4) {
    float slide = in->rider_slide_range[0] + (in->rider_slide_range[1] - in->rider_slide_range[0]) * rider_frame_fraction(f + 20, 1);
    const float *d = in->rider_slide_direction;
    float dl = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]), seat[3];
    for (int i = 0; i < 3; i++) seat[i] = in->rider_position[i] + slide * (dl > 0 ? d[i] / dl : 0);
    body_point(frame, seat, in->frame_position, p);
    dBodySetPosition(rider, p[0], p[1], p[2]);
    dBodySetQuaternion(rider, frame_q);
    wheel_at = 21;
  } else {
    // The offset runs along world axes from the frame's position and is not turned with the frame,
    // just as it was packed.
    dBodySetPosition(rider, fx + rider_frame_get(f + 20, 2, -16, 16), fy + rider_frame_get(f + 22, 2, -16, 16),
                     fz + rider_frame_get(f + 24, 2, -16, 16));
    get_quat(f + 26, q);
    dBodySetQuaternion(rider, q);
  }

  dBodyID front = b->bodies[bike_body_front_wheel], rear = b->bodies[bike_body_rear_wheel];
  body_point(lower, in->front.position, in->fork_lower_position, p);
  dBodySetPosition(front, p[0], p[1], p[2]);
  set_turned(front, dBodyGetQuaternion(lower), -1, 0, 0, rider_frame_fraction(f + wheel_at, 1) * 2 * pi_f - pi_f);
  body_point(swingarm, in->rear.position, in->swingarm_position, p);
  dBodySetPosition(rear, p[0], p[1], p[2]);
  set_turned(rear, dBodyGetQuaternion(swingarm), -1, 0, 0, rider_frame_fraction(f + wheel_at + 1, 1) * 2 * pi_f - pi_f);
}

static void apply_status(bike *b, uint8_t status) {
  int low = status & 7, high = status >> 4;
  int foot = (status & 8) != 0;
  if (low == 7) {
    // The loose feet are seeded once, as the crash begins, from the current foot targets and the
    // rider body's velocity there. Seeding again on later crashed frames would discard their own
    // motion.
    if (b->crash_timer == 0) {
      float *ends[2] = {b->limb_points[0].position, b->limb_points[1].position};
      float weight[2];
      rider_pose_targets(b, ends[0], &weight[0], ends[1], &weight[1]);
      for (int k = 0; k < 2; k++) {
        dVector3 v;
        dBodyGetPointVel(b->bodies[bike_body_rider], ends[k][0], ends[k][1], ends[k][2], v);
        for (int i = 0; i < 3; i++) b->limb_points[k].velocity[i] = (float)v[i];
      }
    }
    b->throttle = 0;
    // Nibble 0 gives 1 and 15 gives 128, so a crashed bike's timer stays above zero. A timer of 64
    // packs as 945 / 127 = 7 and returns as 889 / 15 + 1 = 60.
    b->crash_timer = (high * 127) / 15 + 1;
    foot = 1;
  } else {
    b->crash_timer = 0;
    int gear = 0;
    for (int i = low < 5 ? low : 5; i >= 0; i--)
      if (b->info.gear_ratios[i] > 0) { gear = i; break; }
    b->gear = gear;
    b->throttle = high / 15.0f;
  }
  // This step takes 4 * tick_seconds off foot_down, so the 8 * tick_seconds added below nets half
  // of that per call while the foot is down.
  rider_limbs_step(b);
  if (foot) b->foot_down = b->foot_down + 8 * (float)tick_seconds > 1 ? 1 : b->foot_down + 8 * (float)tick_seconds;
}

int rider_frame_apply(bike *b, const uint8_t *frame, int32_t version, int32_t ticks) {
  int size = demo_frame_size(version);
  if (size == 0) return 0;
  float kept[bike_body_count][4];
  for (int k = 0; k < bike_body_count; k++) {
    const dReal *q = dBodyGetQuaternion(b->bodies[k]);
    for (int i = 0; i < 4; i++) kept[k][i] = (float)q[i];
  }
  apply_bodies(b, frame, version);
  // Status sits three bytes from the end in both versions: byte 36 of 39, byte 23 of 26.
  apply_status(b, frame[size - 3]);
  b->engine_speed = rider_frame_fraction(frame + size - 2, 2) * 32768.0f * 0.10471975511965977f;
  for (int k = 0; k < bike_body_count; k++) {
    const dReal *p = dBodyGetPosition(b->bodies[k]);
    if (ticks > 0 && race_current_tick > 0) {
      float dt = ticks * (float)tick_seconds, now[4], w[3];
      dBodySetLinearVel(b->bodies[k], (p[0] - b->saved_positions[k][0]) / dt, (p[1] - b->saved_positions[k][1]) / dt,
                        (p[2] - b->saved_positions[k][2]) / dt);
      const dReal *q = dBodyGetQuaternion(b->bodies[k]);
      for (int i = 0; i < 4; i++) now[i] = (float)q[i];
      quat_delta_angular_velocity(w, kept[k], now);
      // w assumes the whole turn took one tick, so it is shared out: over 4 ticks the body gets a
      // quarter of it.
      dBodySetAngularVel(b->bodies[k], w[0] / ticks, w[1] / ticks, w[2] / ticks);
    }
    for (int i = 0; i < 3; i++) b->saved_positions[k][i] = (float)p[i];
  }
  return 1;
}
