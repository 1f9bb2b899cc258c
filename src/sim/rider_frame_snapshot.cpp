// The plain 51-float snapshot of a bike (each body's position and quaternion,
// then throttle and engine rpm): an unpacked cousin of the rider frame.
#include "sim/rider_frame.h"

#include "sim/physics_world.h"
#include "sim/race_globals.h"

// Copies a bike to and from plain floats: seven per body, position then quaternion with w first,
// 49 in all, then throttle and rpm. Setting works out velocities against the pose the bodies still
// hold, so it does that before moving each one. Crash timer, gear and feet are not carried.
void bike_get_snapshot(const bike *b, float out[bike_snapshot_floats]) {
  for (int k = 0; k < bike_body_count; k++) {
    const dReal *p = dBodyGetPosition(b->bodies[k]), *q = dBodyGetQuaternion(b->bodies[k]);
    for (int i = 0; i < 3; i++) out[7 * k + i] = (float)p[i];
    for (int i = 0; i < 4; i++) out[7 * k + 3 + i] = (float)q[i];
  }
  out[49] = b->throttle;
  out[50] = (float)(b->engine_speed * bike_rpm_per_rad_s);
}

void bike_set_snapshot(bike *b, const float in[bike_snapshot_floats]) {
  for (int k = 0; k < bike_body_count; k++) {
    dBodyID body = b->bodies[k];
    const float *p = in + 7 * k, *q = p + 3;
    if (race_current_tick > 0) {
      // These point into the body's live state, so they have to be used before the new pose is set
      // below.
      const dReal *now = dBodyGetPosition(body), *now_q = dBodyGetQuaternion(body);
      float dt = (float)tick_seconds, from[4], w[3];
      dBodySetLinearVel(body, (p[0] - now[0]) / dt, (p[1] - now[1]) / dt, (p[2] - now[2]) / dt);
      for (int i = 0; i < 4; i++) from[i] = (float)now_q[i];
      quat_delta_angular_velocity(w, from, q);
      dBodySetAngularVel(body, w[0], w[1], w[2]);
    }
    dQuaternion set_q = {q[0], q[1], q[2], q[3]};
    dBodySetPosition(body, p[0], p[1], p[2]);
    dBodySetQuaternion(body, set_q);
  }
  float throttle = in[49] < 0 ? 0 : in[49] > 1 ? 1 : in[49];
  b->throttle = b->crash_timer > 0 ? 0 : throttle;
  b->engine_speed = in[50] * 0.10471976f;
}
