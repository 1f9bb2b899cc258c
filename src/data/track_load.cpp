// The track loader: builds the loaded track from one track folder in a fixed order
// (terrain, timing, roost's render slots, flaggers, billboards, statues, lighting,
// map, statue grid) while digesting the files that decide how a race runs, and the
// unloader that frees it again. The subsystems above the data files take part
// through track_hooks.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "data/console.h"
#include "data/rmd160.h"
#include "data/terrain.h"
#include "data/texture.h"
#include "data/track.h"
#include "data/track_objects.h"
#include "data/util.h"
#include "data/vfile.h"
#include "platform/vemo.h"

const char *track_dir;
uint32_t map_texture;
track_hook_table track_hooks;

// The terrain's files in digest order; whichever of them the terrain reads.
static const char *const terrain_digest_files[] = {"terrain.hf", "terrain.png", "texturelist", "tilemap",
                                                   "tileinfo"};

int track_name_allowed(const char *name) { return name && name[0] && vfile_data_name_allowed(name); }

char *track_file_path(const char *name) {
  if (!track_name_allowed(track_dir)) return nullptr;
  std::string folder = std::string("@") + track_dir;
  return track_file_name(folder.c_str(), name);
}

// Only for an allowed track_dir and a fixed file name.
static std::string track_file(const char *name) { return std::string("@") + track_dir + "/" + name; }

static void texture_memory_log(const char *stage) {
  if (log_verbose > 0)
    vemo_log("%lu bytes texture memory used after %s creation\n", (unsigned long)texture_memory_used, stage);
}

static void objects_create(void) {
  growable_array_init(&billboard_sort_keys, sizeof(int32_t));
  growable_array_init(&billboards, sizeof(billboard));
  growable_array_init(&statues, sizeof(statue));
  growable_array_init(&flaggers, sizeof(flagger));
  for (growable_array &cell : statue_grid) growable_array_init(&cell, sizeof(int32_t));
}

static void timing_load(rmd160_ctx *ctx) {
  std::string name = track_file("timing_gates");
  track_digest_file(ctx, name.c_str());
  if (!timing_gates_load(name.c_str())) return;
  if (track_hooks.lines_create) track_hooks.lines_create(first_lap_sections + lap_sections);
  if (log_verbose > 0)
    vemo_log("Found %d timing gates, first lap has %d gates, normal lap has %d\n", checkpoint_count,
             first_lap_gates, lap_gates);
}

// Billboards first: roost's render slots must be billboards 0 to 1999.
static void objects_load(rmd160_ctx *ctx) {
  for (int i = 0; i < roost_render_slots; i++) billboard_add(0, 0, 0, 1, 1, nullptr);
  flaggers_load(track_file("flaggers").c_str(), checkpoint_count);
  texture_memory_log("flagger");
  first_file_billboard = billboards.count;
  first_file_statue = statues.count;
  billboards_load(track_file("billboards").c_str());
  texture_memory_log("billboard");
  std::string statues_name = track_file("statues");
  track_digest_file(ctx, statues_name.c_str());
  statues_load(statues_name.c_str());
  texture_memory_log("statue");
  lighting_load(track_file("lighting").c_str());
  map_texture = texture_get(track_file("map.png").c_str());
  statue_grid_rebuild();
}

int track_load(void) {
  if (!track_name_allowed(track_dir)) {
    char message[1024];
    snprintf(message, sizeof message, "Bad track name '%.900s'", track_dir ? track_dir : "");
    console_print(message);
    track_dir = nullptr;
    return 0;
  }
  objects_create();
  rmd160_ctx ctx;
  rmd160_init(&ctx);
  if (track_hooks.loading_screen) track_hooks.loading_screen("Loading track...");
  for (const char *name : terrain_digest_files) track_digest_file(&ctx, track_file(name).c_str());
  std::string folder = std::string("@") + track_dir;
  if (log_verbose > 0) vemo_log("Loading '%s'\n", folder.c_str());
  if (!terrain_load(track_terrain, folder.c_str())) {
    track_dir = nullptr;
    return 0;
  }
  texture_memory_log("hf");
  timing_load(&ctx);
  objects_load(&ctx);
  if (track_hooks.editor_init) track_hooks.editor_init();
  track_digest_shapes(&ctx);
  rmd160_final(&ctx);
  memcpy(track_digest, ctx.digest, sizeof track_digest);
  return 1;
}

void track_unload(void) {
  vemo_log("Deallocating track\n");
  if (track_hooks.editor_free) track_hooks.editor_free();
  free(checkpoints);
  free(lap_sequence);
  checkpoints = nullptr;
  lap_sequence = nullptr;
  // Counts left behind would index the freed arrays.
  checkpoint_count = first_lap_gates = lap_gates = first_lap_sections = lap_sections = 0;
  if (track_hooks.lines_free) track_hooks.lines_free();
  for (growable_array &cell : statue_grid) growable_array_free(&cell);
  for (int32_t i = 0; i < statues.count; i++) free(((statue *)statues.data)[i].shape);
  growable_array_free(&lens_flares);
  growable_array_free(&statues);
  growable_array_free(&billboards);
  growable_array_free(&billboard_sort_keys);
  growable_array_free(&flaggers);
  terrain_free(track_terrain);
  vemo_log("Finished deallocating track\n");
}
