// databuild <output-folder>: makes the game's start-up archive "zzzz.vrk" from source
// and prints the RIPEMD-160 of its first MiB, the value the start-up data check
// expects; then "base.vrk" with the rest of the game data, from the content_*
// functions, and "tracks.vrk" with the tracks, printing each track's digest.
// Everything is procedural; the only randomness is our own integer hash.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "data/data_dirs.h"
#include "data/rmd160.h"
#include "databuild.h"
#include "track_build.h"

enum {
  digest_span = 1048576,  // bytes of "zzzz.vrk" the start-up data check hashes
  noise_side = 128,       // pixels of the tiling dirt texture
  checker_side = 64,      // pixels of the checker texture
  checker_square = 8,     // pixels of one checker square
  white_side = 8,         // pixels of the white texture
};

static const char readme_text[] =
    "Tarvex game data, release 1: the start-up archive zzzz.vrk.\n"
    "\n"
    "Made from source by tools/databuild; every texture in it is procedural.\n"
    "  textures/checker.k7     64 x 64 grey checker, K7\n"
    "  textures/noise.ppm.gz   128 x 128 tiling dirt noise, gzip-compressed P6\n"
    "  textures/white.png      8 x 8 opaque white, RGBA\n"
    "Tracks, models and fonts come in other archives.\n";

// The random byte at a lattice point of one noise layer.
static int lattice_value(int x, int y, uint32_t seed) {
  return (int)(track_hash((uint32_t)x ^ track_hash((uint32_t)y ^ track_hash(seed))) & 0xff);
}

// Smoothstep of t / cell in 1/256 steps (0..255), so the layers have no creases.
static int smooth_weight(int t, int cell) {
  int s = t * 256 / cell;
  return s * s * (3 * 256 - 2 * s) / (256 * 256);
}

// One layer of value noise, 0..255, with lattice points cell pixels apart that wrap
// around the side, so the texture tiles.
static int noise_layer(int x, int y, int cell, int side, uint32_t seed) {
  int cells = side / cell, cx = x / cell, cy = y / cell;
  int nx = (cx + 1) % cells, ny = (cy + 1) % cells;
  int fx = smooth_weight(x % cell, cell), fy = smooth_weight(y % cell, cell);
  int top = lattice_value(cx, cy, seed) * (256 - fx) + lattice_value(nx, cy, seed) * fx;
  int bottom = lattice_value(cx, ny, seed) * (256 - fx) + lattice_value(nx, ny, seed) * fx;
  return (top * (256 - fy) + bottom * fy) >> 16;
}

// Layers from 32-pixel clods down to single grains, each three quarters the weight of
// the last, so the grit shows through the clods.
static int dirt_noise(int x, int y) {
  int sum = 0, total = 0;
  for (int cell = 32, weight = 32; cell >= 1; cell /= 2, weight = weight * 3 / 4) {
    sum += noise_layer(x, y, cell, noise_side, (uint32_t)cell) * weight;
    total += weight;
  }
  return sum / total;
}

static int add_noise(vrk_archive *archive) {
  static const int dirt[3] = {104, 82, 62};  // mid-tone of the dirt, RGB
  byte_buffer rgb((size_t)noise_side * noise_side * 3), ppm, gz;
  for (int y = 0; y < noise_side; y++)
    for (int x = 0; x < noise_side; x++) {
      // Layered noise gathers near the middle; twice the spread gives visible clods.
      int n = 128 + (dirt_noise(x, y) - 128) * 2;
      for (int k = 0; k < 3; k++) {
        int value = dirt[k] * (n + 128) / 256;
        rgb[((size_t)y * noise_side + x) * 3 + k] = (unsigned char)(value < 0     ? 0
                                                                    : value > 255 ? 255
                                                                                  : value);
      }
    }
  return pnm_write_ppm(rgb.data(), noise_side, noise_side, &ppm) &&
         gzip_write(ppm.data(), ppm.size(), &gz) && vrk_add(archive, "textures/noise.ppm.gz", gz);
}

static int add_checker(vrk_archive *archive) {
  byte_buffer rgba((size_t)checker_side * checker_side * 4), k7;
  for (int y = 0; y < checker_side; y++)
    for (int x = 0; x < checker_side; x++) {
      unsigned char grey = ((x / checker_square + y / checker_square) & 1) ? 96 : 224;
      unsigned char *p = &rgba[((size_t)y * checker_side + x) * 4];
      p[0] = p[1] = p[2] = grey;
      p[3] = 255;
    }
  return pred_write(rgba.data(), checker_side, checker_side, 4, &k7) &&
         vrk_add(archive, "textures/checker.k7", k7);
}

