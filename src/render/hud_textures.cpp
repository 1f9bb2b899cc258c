// The HUD's pictures, read at start-up in full detail.
#include "data/texture.h"
#include "render/hud.h"

uint32_t hud_textures[hud_texture_count];

static const char *const hud_texture_names[hud_texture_count] = {
    "!@tach.png",
    "!@shifter.png",
    "!@pitboard.png",
    "!@title.ppm",
};

void hud_textures_load(void) {
  for (int i = 0; i < hud_texture_count; i++) hud_textures[i] = texture_get(hud_texture_names[i]);
}
