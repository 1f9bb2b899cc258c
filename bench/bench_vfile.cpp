// The file handle's two hot paths against their peers, in the same run:
// vfile_getc over 1 MiB of gzip text against zlib's gzgetc on the same file, and
// vfile_scanf "%f" over a file of numbers against sscanf of the same numbers in memory.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "data/vfile.h"

static std::string scratch;       // this run's own folder; also HOME, XDG_DATA_HOME and QZ_HOME
static std::string text_path;     // the gzip text, without its ".gz"
static std::string numbers_path;  // the numbers, one text file
static std::vector<char> numbers_memory;  // the same numbers, each ending in a NUL
static size_t numbers_count;

static void make_fixtures(void) {
  uint32_t x = 12345;
  auto next = [&x]() { return x = x * 1103515245u + 12345u; };
  std::string text;
  while (text.size() < (1u << 20)) {
    char line[64];
    snprintf(line, sizeof line, "%u %u.%03u gate %u\n", next() >> 20, next() >> 24, next() >> 22, next() >> 26);
    text += line;
  }
  text.resize(1u << 20);
  text_path = scratch + "/text";
  gzFile gz = gzopen((text_path + ".gz").c_str(), "wb");
  gzwrite(gz, text.data(), (unsigned)text.size());
  gzclose(gz);

  numbers_path = scratch + "/numbers";
  FILE *out = fopen(numbers_path.c_str(), "wb");
  for (numbers_count = 0; numbers_count < 100000; numbers_count++) {
    char number[32];
    int n = snprintf(number, sizeof number, "%.6f", ((int32_t)next() >> 8) / 997.0);
    fprintf(out, "%s%c", number, numbers_count % 10 == 9 ? '\n' : ' ');
    numbers_memory.insert(numbers_memory.end(), number, number + n + 1);
  }
  fclose(out);
}

static void BM_getc_vfile_gzip(benchmark::State &state) {
  for (auto _ : state) {
    vfile *f = vfile_open(text_path.c_str(), "rb");
    unsigned sum = 0;
    for (int c; (c = vfile_getc(f)) >= 0;) sum += (unsigned)c;
    vfile_close(f);
    benchmark::DoNotOptimize(sum);
  }
  state.SetBytesProcessed((int64_t)state.iterations() << 20);
}

static void BM_getc_zlib_gzgetc(benchmark::State &state) {
  for (auto _ : state) {
    gzFile gz = gzopen((text_path + ".gz").c_str(), "rb");
    unsigned sum = 0;
    for (int c; (c = gzgetc(gz)) >= 0;) sum += (unsigned)c;
    gzclose(gz);
    benchmark::DoNotOptimize(sum);
  }
  state.SetBytesProcessed((int64_t)state.iterations() << 20);
}

static void BM_scanf_vfile_file(benchmark::State &state) {
  for (auto _ : state) {
    vfile *f = vfile_open(numbers_path.c_str(), "rb");
    float x, sum = 0;
    while (vfile_scanf(f, "%f", &x) == 1) sum += x;
    vfile_close(f);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed((int64_t)(state.iterations() * numbers_count));
}

static void BM_scanf_libc_sscanf(benchmark::State &state) {
  for (auto _ : state) {
    float x, sum = 0;
    for (const char *p = numbers_memory.data(), *end = p + numbers_memory.size(); p < end; p += strlen(p) + 1)
      if (sscanf(p, "%f", &x) == 1) sum += x;
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed((int64_t)(state.iterations() * numbers_count));
}

// With repetitions, the fastest run of each is the one least disturbed by the machine.
static double fastest(const std::vector<double> &times) { return *std::min_element(times.begin(), times.end()); }

BENCHMARK(BM_getc_vfile_gzip)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", fastest);
BENCHMARK(BM_getc_zlib_gzgetc)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", fastest);
BENCHMARK(BM_scanf_vfile_file)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", fastest);
BENCHMARK(BM_scanf_libc_sscanf)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", fastest);

int main(int argc, char **argv) {
  const char *tmp = getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/tarvex-bench-XXXXXX";
  if (!mkdtemp(pattern.data())) return 1;
  scratch = pattern;
  // Opening builds the data index: keep it away from the real home folder.
  for (const char *variable : {"HOME", "XDG_DATA_HOME", "QZ_HOME"}) setenv(variable, scratch.c_str(), 1);
  make_fixtures();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::error_code ignored;
  std::filesystem::remove_all(scratch, ignored);
  return 0;
}
