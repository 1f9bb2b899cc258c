// Keeping the ground textures current: the ring follows the eye, each texture keeping
// the world tile it shows while the window moves, and each frame renders the dirty
// far blocks and then one ring texture: the first one not showing its tile, coarsest
// level first, or else the one dirty the longest.
#include <cstring>

#include "platform/gl_extensions.h"
#include "platform/vemo.h"
#include "render/ground_textures.h"
#include "render/terrain_lod.h"

int32_t ground_ati_workaround = -1;

static void ati_workaround_decide(void) {
  if (ground_ati_workaround >= 0) return;
  const char *renderer = gl_strings.renderer;
  ground_ati_workaround = renderer && strstr(renderer, "ATI Radeon X1270") ? 1 : 0;
  if (ground_ati_workaround) vemo_log("Working around ATI Radeon X1270 bug\n");
}

static int32_t first_ring_level(void) { return ground_texture_first_level > 0 ? ground_texture_first_level : 0; }

static void render_dirty_far_blocks(terrain *t) {
  int32_t far = terrain_far_count(t);
  for (int32_t bz = 0; bz < far; bz++)
    for (int32_t bx = 0; bx < far; bx++) {
      int32_t i = bx + bz * far;
      if (!((t->far_dirty[i >> 3] >> (i & 7)) & 1)) continue;
      t->far_dirty[i >> 3] &= (unsigned char)~(1 << (i & 7));
      terrain_render_ground_tile(t, t->far_textures[i], 64 * bx, 64 * bz, 64);
    }
}

// The window moved by (dx, dz) ring tiles: slot (m, l) now shows what slot
// (m + dx, l + dz) showed, and nothing where that slot lay outside the window.
static void ring_scroll(terrain *t, int32_t level, int32_t dx, int32_t dz) {
  if (!dx && !dz) return;
  uint32_t ids[terrain_ring_side][terrain_ring_side];
  int32_t ready[terrain_ring_side][terrain_ring_side], stamps[terrain_ring_side][terrain_ring_side];
  memcpy(ids, t->ring_textures[level], sizeof ids);
  memcpy(ready, t->ring_ready[level], sizeof ready);
  memcpy(stamps, t->ring_stamps[level], sizeof stamps);
  for (int32_t l = 0; l < terrain_ring_side; l++)
    for (int32_t m = 0; m < terrain_ring_side; m++) {
      int32_t om = m + dx, ol = l + dz;
      int inside = om >= 0 && om < terrain_ring_side && ol >= 0 && ol < terrain_ring_side;
      t->ring_textures[level][l][m] = ids[ol & 3][om & 3];
      t->ring_ready[level][l][m] = inside ? ready[ol][om] : 0;
      t->ring_stamps[level][l][m] = inside ? stamps[ol][om] : 0;
    }
}

static void ring_render(terrain *t, int32_t level, int32_t l, int32_t m) {
  int32_t x0, z0;
  terrain_ring_origin(t, level, &x0, &z0);
  t->ring_ready[level][l][m] = 1;
  t->ring_stamps[level][l][m] = 0;
  terrain_render_ground_tile(t, t->ring_textures[level][l][m], (x0 + m) << level, (z0 + l) << level, 1 << level);
}

// One ring texture: the first not showing its tile, coarsest level first; else the
// one with the oldest dirty stamp.
static void ring_render_one(terrain *t) {
  int32_t first = first_ring_level();
  for (int32_t level = terrain_ring_levels - 1; level >= first; level--)
    for (int32_t l = 0; l < terrain_ring_side; l++)
      for (int32_t m = 0; m < terrain_ring_side; m++)
        if (!t->ring_ready[level][l][m]) {
          ring_render(t, level, l, m);
          return;
        }
  int32_t best = 0, best_level = 0, best_l = 0, best_m = 0;
  for (int32_t level = first; level < terrain_ring_levels; level++)
    for (int32_t l = 0; l < terrain_ring_side; l++)
      for (int32_t m = 0; m < terrain_ring_side; m++) {
        int32_t stamp = t->ring_stamps[level][l][m];
        if (stamp > 0 && (!best || stamp < best)) best = stamp, best_level = level, best_l = l, best_m = m;
      }
  if (best) ring_render(t, best_level, best_l, best_m);
}

void terrain_update_ground_textures(terrain *t) {
  ati_workaround_decide();
  int32_t old[terrain_ring_levels][2];
  for (int32_t level = 0; level < terrain_ring_levels; level++) {
    if (t->eye_cell[0] <= terrain_no_eye_cell)
      old[level][0] = old[level][1] = terrain_no_eye_cell;
    else
      terrain_ring_origin(t, level, &old[level][0], &old[level][1]);
  }
  render_dirty_far_blocks(t);
  t->ground_quads = 0;
  terrain_eye_cell_store(t);
  for (int32_t level = terrain_ring_levels - 1; level >= 0; level--) {
    int32_t x0, z0;
    terrain_ring_origin(t, level, &x0, &z0);
    ring_scroll(t, level, x0 - old[level][0], z0 - old[level][1]);
  }
  ring_render_one(t);
}

void ground_mark_dirty_cells(terrain *t, int32_t gx0, int32_t gz0, int32_t gx1, int32_t gz1) {
  int32_t far = terrain_far_count(t);
  auto block = [far](int32_t g) { return g >> 7 < 0 ? 0 : (g >> 7 > far - 1 ? far - 1 : g >> 7); };
  for (int32_t bz = block(gz0); bz <= block(gz1); bz++)
    for (int32_t bx = block(gx0); bx <= block(gx1); bx++)
      t->far_dirty[(bx + bz * far) >> 3] |= (unsigned char)(1 << ((bx + bz * far) & 7));
  for (int32_t level = first_ring_level(); level < terrain_ring_levels; level++) {
    int32_t x0, z0;
    terrain_ring_origin(t, level, &x0, &z0);
    for (int32_t l = 0; l < terrain_ring_side; l++) {
      if ((z0 + l + 1) << (level + 1) < gz0 || (z0 + l) << (level + 1) > gz1) continue;
      for (int32_t m = 0; m < terrain_ring_side; m++) {
        if ((x0 + m + 1) << (level + 1) < gx0 || (x0 + m) << (level + 1) > gx1) continue;
        if (t->ring_stamps[level][l][m] == 0) t->ring_stamps[level][l][m] = t->frame_counter;
      }
    }
  }
}
