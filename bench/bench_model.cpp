// The model code's two hot paths against their peers, in the same run:
// km_load of a 50,000-vertex ".km" file against the C library's fscanf, and fgets
// with sscanf per line, reading the same numbers, and model_skin of a rider-sized mesh 40 times (one frame
// of a full field of riders) against copying its bind pose 40 times.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "data/model.h"

constexpr int grid_columns = 250;  // 250 x 200 = 50,000 vertices
constexpr int grid_rows = 200;
constexpr int rider_ring_size = 40;
constexpr int rider_bones = 9;
constexpr int riders = 40;                     // racing slots drawn in one frame
constexpr int rider_ring_counts[] = {25, 50};  // riders of 1,000 and 2,000 vertices

static std::string scratch;    // this run's own folder; also HOME, XDG_DATA_HOME and QZ_HOME
static std::string grid_path;  // the 50,000-vertex KM1 file
static int grid_vertices, grid_triangles;

static std::string write_text(const std::string &name, const std::string &text) {
  std::string path = scratch + "/" + name;
  FILE *out = fopen(path.c_str(), "wb");
  fwrite(text.data(), 1, text.size(), out);
  fclose(out);
  return path;
}

static void append(std::string *text, const char *format, ...) __attribute__((format(printf, 2, 3)));
static void append(std::string *text, const char *format, ...) {
  char line[256];
  va_list args;
  va_start(args, format);
  vsnprintf(line, sizeof line, format, args);
  va_end(args);
  *text += line;
}

// A rolling height field, written as an exporter would: six decimals per number.
static void make_grid(void) {
  grid_vertices = grid_columns * grid_rows;
  grid_triangles = 2 * (grid_columns - 1) * (grid_rows - 1);
  std::string text;
  append(&text, "KM1\n32 1 0.8 0.8 0.8 %d %d\n", grid_vertices, grid_triangles);
  for (int z = 0; z < grid_rows; z++)
    for (int x = 0; x < grid_columns; x++) {
      double y = std::sin(x * 0.1) * std::cos(z * 0.13);
      append(&text, "%.6f %.6f %.6f %.6f %.6f %.6f %.6f %.6f\n", x * 0.5, y, z * 0.5, -0.1 * y, 1.0, 0.13 * y,
             x / (double)grid_columns, z / (double)grid_rows);
    }
  for (int z = 0; z + 1 < grid_rows; z++)
    for (int x = 0; x + 1 < grid_columns; x++) {
      int a = z * grid_columns + x, b = a + 1, c = a + grid_columns, d = c + 1;
      append(&text, "%d %d %d\n%d %d %d\n", a, c, b, b, c, d);
    }
  grid_path = write_text("grid.km", text);
}

static std::string rider_path(int rings) { return scratch + "/rider" + std::to_string(rings) + ".km"; }

// A tube of rings along y; each ring hangs on the two bones nearest its height.
// 50 rings make 2,000 vertices and 3,920 triangles.
static void make_rider(int rider_rings) {
  std::string text;
  int vertices = rider_rings * rider_ring_size, triangles = 2 * (rider_rings - 1) * rider_ring_size;
  append(&text, "KM2\n%d rider\n16 1 1 1 1 %d %d\n", rider_bones, vertices, triangles);
  for (int ring = 0; ring < rider_rings; ring++) {
    double along = ring * (rider_bones - 1.0) / (rider_rings - 1.0);
    int bone = std::min((int)along, rider_bones - 2);
    double share = along - bone;
    for (int k = 0; k < rider_ring_size; k++) {
      double angle = k * 2 * M_PI / rider_ring_size, c = std::cos(angle), s = std::sin(angle);
      append(&text, "%.6f %.6f %.6f %.6f 0 %.6f %.6f %.6f", 0.3 * c, ring * 0.1, 0.3 * s, c, s,
             k / (double)rider_ring_size, ring / (double)rider_rings);
      for (int b = 0; b < rider_bones; b++)
        append(&text, " %.3f", b == bone ? 1 - share : b == bone + 1 ? share : 0.0);
      text += "\n";
    }
  }
  for (int ring = 0; ring + 1 < rider_rings; ring++)
    for (int k = 0; k < rider_ring_size; k++) {
      int a = ring * rider_ring_size + k, b = ring * rider_ring_size + (k + 1) % rider_ring_size;
      append(&text, "%d %d %d\n%d %d %d\n", a, a + rider_ring_size, b, b, a + rider_ring_size,
             b + rider_ring_size);
    }
  write_text("rider" + std::to_string(rider_rings) + ".km", text);
}

static void BM_load_km_load(benchmark::State &state) {
  for (auto _ : state) {
    model *m = km_load(grid_path.c_str());
    if (!m) state.SkipWithError("grid did not load");
    benchmark::DoNotOptimize(m);
    model_free_meshes(m);
  }
  state.SetItemsProcessed(state.iterations() * grid_vertices);
}

// The same numbers into plain arrays, without tangents or checks.
static void BM_load_libc_fscanf(benchmark::State &state) {
  std::vector<float> vertices((size_t)grid_vertices * 8);
  std::vector<int> triangles((size_t)grid_triangles * 3);
  for (auto _ : state) {
    FILE *in = fopen(grid_path.c_str(), "rb");
    float header[5];
    int v, t;
    fscanf(in, "KM1 %f %f %f %f %f %d %d", &header[0], &header[1], &header[2], &header[3], &header[4], &v,
           &t);
    for (float &x : vertices) fscanf(in, "%f", &x);
    for (int &i : triangles) fscanf(in, "%d", &i);
    fclose(in);
    benchmark::DoNotOptimize(vertices.data());
    benchmark::DoNotOptimize(triangles.data());
  }
  state.SetItemsProcessed(state.iterations() * grid_vertices);
}

