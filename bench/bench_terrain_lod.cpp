// One frame of the ground's level of detail on an N = 8 terrain: the split test and
// the fan walk into a sink that keeps nothing, the eye riding round the track, against
// its peer in the same run: the whole grid at full detail into the same sink.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "render/terrain_lod.h"

enum { bench_bits = 8, eye_stops = 64 };

static terrain *bench_terrain;
static std::vector<float> heights, values_a, values_b;
static std::vector<unsigned char> active;
static std::vector<uint32_t> far_ids;

// Rolling hills with bumps a few tiles across, like a track's ground.
static float ground_height(int i, int j) {
  return 30 * sinf((float)i * 0.02f) * cosf((float)j * 0.013f) + 3 * sinf((float)i * 0.15f) * sinf((float)j * 0.11f);
}

static void make_terrain(void) {
  bench_terrain = (terrain *)calloc(1, sizeof(terrain));
  terrain *t = bench_terrain;
  terrain_reset(t);
  t->size_bits = bench_bits;
  t->grid_size = (2 << bench_bits) + 1;
  t->cell_size = 2;
  t->extent = 2.0f * (float)(t->grid_size - 1);
  t->lod_tolerance = terrain_lod_tolerance;
  t->height_change_count = 1;
  int p = t->grid_size;
  heights.resize((size_t)p * p);
  t->height_min = 1e30f, t->height_max = -1e30f;
  for (int j = 0; j < p; j++)
    for (int i = 0; i < p; i++) {
      float h = heights[(size_t)j * p + i] = ground_height(i, j);
      t->height_min = fminf(t->height_min, h);
      t->height_max = fmaxf(t->height_max, h);
    }
  t->heights = heights.data();
  values_a.resize(terrain_node_count(bench_bits));
  values_b.resize(values_a.size());
  t->node_values = values_a.data();
  t->node_values_new = values_b.data();
  while (!terrain_compute_node_errors(t, 2147483647)) {
  }
  active.resize((values_a.size() + 7) / 8);
  t->active_nodes = active.data();
  int far = terrain_far_count(t);
  for (int i = 0; i < far * far; i++) far_ids.push_back(1000 + i);
  t->far_textures = far_ids.data();
  for (auto &level : t->ring_ready)
    for (auto &row : level)
      for (int32_t &ready : row) ready = 1;
}

// Stop k of a ride round a circle inside the terrain, 6 feet up, looking ahead.
static void eye_at(terrain *t, int k) {
  float a = 6.2831853f * (float)k / (float)eye_stops, r = t->extent * 0.35f, c = t->extent * 0.5f;
  t->eye[0] = c + r * cosf(a), t->eye[2] = c + r * sinf(a);
  t->eye[1] = ground_height((int)(t->eye[0] / t->cell_size), (int)(t->eye[2] / t->cell_size)) + 6;
  t->view_dir[0] = -sinf(a), t->view_dir[1] = -0.1f, t->view_dir[2] = cosf(a);
}

static int64_t fans_seen, triangles_seen;
static void null_bind(void *, uint32_t texture) { benchmark::DoNotOptimize(texture); }
static void null_fan(void *, const terrain_fan *f) {
  fans_seen++;
  triangles_seen += f->count - 2;
  benchmark::DoNotOptimize(f->vertices[0][1]);
}
static const terrain_fan_sink null_sink = {null_bind, null_fan, nullptr};

static void BM_lod_frame_n8(benchmark::State &state) {
  terrain *t = bench_terrain;
  int k = 0;
  int64_t ground = 0, frames = 0;
  triangles_seen = 0;
  for (auto _ : state) {
    eye_at(t, k);
    k = (k + 1) % eye_stops;
    terrain_lod_select(t);
    terrain_draw_fans(t, &null_sink);
    ground += t->ground_triangles;
    frames++;
  }
  state.counters["ground_triangles"] = (double)ground / (double)frames;
  state.counters["triangles"] = (double)triangles_seen / (double)frames;
}
BENCHMARK(BM_lod_frame_n8)->Unit(benchmark::kMicrosecond);

// The peer: every grid cell as two triangles through the same sink, vertices built
// the same way, no choice to make.
static void BM_full_grid_peer_n8(benchmark::State &state) {
  terrain *t = bench_terrain;
  int p = t->grid_size;
  terrain_fan f;
  triangles_seen = 0;
  int64_t frames = 0;
  for (auto _ : state) {
    null_sink.bind(nullptr, t->far_textures[0]);
    for (int j = 0; j + 1 < p; j++)
      for (int i = 0; i + 1 < p; i++) {
        static const int corners[4][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
        f.count = 4;
        for (int c = 0; c < 4; c++) {
          int gx = i + corners[c][0], gz = j + corners[c][1];
          f.grid[c][0] = gx, f.grid[c][1] = gz;
          f.vertices[c][0] = (float)gx * t->cell_size;
          f.vertices[c][1] = t->heights[gx + gz * p];
          f.vertices[c][2] = (float)gz * t->cell_size;
          f.uvs[c][0] = (float)(gx & 127) / 128.0f;
          f.uvs[c][1] = (float)(gz & 127) / 128.0f;
        }
        null_sink.fan(nullptr, &f);
      }
    frames++;
  }
  state.counters["triangles"] = (double)triangles_seen / (double)frames;
}
BENCHMARK(BM_full_grid_peer_n8)->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv) {
  make_terrain();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
