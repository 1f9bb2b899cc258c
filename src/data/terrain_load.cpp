// Loading a track's terrain from its folder, file by file in a fixed order, each only
// after the ones before it succeeded; and freeing it again. Only terrain.hf, the
// shading, the tile types and the tile map are required.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "data/console.h"
#include "data/image.h"
#include "data/terrain.h"
#include "data/texture.h"
#include "data/util.h"
#include "data/vfile.h"
#include "platform/vemo.h"

// Fills one terrain record from a track folder and releases it. terrain_load resets the record and
// runs the load_ helpers in turn; load_heights goes first because it sets grid_size and size_bits,
// which the later helpers size their buffers by. Each helper stores its buffers in the record it
// was given, so after a failure terrain_free can release a half-filled one, the untouched pointers
// still being null from terrain_reset. Names are joined and checked in track_file_name before
// anything is opened.
static terrain terrain_record;
terrain *track_terrain = &terrain_record;
// terrain_size copies this into the record before the split values are computed. node_value
// divides by the copy, so it must not be zero, and a smaller value raises the split values.
float terrain_lod_tolerance = 0.0025f;
int32_t ground_texture_first_level = 1;
int32_t ground_texture_size = 128;

enum { default_ring_texture_size = 128, whole_pass_budget = 2147483647 };

// Returns a buffer the caller frees, or null if the name is refused. The '@' stays in the result
// but is skipped for the check: "@a/b" with "tilemap" is checked as "a/b/tilemap".
char *track_file_name(const char *folder, const char *name) {
  // Only data names: a plain path here would step around the data-name checks.
  if (folder[0] != '@') return nullptr;
  size_t a = strlen(folder), b = strlen(name);
  char *path = (char *)xmalloc(a + b + 2);
  memcpy(path, folder, a);
  path[a] = '/';
  memcpy(path + a + 1, name, b + 1);
  if (vfile_data_name_allowed(path + 1)) return path;
  free(path);
  return nullptr;
}

vfile *track_file_open(const char *folder, const char *name, const char *mode, int required) {
  char *path = track_file_name(folder, name);
  vfile *f = path ? vfile_open(path, mode) : nullptr;
  free(path);
  if (!f && required) {
    // Joined afresh because path is null when the name was refused, and already freed otherwise.
    std::string built = std::string(folder) + "/" + name;
    char message[1024];
    snprintf(message, sizeof message, "Can't open '%.950s'", built.c_str());
    console_print(message);
  }
  return f;
}

// Frees nothing, so a loaded record has to go through terrain_free before it is reset or loaded
// again.
void terrain_reset(terrain *t) {
  memset(t, 0, sizeof *t);
  t->eye_cell[0] = t->eye_cell[1] = terrain_no_eye_cell;
  t->ring_texture_size = default_ring_texture_size;
}

static void *zeroed(size_t bytes) {
  // calloc may return null for zero bytes, which would be mistaken for running out of memory.
  void *p = calloc(bytes ? bytes : 1, 1);
  if (!p) out_of_memory();
  return p;
}

// Relies on the header having passed terrain_read_header, which bounds the shift and the sizes.
// With size_bits 8 there are 2 << 8 = 512 cells and 513 samples a side, and 256 tiles of two cells
// each.
static void terrain_size(terrain *t, const terrain_header *h) {
  t->size_bits = h->size_bits;
  t->grid_size = (2 << h->size_bits) + 1;
  t->cell_size = h->cell_size;
  t->tile_size = 2 * h->cell_size;
  t->extent = h->cell_size * (float)(t->grid_size - 1);
  t->lod_tolerance = terrain_lod_tolerance;
  t->height_max = h->height_max;
  t->height_min = h->height_min;
  t->height_change_count = 1;
  size_t nodes = (size_t)terrain_node_count(t->size_bits);
  // One bit per node, rounded up to whole bytes.
  t->active_nodes = (unsigned char *)zeroed((nodes + 7) / 8);
  t->heights = (float *)xmalloc(sizeof(float) * (size_t)t->grid_size * t->grid_size);
}

static int load_heights(terrain *t, const char *folder) {
  vfile *f = track_file_open(folder, "terrain.hf", "rb", 1);
  if (!f) return 0;
  terrain_header h;
  int ok = terrain_read_header(f, &h);
  if (ok) {
    terrain_size(t, &h);
    ok = terrain_read_heights(t, f, folder);
  }
  if (ok) {
    size_t nodes = (size_t)terrain_node_count(t->size_bits);
    t->node_values = (float *)zeroed(sizeof(float) * nodes);
    t->node_values_new = (float *)zeroed(sizeof(float) * nodes);
    // The fresh record has pass_target 0 and height_change_count 1, so the first call starts a
    // pass. The loop resumes it should even this budget run out.
    while (!terrain_compute_node_errors(t, whole_pass_budget)) {
    }
  }
  vfile_close(f);
  return ok;
}

