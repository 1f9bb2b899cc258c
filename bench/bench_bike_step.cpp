// The cost of a tick of bike physics, measured against the physics library's own
// world step: one riding bike's whole step (its collisions, the world step, its
// per-tick update) against the bare world step of the same rig, and one tick of 40
// bikes launching together, spread out over the ground or packed side by side on a
// starting-gate line, where the bike-against-bike pairs cost the most.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "data/terrain.h"
#include "data/util.h"
#include "sim/bike_assembly.h"
#include "sim/bike_physics.h"
#include "sim/collide_bikes.h"
#include "sim/physics_world.h"
#include "sim/race_globals.h"

enum {
  ground_bits = 7,                      // 128 x 128 tiles, 257 x 257 samples
  ground_samples = (1 << (ground_bits + 1)) + 1,
  settle_ticks = 128,                   // ticks after placing a field before it is measured
  run_ticks = 512,                      // measured ticks before the field is placed again
};
static const float ground_cell = 4, ground_height = 10;  // ft
static const float start_z = 900;       // ft; the bikes ride towards -z
static const float lane_spacing = 20;   // ft between bikes spread out
static const float gate_spacing = 3.2f; // ft between bikes at a starting gate

static std::string scratch;             // this run's own folder; also HOME and XDG_DATA_HOME
static std::vector<float> heights;
static std::vector<unsigned char> tiles;

// A flat ground of plain grip, kept in memory.
static void ground_make(void) {
  heights.assign((size_t)ground_samples * ground_samples, ground_height);
  tiles.assign((size_t)1 << (2 * ground_bits), 0);
  terrain *t = track_terrain;
  t->heights = heights.data();
  t->tilemap = tiles.data();
  t->size_bits = ground_bits;
  t->grid_size = ground_samples;
  t->cell_size = ground_cell;
  t->tile_size = 2 * ground_cell;
  t->extent = ground_cell * (ground_samples - 1);
  t->tile_count = 1;
  t->friction[0][0] = {1.0f, 1000.0f};
  t->roll_resist[0][0] = {0.5f, 1.0f, 1000.0f};
}

// The bikes of one measurement, in a physics world of their own.
struct field {
  std::vector<bike *> bikes;
  float spacing;        // ft between neighbours along x
  dWorldID world;       // the field's world and contact group, made the current ones
  dJointGroupID group;  // while the field is built or ticked
};

static void field_use(const field *f) {
  ode_world = f->world;
  contact_group = f->group;
}

static void world_open(field *f) {
  f->world = dWorldCreate();
  dWorldSetGravity(f->world, 0, -32, 0);
  f->group = dJointGroupCreate(0);
  field_use(f);
  race_current_tick = 0;
}

static void world_close(field *f) {
  field_use(f);
  for (bike *b : f->bikes) bike_free(b);
  f->bikes.clear();
  dJointGroupDestroy(f->group);
  dWorldDestroy(f->world);
  contact_group = nullptr;
  ode_world = nullptr;
}

// Every bike back at rest on its start line, tyres on the ground, riding off at
// part throttle with the automatic gearbox.
static void field_place(field *f) {
  float width = f->spacing * (float)(f->bikes.size() - 1);
  for (size_t i = 0; i < f->bikes.size(); i++) {
    bike *b = f->bikes[i];
    bike_reset(b);
    const bike_wheel_info &rear = b->info.rear;
    float x = track_terrain->extent / 2 - width / 2 + f->spacing * (float)i;
    bike_translate(b, x, ground_height - (rear.position[1] - rear.ring_radius - rear.tyre_radius), start_z);
    b->front_wheel.depth = b->rear_wheel.depth = 0;
    bike_set_auto_shift(b, 1);
    bike_set_clutch(b, 1);
    bike_set_throttle(b, 0.6f);
  }
}

static field field_open(int count, float spacing) {
  field f = {{}, spacing, nullptr, nullptr};
  world_open(&f);
  for (int i = 0; i < count; i++) {
    char number[8];
    snprintf(number, sizeof number, "%d", i + 1);
    f.bikes.push_back(bike_create("crf250(2009)", i, number, nullptr, nullptr, nullptr, nullptr));
  }
  field_place(&f);
  return f;
}

// Fastest first, by the frame's speed in single precision.
static int speed_order(const void *a, const void *b) {
  const dReal *va = dBodyGetLinearVel(bike_main_body(*(bike *const *)a));
  const dReal *vb = dBodyGetLinearVel(bike_main_body(*(bike *const *)b));
  float sa = sqrtf((float)(va[0] * va[0] + va[1] * va[1] + va[2] * va[2]));
  float sb = sqrtf((float)(vb[0] * vb[0] + vb[1] * vb[1] + vb[2] * vb[2]));
  return sb > sa ? 1 : (sa > sb ? -1 : 0);
}

// Where one tick's time went, in seconds, and what it found.
struct tick_cost {
  double collide, world_step, bike_step;
  int64_t pair_contacts;
};

static double seconds_since(std::chrono::steady_clock::time_point *mark) {
  std::chrono::steady_clock::time_point now = std::chrono::steady_clock::now();
  double s = std::chrono::duration<double>(now - *mark).count();
  *mark = now;
  return s;
}

