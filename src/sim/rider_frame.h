// The packed per-tick state of one bike and rider: version 5 (39 bytes) and
// version 4 (26 bytes) as demo files and the race server carry them, packing a
// bike into a frame, rebuilding a bike from one, blending two, and the per-slot
// ring of recent frames the network client fills.
#pragma once

#include <cstdint>

#include "sim/bike.h"

inline constexpr int rider_frame_size_v5 = 39;
inline constexpr int rider_frame_size_v4 = 26;
inline constexpr int rider_frame_history_length = 128;

// Heights are packed from this far below the terrain's loaded minimum, so ground
// dug lower by "--erode" (and a bike on it) still encodes instead of clamping.
inline constexpr float rider_frame_dig_margin = 64.0f;

// One remembered frame of a slot; tick -1 = empty.
struct rider_frame_entry {
  int32_t tick;                            // race tick of the frame
  uint8_t frame[rider_frame_size_v5];      // version-5 frame
};

// Recent frames of one slot.
struct rider_frame_ring {
  rider_frame_entry entries[rider_frame_history_length];  // ring of frames
  int32_t newest;                          // index of the newest entry
};

// Written by the network client; every tick starts at -1 (see rider_frame_history_clear).
extern rider_frame_ring rider_frame_history[bike_slot_count];
void rider_frame_history_clear(void);

void rider_frame_pack(const bike *b, uint8_t out[rider_frame_size_v5]);
// Version 4 or 5; returns 0 for any other version and leaves the bike alone.
int rider_frame_apply(bike *b, const uint8_t *frame, int32_t version, int32_t ticks);
void rider_frame_lerp(uint8_t out[rider_frame_size_v5], const uint8_t *a, const uint8_t *b, float t);
void rider_frame_at(int32_t slot, uint8_t out[rider_frame_size_v5], int32_t tick);
int32_t demo_frame_size(int32_t version);

// Height range a frame's y field spans on the loaded terrain.
void rider_frame_height_range(float *low, float *high);

// Field coding shared by pack, apply and lerp: n = 1..3 bytes, little-endian.
void rider_frame_put(uint8_t *p, int n, float v, float low, float high);
float rider_frame_fraction(const uint8_t *p, int n);
float rider_frame_get(const uint8_t *p, int n, float low, float high);

// Each body's position and quaternion, then throttle, then engine rpm.
inline constexpr int bike_snapshot_floats = 51;
void bike_get_snapshot(const bike *b, float out[bike_snapshot_floats]);
// Velocities from the change when the race runs; throttle 0 while crashed.
void bike_set_snapshot(bike *b, const float in[bike_snapshot_floats]);

// Row-major rotation matrix of a unit quaternion (w, x, y, z).
void quat_to_mat3(const float q[4], float m[9]);
// Angular velocity (rad/s over one tick) turning `from` into `to`.
void quat_delta_angular_velocity(float out[3], const float from[4], const float to[4]);