// shadingx2.ppm holds the doubled-unit bytes as they are; shading.ppm full-scale ones.
static int load_shading(terrain *t, const char *folder) {
  int doubled = 1;
  // Preferred when both files exist. Once it opens, a bad image in it fails the load without
  // trying shading.ppm.
  vfile *f = track_file_open(folder, "shadingx2.ppm", "rb", 0);
  if (!f) {
    doubled = 0;
    f = track_file_open(folder, "shading.ppm", "rb", 1);
    if (!f) return 0;
  }
  unsigned char *pixels = nullptr;
  int w, h;
  int ok = image_read_rgb(f, &pixels, &w, &h);
  vfile_close(f);
  if (!ok) {
    console_print("Error reading shading");
    return 0;
  }
  int32_t p = t->grid_size;
  // Shading is indexed by the same grid coordinates as the heights, so it needs exactly one pixel
  // per sample.
  if (w != p || h != p) {
    char message[96];
    snprintf(message, sizeof message, "Bad shading dimensions (%dx%d)", w, h);
    console_print(message);
    free(pixels);
    return 0;
  }
  size_t bytes = (size_t)p * p * 3;
  t->shading = (unsigned char *)xmalloc(bytes);
  // Full-scale 201 is stored as 100, and save_shading doubles that to 200: the lowest bit is lost.
  for (size_t k = 0; k < bytes; k++) t->shading[k] = doubled ? pixels[k] : (unsigned char)(pixels[k] >> 1);
  free(pixels);
  return 1;
}

static int load_tile_types(terrain *t, const char *folder) {
  if (log_verbose > 0)
    vemo_log("%lu bytes texture memory used before ground tiles loaded\n", (unsigned long)texture_memory_used);
  int ok;
  // The f declared here stays in scope in the else branch, where it is reused for texturelist. A
  // tileinfo that opens but fails to parse does not fall back.
  if (vfile *f = track_file_open(folder, "tileinfo", "rb", 0)) {
    ok = tileinfo_parse(t, f);
    vfile_close(f);
  } else if ((f = track_file_open(folder, "texturelist", "rb", 1))) {
    ok = texturelist_parse(t, f);
    vfile_close(f);
  } else {
    return 0;
  }
  if (log_verbose > 0)
    vemo_log("%lu bytes texture memory used after ground tiles loaded\n", (unsigned long)texture_memory_used);
  return ok;
}

// Tiles the file does not reach are tile 0; types beyond the last are the last.
static int load_tilemap(terrain *t, const char *folder) {
  vfile *f = track_file_open(folder, "tilemap", "rb", 1);
  if (!f) return 0;
  size_t side = (size_t)1 << t->size_bits, bytes = side * side;
  t->tilemap = (unsigned char *)zeroed(bytes);
  vfile_read(f, t->tilemap, bytes);
  vfile_close(f);
  // Needs tile_count from load_tile_types, hence the order in terrain_load. With 5 types, last is
  // 4 and a stored 9 becomes 4.
  unsigned char last = (unsigned char)(t->tile_count - 1);
  for (size_t k = 0; k < bytes; k++)
    if (t->tilemap[k] > last) t->tilemap[k] = last;
  return 1;
}

// The file may be absent, but one that opens and is malformed or the wrong size fails the load.
static int load_shadows(terrain *t, const char *folder) {
  int32_t p = t->grid_size;
  size_t bytes = (size_t)p * p;
  vfile *f = track_file_open(folder, "shadows.pgm", "rb", 0);
  if (!f) {
    t->shadows = (unsigned char *)zeroed(bytes);
    return 1;
  }
  unsigned char *pixels = nullptr;
  int w, h;
  int ok = pgm_read(f, &pixels, &w, &h);
  vfile_close(f);
  if (!ok) {
    console_print("Error reading shadows");
    return 0;
  }
  if (w != p || h != p) {
    vemo_log("Bad shadow dimensions (%dx%d)\n", w, h);
    free(pixels);
    return 0;
  }
  // Stored inverted, 255 becoming 0, so the zeros used for a missing file equal an all-white
  // image. The record then owns pixels.
  for (size_t k = 0; k < bytes; k++) pixels[k] = (unsigned char)(255 - pixels[k]);
  t->shadows = pixels;
  return 1;
}

// Returns nothing, so trouble with the decals cannot fail the load.
static void load_decals(terrain *t, const char *folder) {
  vfile *f = track_file_open(folder, "decals", "rb", 0);
  if (!f) return;
  terrain_decals_read(t, f);
  vfile_close(f);
}

int terrain_load(terrain *t, const char *folder) {
  terrain_reset(t);
  if (!load_heights(t, folder) || !load_shading(t, folder) || !load_tile_types(t, folder) ||
      !load_tilemap(t, folder)) {
    terrain_free(t);
    return 0;
  }
  terrain_lowdetail_create(t);
  if (!load_shadows(t, folder)) {
    terrain_free(t);
    return 0;
  }
  terrain_ground_create(t);
  load_decals(t, folder);
  return 1;
}

// Also runs after a load that failed before terrain_ground_create, so terrain_ground_delete has to
// accept a record without ground. decals.data stands for the whole decal set: the scratch arrays
// and buckets are released only when it is set.
void terrain_free(terrain *t) {
  if (t->decals.data) {
    growable_array_free(&t->decals);
    for (growable_array &scratch : t->decal_scratch) growable_array_free(&scratch);
    for (auto &row : t->decal_buckets)
      for (growable_array &bucket : row) growable_array_free(&bucket);
  }
  terrain_ground_delete(t);
  free(t->active_nodes);
  free(t->lowdetail_dirty);
  free(t->far_dirty);
  free(t->node_values);
  free(t->node_values_new);
  free(t->heights);
  free(t->shading);
  free(t->shadows);
  free(t->tilemap);
  // Nulls the freed pointers, so a second call does not free them twice.
  terrain_reset(t);
}