// The physics of one race tick with every bike simulated here: each bike against the
// world, every pair fastest first, one world step, each bike's update.
static void field_tick(field *f, tick_cost *cost) {
  std::chrono::steady_clock::time_point mark = std::chrono::steady_clock::now();
  bike *order[bike_slot_count];
  size_t n = f->bikes.size();
  for (size_t i = 0; i < n; i++) {
    bike_collide_world(f->bikes[i]);
    order[i] = f->bikes[i];
  }
  heap_sort(order, n, sizeof order[0], speed_order);
  for (size_t i = 0; i < n; i++)
    for (size_t j = i + 1; j < n; j++) cost->pair_contacts += bike_collide_bike(order[i], order[j]);
  cost->collide += seconds_since(&mark);
  dWorldStep(ode_world, tick_seconds);
  dJointGroupEmpty(contact_group);
  cost->world_step += seconds_since(&mark);
  for (bike *b : f->bikes) bike_step(b, 1);
  race_current_tick++;
  cost->bike_step += seconds_since(&mark);
}

// Ticks the field through its settling ticks when it is due to be placed again.
static void field_due(field *f, int64_t measured) {
  if (measured % run_ticks != 0) return;
  field_place(f);
  tick_cost ignored = {};
  for (int t = 0; t < settle_ticks; t++) field_tick(f, &ignored);
}

// Speed and state of the field at the end, as counters.
static void field_report(benchmark::State &state, const field *f, const tick_cost &cost) {
  double ticks = (double)state.iterations(), mph = 0;
  int crashed = 0;
  for (const bike *b : f->bikes) {
    mph += bike_speed_mph(b);
    crashed += b->crash_timer != 0;
  }
  state.counters["us_collide"] = 1e6 * cost.collide / ticks;
  state.counters["us_world_step"] = 1e6 * cost.world_step / ticks;
  state.counters["us_bike_step"] = 1e6 * cost.bike_step / ticks;
  state.counters["pair_contacts"] = (double)cost.pair_contacts / ticks;
  state.counters["end_mph"] = mph / (double)f->bikes.size();
  state.counters["crashed"] = crashed;
}

// The peer: the same rig's world step with no contacts, the joints only. The rig
// falls freely and is put back at its start every run_ticks.
struct bare_rig {
  field f;
  int64_t ticks;
};

static double bare_rig_step(bare_rig *r) {
  if (r->ticks++ % run_ticks == 0) field_place(&r->f);
  std::chrono::steady_clock::time_point mark = std::chrono::steady_clock::now();
  dWorldStep(r->f.world, tick_seconds);
  return seconds_since(&mark);
}

static void BM_bare_world_step(benchmark::State &state) {
  bare_rig r = {field_open(1, 0), 0};
  for (auto _ : state) state.SetIterationTime(bare_rig_step(&r));
  world_close(&r.f);
}

// The whole step, with the peer's step taken between every two ticks in its own
// world, so that both share whatever else the machine is doing.
static void BM_one_bike_whole_step(benchmark::State &state) {
  bare_rig peer = {field_open(1, 0), 0};
  field f = field_open(1, 0);
  tick_cost cost = {};
  int64_t measured = 0;
  double bare = 0;
  for (auto _ : state) {
    bare += bare_rig_step(&peer);
    field_use(&f);
    field_due(&f, measured++);
    double before = cost.collide + cost.world_step + cost.bike_step;
    field_tick(&f, &cost);
    state.SetIterationTime(cost.collide + cost.world_step + cost.bike_step - before);
  }
  field_report(state, &f, cost);
  state.counters["x_bare_step"] = (cost.collide + cost.world_step + cost.bike_step) / bare;
  world_close(&f);
  world_close(&peer.f);
}

static void field_benchmark(benchmark::State &state, float spacing) {
  field f = field_open(bike_slot_count, spacing);
  tick_cost cost = {};
  int64_t measured = 0;
  for (auto _ : state) {
    field_due(&f, measured++);
    double before = cost.collide + cost.world_step + cost.bike_step;
    field_tick(&f, &cost);
    state.SetIterationTime(cost.collide + cost.world_step + cost.bike_step - before);
  }
  field_report(state, &f, cost);
  world_close(&f);
}

static void BM_forty_bikes_spread(benchmark::State &state) { field_benchmark(state, lane_spacing); }
static void BM_forty_bikes_gate(benchmark::State &state) { field_benchmark(state, gate_spacing); }

BENCHMARK(BM_bare_world_step)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_one_bike_whole_step)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_forty_bikes_spread)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_forty_bikes_gate)->UseManualTime()->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv) {
  const char *tmp = getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/tarvex-bench-XXXXXX";
  if (!mkdtemp(pattern.data())) return 1;
  scratch = pattern;
  for (const char *variable : {"HOME", "XDG_DATA_HOME"}) setenv(variable, scratch.c_str(), 1);
  // The game data (the part shapes) lies beside the program.
  std::error_code error;
  std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  setenv("QZ_HOME", error ? "." : self.parent_path().c_str(), 1);
  dInitODE2(0);
  ground_make();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  track_terrain->heights = nullptr;
  track_terrain->tilemap = nullptr;
  dCloseODE();
  std::filesystem::remove_all(scratch, error);
  return 0;
}
