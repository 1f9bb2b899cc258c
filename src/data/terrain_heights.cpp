// The height field: the "terrain.hf" header, checked before anything is sized from
// it, and the samples that follow it inline or come from "terrain.png", with the
// digest of the samples as they are read.
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "data/console.h"
#include "data/image.h"
#include "data/rmd160.h"
#include "data/terrain.h"
#include "data/texture.h"
#include "data/util.h"
#include "data/vfile.h"
#include "platform/vemo.h"

static int header_sound(const terrain_header *h) {
  if (h->size_bits < terrain_min_size_bits || h->size_bits > terrain_max_size_bits) return 0;
  float extent = h->cell_size * (float)(2 << h->size_bits);
  if (!(h->cell_size > 0) || !std::isfinite(extent) || !std::isfinite(1.0f / h->cell_size)) return 0;
  return std::isfinite(h->height_min) && std::isfinite(h->height_max) &&
         std::isfinite(h->height_max - h->height_min);
}

int terrain_read_header(vfile *f, terrain_header *h) {
  if (vfile_scanf(f, "%d %f %f %f ", &h->size_bits, &h->cell_size, &h->height_min, &h->height_max) == 4 &&
      header_sound(h))
    return 1;
  console_print("Bad height field parameters");
  console_print("Error reading heights");
  return 0;
}

// The P x P samples as little-endian pairs: inline behind ':', else from terrain.png,
// whose last row and column stand in for any it lacks. Null when inline ones are short.
static unsigned char *read_samples(const terrain *t, vfile *f, const char *folder) {
  int32_t p = t->grid_size;
  size_t bytes = (size_t)p * p * 2;
  unsigned char *samples = (unsigned char *)xmalloc(bytes);
  if (vfile_getc(f) == ':') {
    if (vfile_read(f, samples, bytes) == bytes) return samples;
    free(samples);
    return nullptr;
  }
  unsigned char *image = nullptr;
  int w = 0, h = 0;
  char *name = track_file_name(folder, "terrain.png");
  if (!name || !pngfile_read_gray16(name, &image, &w, &h)) {
    // A missing or unreadable image leaves the ground flat at the lowest height.
    for (size_t k = 0; k < bytes; k++) samples[k] = 0;
  } else {
    for (int32_t j = 0; j < p; j++) {
      const unsigned char *row = image + (size_t)(j < h ? j : h - 1) * w * 2;
      for (int32_t i = 0; i < p; i++) {
        const unsigned char *s = row + (size_t)(i < w ? i : w - 1) * 2;
        samples[((size_t)j * p + i) * 2] = s[0];
        samples[((size_t)j * p + i) * 2 + 1] = s[1];
      }
    }
  }
  free(image);
  free(name);
  return samples;
}

static void log_digest(const unsigned char digest[20]) {
  char hex[41];
  for (int k = 0; k < 20; k++) snprintf(hex + 2 * k, 3, "%02x", digest[k]);
  vemo_log("%s\n", hex);
}

int terrain_read_heights(terrain *t, vfile *f, const char *folder) {
  unsigned char *samples = read_samples(t, f, folder);
  if (!samples) {
    console_print("Error reading heights");
    return 0;
  }
  size_t count = (size_t)t->grid_size * t->grid_size;
  rmd160_ctx digest;
  rmd160_init(&digest);
  rmd160_update(&digest, samples, count * 2);
  rmd160_final(&digest);
  if (log_verbose == 2) log_digest(digest.digest);
  float low = t->height_min, range = t->height_max - t->height_min;
  for (size_t k = 0; k < count; k++) {
    int32_t v = samples[2 * k] | samples[2 * k + 1] << 8;
    t->heights[k] = low + (float)v * range / 65535.0f;
  }
  free(samples);
  return 1;
}
