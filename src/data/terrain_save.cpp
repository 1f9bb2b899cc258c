// Writing the terrain back into its track folder for the editor: the header, the
// heights as a 16-bit image, both shading maps, the tile map and the decals. The
// shadows and the tile types are never written.
#include <cstdio>
#include <cstdlib>

#include "data/console.h"
#include "data/image.h"
#include "data/terrain.h"
#include "data/texture.h"
#include "data/util.h"
#include "data/vfile.h"

static void report(const char *what, const char *name) {
  char message[128];
  snprintf(message, sizeof message, "%s '%s'", what, name);
  console_print(message);
}

// Opens a file of the folder for writing, or says it cannot.
static vfile *open_for_save(const char *folder, const char *name) {
  vfile *f = track_file_open(folder, name, "wb", 0);
  if (!f) report("Can't open", name);
  return f;
}

// Closes the file; a write that did not reach the disk fails the save like an open.
static int close_after_save(vfile *f, const char *name) {
  int ok = vfile_flush(f) == 0 && !ferror(f->stream);
  vfile_close(f);
  if (!ok) report("Can't write", name);
  return ok;
}

static int save_header(terrain *t, const char *folder) {
  size_t count = (size_t)t->grid_size * t->grid_size;
  float low = t->heights[0], high = t->heights[0];
  for (size_t k = 1; k < count; k++) {
    if (t->heights[k] < low) low = t->heights[k];
    if (t->heights[k] > high) high = t->heights[k];
  }
  t->height_min = low;
  t->height_max = high;
  vfile *f = open_for_save(folder, "terrain.hf");
  if (!f) return 0;
  vfile_printf(f, "%d %f %f %f\n", t->size_bits, t->cell_size, t->height_min, t->height_max);
  return close_after_save(f, "terrain.hf");
}

static int save_heights(const terrain *t, const char *folder) {
  size_t count = (size_t)t->grid_size * t->grid_size;
  float low = t->height_min, range = t->height_max - t->height_min;
  unsigned char *samples = (unsigned char *)xmalloc(count * 2);
  for (size_t k = 0; k < count; k++) {
    float v = range > 0 ? (t->heights[k] - low) / range * 65535.0f + 0.5f : 0.0f;
    int32_t s = v > 0 ? (v < 65535.0f ? (int32_t)v : 65535) : 0;
    samples[2 * k] = (unsigned char)(s & 255);
    samples[2 * k + 1] = (unsigned char)(s >> 8);
  }
  char *name = track_file_name(folder, "terrain.png");
  int ok = name && pngfile_write_gray16(name, samples, t->grid_size, t->grid_size);
  free(name);
  free(samples);
  if (!ok) report("Can't open", "terrain.png");
  return ok;
}

// shading.ppm in full-scale units (doubled, saturating), shadingx2.ppm as stored.
static int save_shading(const terrain *t, const char *folder, const char *name, int doubled) {
  vfile *f = open_for_save(folder, name);
  if (!f) return 0;
  int32_t p = t->grid_size;
  size_t bytes = (size_t)p * p * 3;
  vfile_printf(f, "P6\n%d %d\n255\n", p, p);
  if (doubled) {
    unsigned char *full = (unsigned char *)xmalloc(bytes);
    for (size_t k = 0; k < bytes; k++) full[k] = (unsigned char)(t->shading[k] < 128 ? 2 * t->shading[k] : 255);
    vfile_write(f, full, bytes);
    free(full);
  } else {
    vfile_write(f, t->shading, bytes);
  }
  return close_after_save(f, name);
}

static int save_tilemap(const terrain *t, const char *folder) {
  vfile *f = open_for_save(folder, "tilemap");
  if (!f) return 0;
  size_t side = (size_t)1 << t->size_bits;
  vfile_write(f, t->tilemap, side * side);
  return close_after_save(f, "tilemap");
}

// A decal whose texture has no name could not be read back, so it is left out.
static int save_decals(const terrain *t, const char *folder) {
  vfile *f = open_for_save(folder, "decals");
  if (!f) return 0;
  for (int32_t i = 0; i < t->decals.count; i++) {
    const decal *d = (const decal *)growable_array_get(&t->decals, i);
    const char *name = texture_name(d->texture);
    if (name) vfile_printf(f, "[%f %f] %f %f %f %s\n", d->x, d->z, d->angle, d->size, d->aspect, name);
  }
  return close_after_save(f, "decals");
}

int terrain_save(terrain *t, const char *folder) {
  return save_header(t, folder) && save_heights(t, folder) && save_shading(t, folder, "shading.ppm", 1) &&
         save_shading(t, folder, "shadingx2.ppm", 0) && save_tilemap(t, folder) &&
         (!t->decals.data || save_decals(t, folder));
}
