// A robot's speed control: throttle toward the target speed on the ground, brakes
// above it, and in the air the throttle and rear brake that level the bike.
#include "sim/autopilot.h"
#include "sim/bike_clamp.h"

static const float autopilot_pi = 3.14159265358979f;

// In the air: shut the throttle while the bike noses down or is level, and brake
// the rear wheel to drop a high front end.
static void autopilot_air_control(bike *b) {
  b->front_brake = b->rear_brake = 0;
  b->clutch = 1;
  dVector3 w;
  const dReal *wv = dBodyGetAngularVel(b->bodies[bike_body_frame]);
  dBodyVectorFromWorld(b->bodies[bike_body_frame], wv[0], wv[1], wv[2], w);
  float pitch_rate = (float)w[0];
  float front = (float)dBodyGetPosition(b->front_wheel.body)[1];
  float rear = (float)dBodyGetPosition(b->rear_wheel.body)[1];
  if ((rear <= front || pitch_rate >= 0) && pitch_rate >= -autopilot_pi / 4) {
    b->throttle = 0;
    if (front > rear + 1 && pitch_rate >= -autopilot_pi / 8) {
      b->clutch = 0;
      b->rear_brake = 1;
    } else {
      b->clutch = 0.125f;
    }
  } else {
    b->throttle = b->crash_timer > 0 ? 0.0f : 1.0f;
    b->clutch = 0.125f;
  }
}

void autopilot_speed_control(bike *b, float speed, float target_speed) {
  if (!(b->rear_wheel.depth > 0)) {
    autopilot_air_control(b);
    return;
  }
  float throttle = 0, brake = 0;
  if (speed < target_speed - 1) {
    throttle = 1;
  } else if (speed <= target_speed) {
    throttle = target_speed - speed;
  } else {
    brake = bike_clamp(speed - target_speed, 0, 1);
  }
  b->throttle = b->crash_timer > 0 ? 0 : bike_clamp(throttle, 0, 1);
  b->front_brake = b->rear_brake = brake;
  if (b->gear > 0) {
    b->clutch = 1;
  } else {
    float rpm = b->engine_speed * 60 / (2 * autopilot_pi);
    b->clutch = bike_clamp((rpm - (b->info.shift_down_rpm - 1000)) / 1000, 0, 1);
  }
}
