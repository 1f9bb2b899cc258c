// The cost of the race tick on the default track "ostvane" as the game loads it from
// the built data beside this program: a field of 1, 10 and 40 robots from the moment
// the gate drops, one race_tick per iteration (network placing, collisions, roost,
// world step, robots, bike updates, gate passes, gate pieces), against its peer, the
// bare world step of the same world. Each reports its microseconds per tick and the
// share of real time (1/128 s per tick) it takes. The cost of recording a demo is
// measured alone, one tick's frames written and flushed per iteration, beside the
// tick it is part of.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "data/track.h"
#include "sim/bike.h"
#include "sim/demo.h"
#include "sim/lines.h"
#include "sim/physics_world.h"
#include "sim/race.h"
#include "sim/race_globals.h"
#include "sim/series.h"

enum { settle_ticks = 128 };  // ticks after the gate drop before a field is measured

static const char *const folders[] = {"ostvane"};

// A new race of that many robots, run on to just after the gate drop.
static int field_start(int32_t robots, int record = 0) {
  int32_t codes[race_slot_count] = {};
  for (int32_t slot = 0; slot < robots; slot++) codes[slot] = rider_slot_robot;
  race_current_tick = 0;
  race_start(codes, 0, record, 0, 1000, 1);
  if (!track_dir) return 0;
  race_current_tick = race_start_tick;
  for (int t = 0; t < settle_ticks; t++) race_tick();
  return 1;
}

static void report(benchmark::State &state, double seconds, int64_t ticks, int32_t robots) {
  double per_tick = ticks > 0 ? seconds / (double)ticks : 0;
  state.counters["us_per_tick"] = per_tick * 1e6;
  state.counters["real_time_share"] = per_tick / tick_seconds;
  state.counters["bikes"] = robots;
}

static void BM_race_tick(benchmark::State &state) {
  int32_t robots = (int32_t)state.range(0);
  if (!field_start(robots)) {
    state.SkipWithError("ostvane did not load");
    return;
  }
  int64_t ticks = 0;
  auto begin = std::chrono::steady_clock::now();
  for (auto _ : state) {
    race_tick();
    ticks++;
  }
  std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - begin;
  report(state, elapsed.count(), ticks, robots);
}
BENCHMARK(BM_race_tick)->Arg(1)->Arg(10)->Arg(40)->Unit(benchmark::kMicrosecond);

static void BM_demo_record_frame(benchmark::State &state) {
  int32_t robots = (int32_t)state.range(0);
  if (!field_start(robots, 1) || !demo_record_file) {
    state.SkipWithError("no race to record");
    return;
  }
  int64_t ticks = 0;
  auto begin = std::chrono::steady_clock::now();
  for (auto _ : state) {
    demo_record_frame();
    ticks++;
  }
  std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - begin;
  report(state, elapsed.count(), ticks, robots);
  demo_record_close();
}
BENCHMARK(BM_demo_record_frame)->Arg(1)->Arg(10)->Arg(40)->Unit(benchmark::kMicrosecond);

// The same bodies and joints stepped with no contacts and no bike updates.
static void BM_race_world_step_peer(benchmark::State &state) {
  int32_t robots = (int32_t)state.range(0);
  if (!field_start(robots)) {
    state.SkipWithError("ostvane did not load");
    return;
  }
  int64_t ticks = 0;
  auto begin = std::chrono::steady_clock::now();
  for (auto _ : state) {
    dWorldStep(ode_world, tick_seconds);
    dJointGroupEmpty(contact_group);
    ticks++;
  }
  std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - begin;
  report(state, elapsed.count(), ticks, robots);
}
BENCHMARK(BM_race_world_step_peer)->Arg(1)->Arg(10)->Arg(40)->Unit(benchmark::kMicrosecond);

// The game data lies beside this program; the home folders point at a fresh empty
// folder, so nothing of the real home folder is read or written.
static int race_world_open(std::string *scratch) {
  std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe");
  char pattern[] = "/tmp/tarvex-bench-XXXXXX";
  if (!mkdtemp(pattern)) return 0;
  *scratch = pattern;
  setenv("HOME", pattern, 1);
  setenv("XDG_DATA_HOME", pattern, 1);
  setenv("QZ_HOME", program.parent_path().c_str(), 1);
  setenv("VEMO_LOGFILE", (*scratch + "/log.txt").c_str(), 1);
  dInitODE2(0);
  ode_world = dWorldCreate();
  dWorldSetGravity(ode_world, 0, -32, 0);
  contact_group = dJointGroupCreate(0);
  lines_install_track_hooks();
  track_folders = (const char **)folders;
  track_folder_count = 1;
  setting_track.current = 0;
  return 1;
}

static void race_world_close(void) {
  for (int32_t slot = 0; slot < race_slot_count; slot++) race_free_slot(slot);
  if (track_dir) track_unload();
  dJointGroupDestroy(contact_group);
  dWorldDestroy(ode_world);
  dCloseODE();
}

int main(int argc, char **argv) {
  std::string scratch;
  int opened = race_world_open(&scratch);
  if (opened) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    race_world_close();
  }
  std::error_code ignored;
  if (!scratch.empty()) std::filesystem::remove_all(scratch, ignored);
  return opened ? 0 : 1;
}
