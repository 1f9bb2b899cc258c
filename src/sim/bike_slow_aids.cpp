// The aids of a nearly stopped bike: walking it backwards, and "Dab When Stopped",
// which sits the rider down and, stopped with the throttle shut, holds the bike on
// its brakes. Their changes to the inputs last for one tick (bike_step restores them).
#include <cmath>

#include "sim/bike_clamp.h"
#include "sim/bike_physics.h"
#include "sim/bike_vec.h"
#include "sim/race_globals.h"

static const float bike_pi = 3.14159265358979f;

void body_match_velocity(dBodyID body, float strength, const float target[3]) {
  const dReal *v = dBodyGetLinearVel(body);
  dReal d[3] = {v[0] - target[0], v[1] - target[1], v[2] - target[2]};
  dReal length = bv_length(d);
  if (!(length >= 0.25)) return;
  dReal scale = -strength * std::fmin(1.0, (length - 0.25) / 1.25) / length;
  dBodyAddForce(body, d[0] * scale, 0, d[2] * scale);
}

// A walking pace backwards, pulsing between 0 and 4 ft/s, turned by the steering.
static void bike_back_up(bike *b) {
  dBodyID frame = b->bodies[bike_body_frame];
  b->sit_dab = b->crash_timer > 0 ? 0 : 1;
  dReal back[3];
  bv_body_axis(back, frame, 2);
  int32_t p = race_current_tick % 128;
  float pace = 2 * (1 + std::sin(p * 2 * bike_pi / 127));
  float target[3] = {(float)back[0] * pace, (float)back[1] * pace, (float)back[2] * pace};
  body_match_velocity(frame, 2000, target);
  const dReal up[3] = {0, 1, 0};
  bike_axis_motor(frame, up, -b->steer * bike_pi / 4, 2000);
}

static void bike_dab_when_stopped(bike *b, float speed) {
  dBodyID frame = b->bodies[bike_body_frame];
  int closed = b->throttle == 0 || b->clutch == 0;
  if (!(speed <= b->max_dab_speed)) return;
  if (!(closed || speed < dab_speed_low || std::fabs(bike_lean_angle(frame)) > bike_pi / 16)) return;
  float sit = bike_clamp(1 - speed / b->max_dab_speed, 0, 1);
  b->sit_dab = b->crash_timer > 0 ? 0 : bike_clamp(sit > b->sit_dab ? sit : b->sit_dab, 0, 1);
  if (speed < dab_speed_low && closed && b->front_wheel.depth > 0 && b->rear_wheel.depth > 0) {
    b->front_brake = b->rear_brake = 1;
    const float still[3] = {0, 0, 0};
    body_match_velocity(frame, 1000, still);
  }
}

void bike_slow_speed_aids(bike *b) {
  float speed = (float)bv_body_speed(b->bodies[bike_body_frame]);
  if (b->back_up > 0 && speed < dab_speed_low)
    bike_back_up(b);
  else if (b->option_flags & bike_option_dab_when_stopped)
    bike_dab_when_stopped(b, speed);
}