static int add_white(vrk_archive *archive) {
  byte_buffer rgba((size_t)white_side * white_side * 4, 255), png;
  return png_write_rgba(rgba.data(), white_side, white_side, &png) &&
         vrk_add(archive, "textures/white.png", png);
}

static int add_readme(vrk_archive *archive) {
  return vrk_add(archive, "readme.txt",
                 byte_buffer(readme_text, readme_text + sizeof readme_text - 1));
}

// Written under a temporary name and renamed, so a failed build never leaves a
// half-written archive where the game looks for one.
static int write_file(const char *path, const byte_buffer &bytes) {
  std::string partial = std::string(path) + ".partial";
  FILE *file = fopen(partial.c_str(), "wb");
  if (!file) return 0;
  int ok = fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  ok = fclose(file) == 0 && ok;
  ok = ok && rename(partial.c_str(), path) == 0;
  if (!ok) remove(partial.c_str());
  return ok;
}

static std::string digest_hex(const byte_buffer &bytes) {
  rmd160_ctx ctx;
  rmd160_init(&ctx);
  rmd160_update(&ctx, bytes.data(), bytes.size() < digest_span ? bytes.size() : digest_span);
  rmd160_final(&ctx);
  static const char digits[] = "0123456789abcdef";
  std::string hex;
  for (unsigned char b : ctx.digest) {
    hex += digits[b >> 4];
    hex += digits[b & 15];
  }
  return hex;
}

int content_fonts_add(vrk_archive *archive);  // content_fonts.cpp: "font.png"
int content_hud_add(vrk_archive *archive);    // content_hud.cpp: the HUD pictures
int content_title_add(vrk_archive *archive);  // content_title.cpp: the loading screen's "title.ppm"
int content_bike_models_add(vrk_archive *archive);  // content_bike_models.cpp: bike and rider models, base skins

int main(int argc, char **argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: databuild <output-folder>\n");
    return 2;
  }
  vrk_archive archive;
  byte_buffer bytes;
  if (!add_readme(&archive) || !add_checker(&archive) || !add_noise(&archive) ||
      !add_white(&archive) || !vrk_write(&archive, &bytes)) {
    fprintf(stderr, "databuild: can't make the content of zzzz.vrk\n");
    return 1;
  }
  // Everything else the game ships, one content function per kind.
  vrk_archive base;
  byte_buffer base_bytes;
  if (!content_textures_add(&base) ||
      !content_models_add(&base) ||
      !content_bike_shapes_add(&base) ||
      !content_bike_models_add(&base) ||
      !content_fonts_add(&base) ||
      !content_hud_add(&base) ||
      !content_title_add(&base) ||
      !vrk_write(&base, &base_bytes)) {
    fprintf(stderr, "databuild: can't make the content of base.vrk\n");
    return 1;
  }
  char *path = path_join(argv[1], "/zzzz.vrk");
  if (!path || !path_make_folders(path) || !write_file(path, bytes)) {
    fprintf(stderr, "databuild: can't write %s/zzzz.vrk\n", argv[1]);
    free(path);
    return 1;
  }
  printf("%s: %zu bytes, RIPEMD-160 of the first MiB %s\n", path, bytes.size(),
         digest_hex(bytes).c_str());
  free(path);
  path = path_join(argv[1], "/base.vrk");
  if (!path || !write_file(path, base_bytes)) {
    fprintf(stderr, "databuild: can't write %s/base.vrk\n", argv[1]);
    free(path);
    return 1;
  }
  printf("%s: %zu bytes\n", path, base_bytes.size());
  free(path);
  // The tracks, each with the digest the race server compares.
  vrk_archive tracks;
  std::vector<track_built> built;
  byte_buffer tracks_bytes;
  path = path_join(argv[1], "/tracks.vrk");
  if (!content_tracks_add(&tracks, &built) || !vrk_write(&tracks, &tracks_bytes) || !path ||
      !write_file(path, tracks_bytes)) {
    fprintf(stderr, "databuild: can't make %s/tracks.vrk\n", argv[1]);
    free(path);
    return 1;
  }
  printf("%s: %zu bytes\n", path, tracks_bytes.size());
  for (const track_built &track : built)
    printf("  track %s: digest %s, lap %.0f ft along the checkpoints\n", track.folder.c_str(),
           track.digest.c_str(), (double)track.lap_length);
  free(path);
  return 0;
}
