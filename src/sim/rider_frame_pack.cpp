// Packing a live bike into a version-5 rider frame, and the field coding that
// pack, apply and lerp share.
#include "sim/rider_frame.h"

#include <cmath>

#include "data/terrain.h"

// Squeezes a bike's positions, angles and engine speed into fixed ranges and stores each as a 1 to
// 3 byte fraction of its range. rider_frame_pack reads the bodies and joints from ODE and hands
// the values to rider_frame_put; rider_frame_get reverses that and needs the same low and high to
// give the value back. The terrain must be loaded first, since it sets the ranges for the frame's
// position.
static const float pi_f = 3.14159265358979f;

void rider_frame_height_range(float *low, float *high) {
  *low = track_terrain->height_min - rider_frame_dig_margin;
  *high = track_terrain->height_min + track_terrain->extent;
}

// Values are clamped to the range and rounded down, so small steps are lost: 0 in -1..1 over two
// bytes is floor(32767.5) = 32767, read back as about -0.000015.
void rider_frame_put(uint8_t *p, int n, float v, float low, float high) {
  float top = n == 1 ? 255.0f : n == 2 ? 65535.0f : 16777215.0f;
  float f = high > low ? (v - low) / (high - low) : 0.0f;
  if (!(f >= 0.0f)) f = 0.0f;  // also NaN
  if (f > 1.0f) f = 1.0f;
  uint32_t q = (uint32_t)std::floor(f * top);
  for (int i = 0; i < n; i++) p[i] = (uint8_t)(q >> (8 * i));
}

// The last byte is divided by 256 the fewest times, which makes it the most significant. The scale
// stretches the top value to 1: FF FF gives 65535 / 65536, times 65536 / 65535.
float rider_frame_fraction(const uint8_t *p, int n) {
  float f = 0.0f;
  for (int i = 0; i < n; i++) f = (f + p[i]) / 256.0f;
  float scale = n == 1 ? 256.0f / 255.0f : n == 2 ? 65536.0f / 65535.0f : 16777216.0f / 16777215.0f;
  return f * scale;
}

float rider_frame_get(const uint8_t *p, int n, float low, float high) {
  return low + rider_frame_fraction(p, n) * (high - low);
}

int32_t demo_frame_size(int32_t version) {
  return version == 4 ? rider_frame_size_v4 : version == 5 ? rider_frame_size_v5 : 0;
}

static void put_quat(uint8_t *p, const dReal *q) {
  for (int i = 0; i < 4; i++) rider_frame_put(p + 2 * i, 2, (float)q[i], -1.0f, 1.0f);
}

static uint8_t pack_status(const bike *b) {
  if (b->crash_timer > 0) {
    // Timers 1 to 128 map to 0 to 15. The low bits then hold 7, a value no gear can take because
    // gears are capped at 6 below.
    int crash = (15 * (b->crash_timer - 1)) / 127;
    if (crash > 15) crash = 15;
    return (uint8_t)(crash << 4 | 7);
  }
  int gear = b->gear < 0 ? 0 : b->gear > 6 ? 6 : b->gear;
  int throttle = (int)(b->throttle * 15.0f);
  throttle = throttle < 0 ? 0 : throttle > 15 ? 15 : throttle;
  return (uint8_t)(throttle << 4 | (b->foot_down > 0 ? 8 : 0) | gear);
}

void rider_frame_pack(const bike *b, uint8_t out[rider_frame_size_v5]) {
  float extent = track_terrain->extent, low, high;
  rider_frame_height_range(&low, &high);
  const dReal *frame = dBodyGetPosition(b->bodies[bike_body_frame]);
  rider_frame_put(out + 0, 3, (float)frame[0], 0.0f, extent);
  rider_frame_put(out + 3, 3, (float)frame[1], low, high);
  rider_frame_put(out + 6, 3, (float)frame[2], 0.0f, extent);
  put_quat(out + 9, dBodyGetQuaternion(b->bodies[bike_body_frame]));
  rider_frame_put(out + 17, 1, (float)dJointGetHingeAngle(b->joints[bike_joint_steering_head]), -pi_f / 4, pi_f / 4);
  rider_frame_put(out + 18, 1, (float)dJointGetHingeAngle(b->joints[bike_joint_swingarm_pivot]),
                  -b->info.swingarm_travel, 0.0f);
  rider_frame_put(out + 19, 1, (float)dJointGetSliderPosition(b->joints[bike_joint_fork_slider]),
                  -b->info.fork_travel, 0.0f);
  const dReal *rider = dBodyGetPosition(b->bodies[bike_body_rider]);
  // An offset of more than 16 units along an axis is clamped.
  for (int i = 0; i < 3; i++) rider_frame_put(out + 20 + 2 * i, 2, (float)(rider[i] - frame[i]), -16.0f, 16.0f);
  put_quat(out + 26, dBodyGetQuaternion(b->bodies[bike_body_rider]));
  rider_frame_put(out + 34, 1, (float)dJointGetHingeAngle(b->joints[bike_joint_front_axle]), -pi_f, pi_f);
  rider_frame_put(out + 35, 1, (float)dJointGetHingeAngle(b->joints[bike_joint_rear_axle]), -pi_f, pi_f);
  out[36] = pack_status(b);
  rider_frame_put(out + 37, 2, (float)(b->engine_speed * bike_rpm_per_rad_s), 0.0f, 32768.0f);
}
