// vemo_sleep for 1 to 16 ms against nanosleep and std::this_thread::sleep_for of the
// same duration: how far past the asked duration each wakes, on the monotonic clock.
// overshoot_median_us is the median (negative: woke early); the CPU column shows what
// the final yield loop costs. Second argument 0: each sleep follows the last one at
// once (so it starts just after a millisecond tick); 1: each starts at a random point
// of a millisecond, as a frame loop's sleep does.
#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

#include "platform/vemo.h"

template <typename Sleep>
static void measure_overshoot(benchmark::State &state, Sleep sleep) {
  int ms = (int)state.range(0), unaligned = (int)state.range(1);
  std::vector<double> overshoot;
  uint32_t seed = 1;
  for (auto _ : state) {
    if (unaligned) {
      seed = seed * 1103515245u + 12345u;
      std::this_thread::sleep_for(std::chrono::microseconds((seed >> 16) % 1000));
    }
    auto start = std::chrono::steady_clock::now();
    sleep(ms);
    auto end = std::chrono::steady_clock::now();
    overshoot.push_back(std::chrono::duration<double, std::micro>(end - start).count() - ms * 1000.0);
  }
  std::sort(overshoot.begin(), overshoot.end());
  state.counters["overshoot_median_us"] = overshoot[overshoot.size() / 2];
  state.counters["overshoot_min_us"] = overshoot.front();
  state.counters["overshoot_max_us"] = overshoot.back();
}

static void BM_vemo_sleep(benchmark::State &state) {
  measure_overshoot(state, [](int ms) { vemo_sleep(0, ms * 1000); });
}

static void BM_nanosleep(benchmark::State &state) {
  measure_overshoot(state, [](int ms) {
    timespec ts = {0, ms * 1000000L};
    while (nanosleep(&ts, &ts) != 0) {
    }
  });
}

static void BM_sleep_for(benchmark::State &state) {
  measure_overshoot(state, [](int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); });
}

BENCHMARK(BM_vemo_sleep)->ArgsProduct({{1, 2, 4, 8, 16}, {0, 1}})->UseRealTime();
BENCHMARK(BM_nanosleep)->ArgsProduct({{1, 2, 4, 8, 16}, {0, 1}})->UseRealTime();
BENCHMARK(BM_sleep_for)->ArgsProduct({{1, 2, 4, 8, 16}, {0, 1}})->UseRealTime();
BENCHMARK_MAIN();
