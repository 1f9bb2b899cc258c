// The terrain-grooming dozer: a box chassis on eight motor-driven wheels with a
// blade that cuts, pushes or flattens the terrain of track_terrain and paints the
// tiles it passes over with tile 0. Whoever creates one owns it; it lives in ode_world.
#pragma once

#include <cstdint>

#include <ode/ode.h>

enum {
  dozer_wheel_count = 8,
  dozer_body_chassis = dozer_wheel_count,  // bodies[] index of the chassis
  dozer_body_count = dozer_wheel_count + 1,
};

enum {
  dozer_mode_cut_push = 0,  // cut and push the cut soil backwards
  dozer_mode_push = 2,      // cut nothing, fill the ground up to the blade
  dozer_mode_flatten = 3,   // average the ground under the blade
  // every other mode cuts only
};

inline constexpr float dozer_chassis_width = 10.0f;   // between the wheel rows, ft
inline constexpr float dozer_chassis_length = 10.0f;  // from the front wheels to the back ones, ft
// Chassis origin above the ground as built; the blade hangs from the chassis point
// this far below its origin, ft.
inline constexpr float dozer_chassis_height = 2.0f;
inline constexpr float dozer_blade_width = 12.0f;     // ft
inline constexpr float dozer_blade_reach = 7.0f;      // blade middle from the chassis point under it, ft

struct dozer {
  dBodyID bodies[dozer_body_count];      // wheels 0..7 (even left, odd right, front to back in pairs), chassis
  dJointID hinges[dozer_wheel_count];    // wheel i to the chassis
  float turn;          // steering: even wheels turn at speed - turn, odd ones at speed + turn (rad/s)
  float blade;         // vertical part of the blade's direction, -1..1
  float blade_target;  // value the blade moves toward as the dozer travels
  float blade_rate;    // manual change of the blade per second
  int32_t blade_mode;  // dozer_mode_*; other values cut only
};

// The grid rectangle (inclusive) of the samples whose height, or whose tile, a
// sweep changed; count 0 while nothing did.
struct dozer_touched {
  int32_t x0, z0, x1, z1;
  int32_t count;
};

// Null when the record cannot be allocated; needs ode_world.
dozer *dozer_create(void);
void dozer_destroy(dozer *d);
dBodyID dozer_chassis_body(const dozer *d);
// Bodies back at their build places at rest, controls at their start values.
void dozer_reset_pose(dozer *d);
void dozer_translate(dozer *d, float dx, float dy, float dz);
// Sets every wheel motor for a speed (rad/s of the wheels) and the current turn.
void dozer_drive(dozer *d, float speed);
void dozer_set_turn(dozer *d, float turn);
void dozer_set_blade_target(dozer *d, float target);
void dozer_set_blade_rate(dozer *d, float rate);
void dozer_set_blade_mode(dozer *d, int32_t mode);
// One tick of the blade following its target and its manual rate.
void dozer_control_update(dozer *d);
// One tick before the world step: the wheels' ground contacts and the blade's work
// on track_terrain, reshading what changed.
void dozer_step(dozer *d);

// Terrain writers on track_terrain; nothing changes while its change lock is set.
// Soil added at grid sample (column, row), running down toward +x or -x and +z or
// -z by the signs of offset (x, z) wherever it would stand more than half a cell
// above the lower neighbour that way; skip_first starts it at that neighbour.
void dozer_push_soil(int32_t column, int32_t row, const float offset[2], float amount, int32_t skip_first,
                     dozer_touched *touched);
// Tile (x, y) of the tile map becomes tile, its eight neighbours' corners following;
// 1 when it changed.
int dozer_tile_set(int32_t x, int32_t y, int32_t tile, dozer_touched *touched);
// The tile at (x, y) becomes the first tile type whose corners are its own with the
// corners in mask showing material; 1 when it changed.
int dozer_tile_corner_fix(int32_t x, int32_t y, int32_t material, int32_t mask, dozer_touched *touched);
// Sets one sample's height, keeping the height range and the changed flag; 1 when
// it changed.
int dozer_height_set(int32_t column, int32_t row, float height, dozer_touched *touched);
