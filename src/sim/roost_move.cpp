// Roost particles in flight: drag and gravity, growing and fading billboards, and
// the landing that frees a particle and piles its dirt where it comes down.
#include "data/terrain.h"
#include "data/track_objects.h"
#include "sim/physics_world.h"
#include "sim/roost.h"
#include "sim/roost_internal.h"

static uint8_t fade_byte(uint8_t value, uint8_t fade) {
  int32_t v = (int32_t)value + (int8_t)fade;
  return (uint8_t)(v < 0 ? 0 : (v > 255 ? 255 : v));
}

static void roost_slot_follow(const roost_particle *p) {
  billboard *slot = roost_slot(p->render_slot);
  if (!slot) return;
  const roost_type *r = p->type;
  slot->x = p->position[0];
  slot->y = p->position[1];
  slot->z = p->position[2];
  slot->height += r->grow * tick_seconds;
  slot->tint[0] = fade_byte(slot->tint[0], r->fade_r);
  slot->tint[1] = fade_byte(slot->tint[1], r->fade_g);
  slot->tint[2] = fade_byte(slot->tint[2], r->fade_b);
  slot->tint[3] = fade_byte(slot->tint[3], r->fade_a);
}

void roost_update(void) {
  roost_particle **link = &roost_live_list;
  while (roost_particle *p = *link) {
    float drag = p->type->drag * tick_seconds;
    for (int k = 0; k < 3; k++) {
      p->position[k] += p->velocity[k] * tick_seconds;
      p->velocity[k] -= p->velocity[k] * drag;
    }
    p->velocity[1] -= 32 * tick_seconds;
    roost_slot_follow(p);
    // Only a falling particle lands: one thrown downhill keeps flying until it drops.
    if (p->velocity[1] < 0 && terrain_height_at(track_terrain, p->position[0], p->position[2]) > p->position[1]) {
      if (billboard *slot = roost_slot(p->render_slot)) slot->texture = 0;
      roost_mark_ground(p->position[0], p->position[2], (float)p->dig * roost_erode_scale / 1020);
      *link = p->next;
      p->next = roost_free_list;
      roost_free_list = p;
      continue;
    }
    link = &p->next;
  }
}
