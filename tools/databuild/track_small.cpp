// The practice oval: a small rounded triangle on a flat meadow, 512 ft across. It takes
// the track files' other forms: heights inline behind ':' in a gzip-compressed
// terrain.hf, full-scale shading in shading.ppm, tile types in the older texturelist,
// a compressed tile map, timing gates without a starting gate (the bikes line up across
// the middle of the field) and no lighting file, so it rides under the default light.
#include <cmath>

#include "data/terrain.h"
#include "track_build.h"

enum { size_bits = 7 };  // 128 x 128 tiles, 257 x 257 samples

static const char folder[] = "oval";
static const float cell_size = 2.0f;
static const float half_width = 12;

// North up the straight past the middle of the field, then three right-hand turns.
static const course_segment segments[] = {
    {segment_straight, 150, 0, 0, 0}, {segment_turn, 0, 45, 120, 4},  {segment_straight, 0, 0, 0, 0},
    {segment_turn, 0, 45, 120, 4},    {segment_straight, 0, 0, 0, 0}, {segment_turn, 0, 45, 120, 4},
};

static const course_feature features[] = {
    {0, 40, feature_rollers, 2.0f, 0, 20, 0, 3},
    {2, 60, feature_table, 3.0f, 22, 20, 15, 0},
};

static float small_land(float x, float z) { return 2 * value_noise(x / 200, z / 200, 0, 40) + x * 0.01f; }

static course_design small_design(void) {
  course_design d = {};
  d.start[0] = 230, d.start[1] = 360, d.heading = -90;
  d.segments.assign(segments, segments + sizeof segments / sizeof *segments);
  d.features.assign(features, features + sizeof features / sizeof *features);
  d.half_width = half_width;
  return d;
}

// A gate past every turn, the last of them the lap line.
static void place_checkpoints(const course *c, const terrain *t, track_timing *timing) {
  const float radius = half_width + 7;
  for (size_t k = 1; k < c->segment_starts.size(); k += 2) {
    const course_point *p = course_at(c, c->segment_starts[k] + c->segment_lengths[k] + 20);
    track_checkpoint g = {
        radius, {p->x, terrain_height_at(t, p->x, p->z), p->z}, {p->dx * radius, 0, p->dz * radius}};
    timing->checkpoints.push_back(g);
  }
  int n = (int)timing->checkpoints.size();
  for (int k = 0; k < n; k++) timing->first_lap.push_back(k);
  timing->normal_lap = timing->first_lap;
}

static void place_trees(std::vector<track_billboard> *out) {
  for (int k = 0; k < 12; k++) {
    float angle = k * 0.5236f, r = 225;
    out->push_back({256 + r * cosf(angle), 0, 256 + r * sinf(angle), 32.0f + (k % 3) * 4, 0.5f,
                    k % 2 ? "@scenery/birch.png" : "@scenery/spruce.png"});
  }
}

int track_small_add(vrk_archive *archive, track_built *built) {
  course_design design = small_design();
  course c;
  if (!course_trace(&design, &c)) return 0;
  course_follow_land(&c, small_land, 120);
  ground_design gd = {size_bits, cell_size, small_land, 2, 16, 4, 2};
  track_ground ground;
  if (!ground_build(&gd, &c, &ground)) return 0;
  // Without a lighting file the game lights the track with its defaults.
  track_light_spec light = {{1, 1, 1}, {1, 1, 1}, {0.5f, 0.5f, 0.5f}, {0.2f, 0.2f, 0.2f}, {}, {}, 0, {}};
  ground_shade(&ground, &light);
  terrain *t = ground_terrain_new(&ground);
  track_timing timing;
  place_checkpoints(&c, t, &timing);
  ground_terrain_free(t);
  std::vector<track_billboard> trees;
  place_trees(&trees);

  track_folder f = {folder, {}};
  byte_buffer b;
  int ok =
      terrain_hf_write(&ground, 1, &b) && track_folder_file(&f, "terrain.hf", b, 1) &&
      shading_write(&ground, 0, &b) && track_folder_file(&f, "shading.ppm", b, 0) &&
      texturelist_write(ground_tile_specs(1), &b) && track_folder_file(&f, "texturelist", b, 0) &&
      tilemap_write(&ground, &b) && track_folder_file(&f, "tilemap", b, 1) &&
      timing_gates_write(&timing, &b) && track_folder_file(&f, "timing_gates", b, 0) &&
      billboards_write(trees, &b) && track_folder_file(&f, "billboards", b, 0) &&
      desc_write("Practice Oval", "A small meadow oval for practice, under the plain default light.\n", &b) &&
      track_folder_file(&f, "desc", b, 0);
  if (!ok || !track_folder_add(archive, &f)) return 0;
  built->folder = folder;
  built->digest = track_digest_hex(&f, {}, archive);
  built->lap_length = 0;
  for (size_t k = 0; k < timing.checkpoints.size(); k++) {
    const float *a = timing.checkpoints[k].centre,
                *b2 = timing.checkpoints[(k + 1) % timing.checkpoints.size()].centre;
    built->lap_length += hypotf(b2[0] - a[0], b2[2] - a[2]);
  }
  return 1;
}
