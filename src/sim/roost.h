// Roost: the dirt, sand or water a wheel throws up. Particles come from a fixed
// pool, fly with drag and gravity, grow and fade in their billboards (the first
// 2000 of the track) and vanish when they fall back below the ground, marking it.
#pragma once

#include <cstdint>

struct bike;
struct wheel;
struct roost_type;

enum { roost_pool_size = 2000 };

// One thrown particle.
struct roost_particle {
  float position[3];        // world position (feet)
  float velocity[3];        // world velocity (ft/s)
  int32_t render_slot;      // index of its billboard; fixed per particle
  uint8_t dig;              // dig amount (0..0.25 ft) x 1020
  const roost_type *type;   // the parameters it was thrown with
  roost_particle *next;     // next particle of the free list or the live list
};

extern roost_particle roost_pool[roost_pool_size];
extern roost_particle *roost_free_list;  // particles waiting to be thrown
extern roost_particle *roost_live_list;  // particles in flight, newest first
extern int32_t roost_frequency;          // particles per 100 ticks per bike, 0..1000 ("--roostfrequency")
extern float roost_erode_scale;          // 0..1 ("--erode"); 0 leaves the ground as it is

// Every particle free in pool order, its billboard hidden (race start).
void roost_reset(void);
// Throws from both wheels; simulated is 0 for riders not stepped here, whose
// contacts are found now.
void roost_emit_bike(bike *b, int simulated);
void roost_emit_wheel(wheel *w, int simulated, int32_t max_count, float max_spread);
// 1, or 0 when the pool is exhausted.
int roost_spawn(const float position[3], const float velocity[3], float dig, const roost_type *type);
// Moves every live particle one tick.
void roost_update(void);