// A line at a time, as C code that knows the layout would read it.
static void BM_load_libc_fgets_sscanf(benchmark::State &state) {
  std::vector<float> vertices((size_t)grid_vertices * 8);
  std::vector<int> triangles((size_t)grid_triangles * 3);
  char line[512];
  for (auto _ : state) {
    FILE *in = fopen(grid_path.c_str(), "rb");
    float header[5];
    int v, t;
    (void)!fgets(line, sizeof line, in);
    (void)!fgets(line, sizeof line, in);
    sscanf(line, "%f %f %f %f %f %d %d", &header[0], &header[1], &header[2], &header[3], &header[4], &v, &t);
    for (int i = 0; i < grid_vertices && fgets(line, sizeof line, in); i++) {
      float *x = &vertices[8 * (size_t)i];
      sscanf(line, "%f %f %f %f %f %f %f %f", &x[0], &x[1], &x[2], &x[3], &x[4], &x[5], &x[6], &x[7]);
    }
    for (int i = 0; i < grid_triangles && fgets(line, sizeof line, in); i++)
      sscanf(line, "%d %d %d", &triangles[3 * (size_t)i], &triangles[3 * (size_t)i + 1],
             &triangles[3 * (size_t)i + 2]);
    fclose(in);
    benchmark::DoNotOptimize(vertices.data());
    benchmark::DoNotOptimize(triangles.data());
  }
  state.SetItemsProcessed(state.iterations() * grid_vertices);
}

// Each bone turned a little about z and lifted, as a pose of the rider's limbs would.
static void rider_pose(std::vector<float> *bind, std::vector<float> *now, std::vector<float> *turns) {
  bind->assign(3 * rider_bones, 0);
  now->assign(3 * rider_bones, 0);
  turns->assign(9 * rider_bones, 0);
  for (int b = 0; b < rider_bones; b++) {
    double angle = 0.05 * b, c = std::cos(angle), s = std::sin(angle);
    float *r = turns->data() + 9 * b;
    r[0] = (float)c, r[1] = (float)-s, r[3] = (float)s, r[4] = (float)c, r[8] = 1;
    (*bind)[3 * b + 1] = 0.6f * b;
    (*now)[3 * b + 1] = 0.6f * b + 0.01f * b;
  }
}

static void BM_skin_model_skin_x40(benchmark::State &state) {
  model *m = km_load(rider_path((int)state.range(0)).c_str());
  if (!m) {
    state.SkipWithError("rider did not load");
    return;
  }
  std::vector<float> bind, now, turns;
  rider_pose(&bind, &now, &turns);
  for (auto _ : state) {
    for (int rider = 0; rider < riders; rider++)
      model_skin(m, bind.data(), now.data(), turns.data(), rider_bones);
    benchmark::DoNotOptimize(m->positions[0]);
  }
  state.SetItemsProcessed(state.iterations() * riders * m->vertex_count);
  model_free_meshes(m);
}

// The floor: only moving the bind pose into the deformed half, 40 times.
static void BM_skin_bind_pose_copy_x40(benchmark::State &state) {
  model *m = km_load(rider_path((int)state.range(0)).c_str());
  if (!m) {
    state.SkipWithError("rider did not load");
    return;
  }
  size_t bytes = sizeof(float) * 3 * (size_t)m->vertex_count;
  for (auto _ : state) {
    for (int rider = 0; rider < riders; rider++) {
      memcpy(m->positions, m->positions + 3 * m->vertex_count, bytes);
      memcpy(m->normals, m->normals + 3 * m->vertex_count, bytes);
      memcpy(m->tangents, m->tangents + 3 * m->vertex_count, bytes);
      benchmark::ClobberMemory();
    }
  }
  state.SetItemsProcessed(state.iterations() * riders * m->vertex_count);
  model_free_meshes(m);
}

// With repetitions, the fastest run of each is the one least disturbed by the machine.
static double fastest(const std::vector<double> &times) {
  return *std::min_element(times.begin(), times.end());
}

BENCHMARK(BM_load_km_load)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", fastest);
BENCHMARK(BM_load_libc_fscanf)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", fastest);
BENCHMARK(BM_load_libc_fgets_sscanf)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", fastest);
BENCHMARK(BM_skin_model_skin_x40)
    ->Arg(25)
    ->Arg(50)
    ->Unit(benchmark::kMicrosecond)
    ->ComputeStatistics("min", fastest);
BENCHMARK(BM_skin_bind_pose_copy_x40)
    ->Arg(25)
    ->Arg(50)
    ->Unit(benchmark::kMicrosecond)
    ->ComputeStatistics("min", fastest);

int main(int argc, char **argv) {
  const char *tmp = getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/tarvex-bench-XXXXXX";
  if (!mkdtemp(pattern.data())) return 1;
  scratch = pattern;
  // Opening builds the data index: keep it away from the real home folder.
  for (const char *variable : {"HOME", "XDG_DATA_HOME", "QZ_HOME"}) setenv(variable, scratch.c_str(), 1);
  make_grid();
  for (int rings : rider_ring_counts) make_rider(rings);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::error_code ignored;
  std::filesystem::remove_all(scratch, ignored);
  return 0;
}
