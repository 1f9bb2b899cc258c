// The terrain's two costs, each against its peer in the same run: terrain_height_at
// per call against a plain bilinear lookup on the same grid, and one whole split-value
// pass over an N = 8 terrain against a single sweep that only reads every sample.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "data/terrain.h"

enum { probe_count = 4096, bench_bits = 8 };

static terrain *bench_terrain;
static std::vector<float> heights, values_a, values_b;
static std::vector<float> probes;  // x, z pairs inside and around the terrain

static void make_terrain(void) {
  bench_terrain = (terrain *)calloc(1, sizeof(terrain));
  terrain *t = bench_terrain;
  terrain_reset(t);
  t->size_bits = bench_bits;
  t->grid_size = (2 << bench_bits) + 1;
  t->cell_size = 2;
  t->extent = 2.0f * (float)(t->grid_size - 1);
  t->lod_tolerance = 0.0025f;
  t->height_change_count = 1;
  int p = t->grid_size;
  heights.resize((size_t)p * p);
  for (int j = 0; j < p; j++)
    for (int i = 0; i < p; i++)
      heights[(size_t)j * p + i] = 30 * sinf(i * 0.02f) * cosf(j * 0.013f) + (float)((i * 31 + j * 17) % 7) * 0.2f;
  t->heights = heights.data();
  values_a.resize(terrain_node_count(bench_bits));
  values_b.resize(values_a.size());
  t->node_values = values_a.data();
  t->node_values_new = values_b.data();
  uint32_t x = 99;
  for (int k = 0; k < probe_count * 2; k++) {
    x = x * 1664525u + 1013904223u;
    probes.push_back((float)(x >> 8) / (float)(1 << 24) * t->extent * 1.1f - t->extent * 0.05f);
  }
}

static void BM_height_at(benchmark::State &state) {
  const float *p = probes.data();
  size_t k = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(terrain_height_at(bench_terrain, p[k], p[k + 1]));
    k = (k + 2) & (probe_count * 2 - 1);
  }
}

// The peer: bilinear interpolation over the whole cell, indices clamped, no triangle
// choice and no guard against coordinates no grid holds.
static float bilinear_height(const terrain *t, float x, float z) {
  float fx = x / t->cell_size, fz = z / t->cell_size;
  int last = t->grid_size - 1;
  int i = (int)floorf(fx), j = (int)floorf(fz);
  float u = fx - (float)i, v = fz - (float)j;
  int i0 = i < 0 ? 0 : (i > last ? last : i), i1 = i + 1 < 0 ? 0 : (i + 1 > last ? last : i + 1);
  int j0 = j < 0 ? 0 : (j > last ? last : j), j1 = j + 1 < 0 ? 0 : (j + 1 > last ? last : j + 1);
  const float *h = t->heights;
  int p = t->grid_size;
  float a = h[i0 + j0 * p] + u * (h[i1 + j0 * p] - h[i0 + j0 * p]);
  float b = h[i0 + j1 * p] + u * (h[i1 + j1 * p] - h[i0 + j1 * p]);
  return a + v * (b - a);
}

static void BM_height_bilinear_peer(benchmark::State &state) {
  const float *p = probes.data();
  size_t k = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(bilinear_height(bench_terrain, p[k], p[k + 1]));
    k = (k + 2) & (probe_count * 2 - 1);
  }
}

static void BM_error_pass_n8(benchmark::State &state) {
  terrain *t = bench_terrain;
  for (auto _ : state) {
    t->height_change_count++;
    while (!terrain_compute_node_errors(t, 2147483647)) {
    }
  }
}

// The peer: reading every sample once per level, as the least any pass must do.
static void BM_error_pass_sweep_peer(benchmark::State &state) {
  const terrain *t = bench_terrain;
  size_t count = (size_t)t->grid_size * t->grid_size;
  for (auto _ : state) {
    float worst = 0;
    for (int level = 0; level <= t->size_bits; level++)
      for (size_t k = 0; k < count; k++) worst = fmaxf(worst, fabsf(t->heights[k] - (float)level));
    benchmark::DoNotOptimize(worst);
  }
}

BENCHMARK(BM_height_at);
BENCHMARK(BM_height_bilinear_peer);
BENCHMARK(BM_error_pass_n8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_error_pass_sweep_peer)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv) {
  make_terrain();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  free(bench_terrain);
  return 0;
}
