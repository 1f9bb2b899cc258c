// The roost particle pool: its two lists, the reset at race start, throwing one
// particle and the ground mark dug or piled where particles leave and land.
#include "sim/roost.h"

#include "data/terrain.h"
#include "data/track_objects.h"
#include "sim/race_globals.h"
#include "sim/roost_internal.h"

// Keeps thrown particles in a fixed array threaded onto a free and a live list, so throwing
// allocates nothing. Spawning moves a particle from the free list to the live one, and
// roost_update moves it back on landing. Until roost_reset has run the free list is null and every
// spawn returns 0.
roost_particle roost_pool[roost_pool_size];
roost_particle *roost_free_list;
roost_particle *roost_live_list;
float roost_erode_scale = 0;

billboard *roost_slot(int32_t index) {
  // There may be fewer billboards than particles; a particle without one still flies and marks the
  // ground, but is not drawn.
  if (index < 0 || index >= billboards.count || !billboards.data) return nullptr;
  return (billboard *)billboards.data + index;
}

void roost_mark_ground(float x, float z, float amount) {
  if (amount == 0) return;
  terrain_light light;
  for (int k = 0; k < 3; k++) {
    light.sun_vector[k] = track_lighting.sun_vector[k];
    light.sun_color[k] = track_lighting.sun_color[k];
    light.ambient[k] = track_lighting.ambient[k];
  }
  terrain_shade_mark(track_terrain, &light, x, z, amount, race_current_tick);
}

void roost_reset(void) {
  for (int32_t i = 0; i < roost_pool_size; i++) {
    roost_particle *p = &roost_pool[i];
    p->render_slot = i;
    p->next = i + 1 < roost_pool_size ? &roost_pool[i + 1] : nullptr;
    if (billboard *slot = roost_slot(i)) slot->texture = 0;
  }
  roost_free_list = &roost_pool[0];
  roost_live_list = nullptr;
}

int roost_spawn(const float position[3], const float velocity[3], float dig, const roost_type *type) {
  roost_particle *p = roost_free_list;
  if (!p) return 0;
  roost_free_list = p->next;
  for (int k = 0; k < 3; k++) {
    p->position[k] = position[k];
    p->velocity[k] = velocity[k];
  }
  // The clamp makes the byte fit: 0.25 becomes 255 and 0.125 becomes 127 (127.5 cut). Digging and
  // landing both use this byte, so at an unchanged erode scale the amounts match.
  float d = dig > 0 ? (dig < 0.25f ? dig : 0.25f) : 0;
  int32_t byte = (int32_t)(d * 1020);
  p->dig = (uint8_t)(byte < 255 ? byte : 255);
  p->type = type;
  // Digging darkens and lowers the ground under the wheel.
  roost_mark_ground(p->position[0], p->position[2], -(float)p->dig * roost_erode_scale / 1020);
  if (billboard *slot = roost_slot(p->render_slot)) {
    slot->x = p->position[0];
    slot->y = p->position[1];
    slot->z = p->position[2];
    slot->height = type->size;
    slot->texture = type->texture;
    slot->tint[0] = type->r;
    slot->tint[1] = type->g;
    slot->tint[2] = type->b;
    slot->tint[3] = type->a;
  }
  p->next = roost_live_list;
  roost_live_list = p;
  return 1;
}
