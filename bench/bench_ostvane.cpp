// The ground of the default track "ostvane" (N = 9, 1025 x 1025 samples) as the game
// loads it from the built data beside this program: the whole split-value pass the
// loader runs, against its peer, the same pass in the 1000-unit steps a race frame
// gives it; and one frame's split test and fan walk into a sink that keeps nothing,
// the eye riding the lap from gate to gate, against its peer, the whole grid at full
// detail into the same sink.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "data/terrain.h"
#include "data/track.h"
#include "render/terrain_lod.h"

enum { race_frame_budget = 1000 };

static terrain *ground;

// Runs a whole pass again: a change of the heights' stamp starts one.
static int64_t error_pass(terrain *t, int32_t budget) {
  t->height_change_count++;
  int64_t calls = 1;
  while (!terrain_compute_node_errors(t, budget)) calls++;
  return calls;
}

static void BM_ostvane_error_pass(benchmark::State &state) {
  for (auto _ : state) benchmark::DoNotOptimize(error_pass(ground, INT_MAX));
  state.counters["nodes"] = (double)terrain_node_count(ground->size_bits);
}
BENCHMARK(BM_ostvane_error_pass)->Unit(benchmark::kMillisecond);

static void BM_ostvane_error_pass_race_steps_peer(benchmark::State &state) {
  int64_t calls = 0, passes = 0;
  for (auto _ : state) calls += error_pass(ground, race_frame_budget), passes++;
  state.counters["frames"] = (double)calls / (double)passes;
}
BENCHMARK(BM_ostvane_error_pass_race_steps_peer)->Unit(benchmark::kMillisecond);

// The eye 6 feet over gate k of the lap, looking along the lap to the next gate.
static void eye_at_gate(terrain *t, int32_t k) {
  const float *a = checkpoints[lap_sequence[first_lap_gates + k] % lap_entry_no_section].centre;
  const float *b = checkpoints[lap_sequence[first_lap_gates + (k + 1) % lap_gates] % lap_entry_no_section].centre;
  float dx = b[0] - a[0], dz = b[2] - a[2], length = sqrtf(dx * dx + dz * dz);
  t->eye[0] = a[0], t->eye[2] = a[2];
  t->eye[1] = terrain_height_at(t, a[0], a[2]) + 6;
  t->view_dir[0] = length > 0 ? dx / length : 1, t->view_dir[1] = -0.1f, t->view_dir[2] = length > 0 ? dz / length : 0;
}

static int64_t triangles_seen;
static void null_bind(void *, uint32_t texture) { benchmark::DoNotOptimize(texture); }
// The whole fan escapes, so the peer's inlined fans are built in full too.
static void null_fan(void *, const terrain_fan *f) {
  triangles_seen += f->count - 2;
  benchmark::DoNotOptimize(f);
}
static const terrain_fan_sink null_sink = {null_bind, null_fan, nullptr};

static void BM_ostvane_lod_frame(benchmark::State &state) {
  terrain *t = ground;
  int32_t k = 0;
  int64_t vertices = 0, frames = 0;
  triangles_seen = 0;
  for (auto _ : state) {
    eye_at_gate(t, k);
    k = (k + 1) % lap_gates;
    terrain_lod_select(t);
    terrain_draw_fans(t, &null_sink);
    vertices += t->ground_triangles;
    frames++;
  }
  state.counters["ground_triangles"] = (double)vertices / (double)frames;
  state.counters["triangles"] = (double)triangles_seen / (double)frames;
}
BENCHMARK(BM_ostvane_lod_frame)->Unit(benchmark::kMicrosecond);

// Every grid cell as two triangles through the same sink, vertices built the same way.
static void BM_ostvane_full_grid_peer(benchmark::State &state) {
  terrain *t = ground;
  int32_t p = t->grid_size;
  terrain_fan f;
  int64_t frames = 0;
  triangles_seen = 0;
  for (auto _ : state) {
    null_sink.bind(nullptr, t->far_textures[0]);
    for (int32_t j = 0; j + 1 < p; j++)
      for (int32_t i = 0; i + 1 < p; i++) {
        static const int corners[4][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
        f.count = 4;
        for (int c = 0; c < 4; c++) {
          int32_t gx = i + corners[c][0], gz = j + corners[c][1];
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
BENCHMARK(BM_ostvane_full_grid_peer)->Unit(benchmark::kMillisecond);

// The game data lies beside this program; the home folders point at a fresh empty
// folder, so nothing of the real home folder is read or written.
static int track_open(std::string *scratch) {
  std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe");
  char pattern[] = "/tmp/tarvex-bench-XXXXXX";
  if (!mkdtemp(pattern)) return 0;
  *scratch = pattern;
  setenv("HOME", pattern, 1);
  setenv("XDG_DATA_HOME", pattern, 1);
  setenv("QZ_HOME", program.parent_path().c_str(), 1);
  setenv("VEMO_LOGFILE", (*scratch + "/log.txt").c_str(), 1);
  track_dir = "ostvane";
  if (!track_load() || lap_gates <= 0) return 0;
  ground = track_terrain;
  // The ring as a race keeps it: every slot shows its tile.
  for (auto &level : ground->ring_ready)
    for (auto &row : level)
      for (int32_t &ready : row) ready = 1;
  return 1;
}

int main(int argc, char **argv) {
  std::string scratch;
  int loaded = track_open(&scratch);
  if (loaded) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    track_unload();
  } else {
    fprintf(stderr, "bench_ostvane: can't load ostvane from the built data (build the gamedata target)\n");
  }
  std::error_code ignored;
  if (!scratch.empty()) std::filesystem::remove_all(scratch, ignored);
  return loaded ? 0 : 1;
}
