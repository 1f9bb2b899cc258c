// Feeds bytes as a track-object file, read in turn as "billboards", "statues",
// "flaggers", "lighting" and ".shp" on a small flat ground; names in it may point at
// the input itself, so it is also read as texture, model and shape. The editor's
// writers then write back what was read.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "data/data_dirs.h"
#include "data/terrain.h"
#include "data/track_objects.h"
#include "data/vfile.h"

static terrain ground;
static float ground_heights[9];

static int fuzz_setup(std::string *path) {
  const char *home = data_dir(0);
  if (!home) return 0;
  *path = std::string(home) + "fuzz/input";
  path_make_folders(path->c_str());
  ground.heights = ground_heights;
  ground.grid_size = 3;
  ground.cell_size = 64;
  ground.extent = 128;
  track_terrain = &ground;
  growable_array_init(&billboards, sizeof(billboard));
  growable_array_init(&billboard_sort_keys, sizeof(int32_t));
  growable_array_init(&statues, sizeof(statue));
  growable_array_init(&flaggers, sizeof(flagger));
  for (growable_array &cell : statue_grid) growable_array_init(&cell, sizeof(int32_t));
  return 1;
}

// What the track unload does with the objects, keeping the arrays for the next input.
static void objects_empty(void) {
  for (int32_t i = 0; i < statues.count; i++) free(((statue *)statues.data)[i].shape);
  statues.count = billboards.count = billboard_sort_keys.count = flaggers.count = 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static std::string path;
  if (path.empty() && !fuzz_setup(&path)) return 0;
  FILE *f = fopen(path.c_str(), "wb");
  if (!f) return 0;
  fwrite(data, 1, size, f);
  fclose(f);
  billboards_load("@fuzz/input");
  statues_load("@fuzz/input");
  statue_grid_rebuild();
  flaggers_load("@fuzz/input", 10);
  lighting_load("@fuzz/input");
  if (vfile *shp = vfile_open("@fuzz/input", "rb")) {
    free(shape_read(shp, "@fuzz/input"));
    vfile_close(shp);
  }
  billboards_save("@fuzz/billboards");
  statues_save("@fuzz/statues");
  objects_empty();
  return 0;
}
