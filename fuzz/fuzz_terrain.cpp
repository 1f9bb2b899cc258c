// The terrain files' text parsers over arbitrary input: the "terrain.hf" header with
// its checks, "tileinfo" and "texturelist" into one terrain record, and the tile-name
// parse of the input's first line. Texture names in the input never reach outside
// the working folder: '/' and '\' become '_', so no name holds a folder part.
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "data/terrain.h"
#include "data/vfile.h"

static std::string input_path;
static terrain *record;

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  const char *tmp = getenv("TMPDIR");
  std::string folder = tmp && *tmp ? tmp : "/tmp";
  input_path = folder + "/fuzz_terrain." + std::to_string(getpid());
  record = (terrain *)calloc(1, sizeof(terrain));
  return 0;
}

static void check_header(const terrain_header *h) {
  if (h->size_bits < terrain_min_size_bits || h->size_bits > terrain_max_size_bits) abort();
  if (!(h->cell_size > 0) || !std::isfinite(h->cell_size * (float)(2 << h->size_bits))) abort();
  if (!std::isfinite(h->height_max - h->height_min)) abort();
}

static void check_tile_types(const terrain *t) {
  if (t->tile_count < 1 || t->tile_count > terrain_tile_types) abort();
  for (int32_t i = 0; i < t->tile_count; i++) {
    const friction_point *f = t->friction[i];
    for (int k = 1; k < terrain_friction_points && f[k].speed != 0; k++)
      if (f[k].speed < f[k - 1].speed) abort();
    for (int k = 0; k < terrain_friction_points; k++)
      if (!std::isfinite(f[k].coefficient) || f[k].coefficient < 0) abort();
  }
}

static void run(int (*reader)(terrain *, vfile *), vfile *f) {
  vfile_seek(f, 0);
  terrain_reset(record);
  reader(record, f);
  check_tile_types(record);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  std::string text((const char *)data, size);
  for (char &c : text)
    if (c == '/' || c == '\\') c = '_';
  FILE *out = fopen(input_path.c_str(), "wb");
  if (!out) return 0;
  fwrite(text.data(), 1, text.size(), out);
  fclose(out);
  vfile *f = vfile_open(input_path.c_str(), "rb");
  if (!f) return 0;
  terrain_header h;
  if (terrain_read_header(f, &h)) check_header(&h);
  run(tileinfo_parse, f);
  run(texturelist_parse, f);
  vfile_close(f);
  const char *names[] = {"grass.png", "dirt.png", "mud-x.png", "rock"};
  std::string line = text.substr(0, text.find('\n'));
  int word = tile_name_parse(line.c_str(), names, 4);
  if (word < -256 || word > (3 << 16 | 3 << 8 | 15)) abort();
  return 0;
}
