// Billboards: upright textured quads standing on the ground, the "billboards" track
// file they are read from, and the editor's writer of it.
#include <cstring>

#include "data/console.h"
#include "data/terrain.h"
#include "data/texture.h"
#include "data/track_objects.h"
#include "data/vfile.h"

// Loading reads one billboard per record, splits a tint prefix off its texture name, stands it on
// the terrain and appends it to the shared array. Saving walks the same array from
// first_file_billboard on and puts the prefix back where the tint is not plain white. The terrain
// must be in place before anything is added, because billboard_add samples its height.
growable_array billboards;
growable_array billboard_sort_keys;
int32_t first_file_billboard;

static int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// "#RRGGBB#name" gives the tint and the name behind the second '#'; any other name
// is the texture's whole name.
static const char *billboard_tint_parse(const char *name, uint8_t tint[4]) {
  if (name[0] != '#') return name;
  // A short name ends the loop at its terminating NUL, which is no hex digit, so nothing past the
  // string is read.
  for (int k = 1; k <= 6; k++)
    if (hex_value(name[k]) < 0) return name;
  if (name[7] != '#') return name;
  // "#ff8000#tree.png" gives 255, 128, 0 and the name "tree.png"; tint[3] keeps the caller's
  // value.
  for (int k = 0; k < 3; k++) tint[k] = (uint8_t)(hex_value(name[1 + 2 * k]) * 16 + hex_value(name[2 + 2 * k]));
  return name + 8;
}

int billboard_add(float x, float height_offset, float z, float height, float width_factor,
                  const char *texture_name) {
  billboard b = {};
  memset(b.tint, 255, sizeof b.tint);
  if (texture_name) b.texture = track_texture_get(billboard_tint_parse(texture_name, b.tint));
  b.x = x;
  // The offset is also stored on its own, since billboards_save writes it in place of the absolute
  // y.
  b.y = terrain_height_at(track_terrain, x, z) + height_offset;
  b.z = z;
  b.height = height;
  b.height_offset = height_offset;
  b.width_factor = width_factor;
  int32_t zero = 0;
  // Each billboard needs two sort keys. They are appended first, so a failure leaves spare keys,
  // not a billboard without its pair.
  if (!vemo_array_append(&billboard_sort_keys, &zero) || !vemo_array_append(&billboard_sort_keys, &zero) ||
      !vemo_array_append(&billboards, &b))
    return -1;
  return billboards.count - 1;
}

int billboards_load(const char *file_name) {
  vfile *f = vfile_open(file_name, "rb");
  if (!f) return 0;
  float v[5];
  char name[1024];
  int added = 0;
  // Reading stops at the first record that lacks a field or holds a non-finite number; billboards
  // added before it stay.
  while (vfile_scanf(f, "[ %f %f %f ] %f %f %1023s ", &v[0], &v[1], &v[2], &v[3], &v[4], name) == 6 &&
         track_finite_count(v, 5) == 5)
    if (billboard_add(v[0], v[1], v[2], v[3], v[4], name) >= 0) added++;
  vfile_close(f);
  return added;
}

int billboards_save(const char *file_name) {
  vfile *f = vfile_open(file_name, "wb");
  if (!f) {
    console_print("Can't open 'billboards'\n");
    return 0;
  }
  // The roost slots and the flaggers' billboards come before the file's own.
  for (int32_t i = first_file_billboard > 0 ? first_file_billboard : 0; i < billboards.count; i++) {
    const billboard *b = (const billboard *)growable_array_get(&billboards, i);
    const char *name = texture_name(b->texture);
    if (!name) continue;
    vfile_printf(f, "[%f %f %f] %f %f ", b->x, b->height_offset, b->z, b->height, b->width_factor);
    if (b->tint[0] != 255 || b->tint[1] != 255 || b->tint[2] != 255 || b->tint[3] != 255)
      vfile_printf(f, "#%02x%02x%02x#%s\n", b->tint[0], b->tint[1], b->tint[2], name);
    else
      vfile_printf(f, "%s\n", name);
  }
  vfile_close(f);
  return 1;
}
