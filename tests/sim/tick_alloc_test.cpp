// A race tick allocates nothing: two bikes riding side by side over an in-memory flat
// ground, their world and pair collisions, the world step and their per-tick updates,
// with every allocation of the program counted while a tick runs. The physics
// library's own allocations (its contact joints and step memory) are told apart
// through its allocation handler.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "data/terrain.h"
#include "sim/bike_assembly.h"
#include "sim/bike_physics.h"
#include "sim/collide_bikes.h"
#include "sim/physics_world.h"
#include "sim/race_globals.h"

namespace {

volatile int counting;    // allocations are counted while set
int64_t allocations;      // every allocation of the program while counting
int64_t ode_allocations;  // those the physics library asked for

}  // namespace

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TICK_ALLOC_SANITIZER 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define TICK_ALLOC_SANITIZER 1
#endif

#ifdef TICK_ALLOC_SANITIZER
// The sanitizer owns malloc; it reports every allocation through its hook.
#include <sanitizer/allocator_interface.h>

static void on_malloc(const volatile void *, size_t) {
  if (counting) allocations++;
}
static void on_free(const volatile void *) {}
static const int hooks_installed = __sanitizer_install_malloc_and_free_hooks(on_malloc, on_free);
#else
// Without a sanitizer the program's own malloc family stands in front of glibc's.
extern "C" {
void *__libc_malloc(size_t size);
void *__libc_calloc(size_t count, size_t size);
void *__libc_realloc(void *p, size_t size);
void *__libc_memalign(size_t alignment, size_t size);

void *malloc(size_t size) {
  if (counting) allocations++;
  return __libc_malloc(size);
}
void *calloc(size_t count, size_t size) {
  if (counting) allocations++;
  return __libc_calloc(count, size);
}
void *realloc(void *p, size_t size) {
  if (counting) allocations++;
  return __libc_realloc(p, size);
}
void *memalign(size_t alignment, size_t size) {
  if (counting) allocations++;
  return __libc_memalign(alignment, size);
}
void *aligned_alloc(size_t alignment, size_t size) { return memalign(alignment, size); }
int posix_memalign(void **out, size_t alignment, size_t size) {
  void *p = memalign(alignment, size);
  if (!p) return 12;  // ENOMEM
  *out = p;
  return 0;
}
}
static const int hooks_installed = 1;
#endif

namespace {

void *ode_alloc(dsizeint size) {
  if (counting) ode_allocations++;
  return malloc(size);
}
void *ode_realloc(void *p, dsizeint, dsizeint size) {
  if (counting) ode_allocations++;
  return realloc(p, size);
}
void ode_free(void *p, dsizeint) { free(p); }

enum { ground_samples = 257, warm_up_ticks = 256, counted_ticks = 1000 };

// What the counted ticks asked for, by phase.
struct phase_counts {
  int64_t own;  // our collision code and the per-tick updates, the library's contact joints left out
  int64_t contact_joints;  // the library, for the contact joints our collisions made
  int64_t world_step;      // the library, in the world step and the emptying of the contact group
};

struct TickAlloc : testing::Test {
  std::vector<float> heights;
  std::vector<unsigned char> tiles;
  bike *bikes[2] = {};

  void SetUp() override {
    ASSERT_TRUE(hooks_installed);
    dSetAllocHandler(ode_alloc);
    dSetReallocHandler(ode_realloc);
    dSetFreeHandler(ode_free);
    dInitODE2(0);
    ode_world = dWorldCreate();
    dWorldSetGravity(ode_world, 0, -32, 0);
    contact_group = dJointGroupCreate(0);
    // 257 x 257 samples 4 ft apart, all at 10 ft, one tile type of plain grip.
    heights.assign(ground_samples * ground_samples, 10.0f);
    tiles.assign(128 * 128, 0);
    terrain *t = track_terrain;
    t->heights = heights.data();
    t->tilemap = tiles.data();
    t->size_bits = 7;
    t->grid_size = ground_samples;
    t->cell_size = 4;
    t->tile_size = 8;
    t->extent = 1024;
    t->tile_count = 1;
    t->friction[0][0] = {1.0f, 1000.0f};
    t->roll_resist[0][0] = {0.5f, 1.0f, 1000.0f};
    race_current_tick = 0;
    // Side by side as at a starting gate, riding off towards -z.
    for (int i = 0; i < 2; i++) {
      bike *b = bike_create("crf250(2009)", i, "1", nullptr, nullptr, nullptr, nullptr);
      const bike_wheel_info &rear = b->info.rear;
      bike_translate(b, 510 + 3.2f * (float)i, 10 - (rear.position[1] - rear.ring_radius - rear.tyre_radius), 1000);
      bike_set_auto_shift(b, 1);
      bike_set_clutch(b, 1);
      bike_set_throttle(b, 0.6f);
      bikes[i] = b;
    }
  }
  void TearDown() override {
    for (bike *b : bikes) bike_free(b);
    dJointGroupDestroy(contact_group);
    dWorldDestroy(ode_world);
    contact_group = nullptr;
    ode_world = nullptr;
    dCloseODE();
    track_terrain->heights = nullptr;
    track_terrain->tilemap = nullptr;
    dSetAllocHandler(nullptr);
    dSetReallocHandler(nullptr);
    dSetFreeHandler(nullptr);
  }

  // Counting starts and stops around each phase; returns (all, library) since start.
  static void count_start(void) { counting = 1; }
  static void count_stop(int64_t *all, int64_t *library) {
    counting = 0;
    *all += allocations;
    *library += ode_allocations;
    allocations = ode_allocations = 0;
  }

  // One race tick of the two local bikes: world, pair, step, updates.
  void tick(phase_counts *counts) {
    int64_t all = 0, library = 0;
    count_start();
    bike_collide_world(bikes[0]);
    bike_collide_world(bikes[1]);
    bike_collide_bike(bikes[0], bikes[1]);
    count_stop(&all, &library);
    int64_t step_all = 0, step_library = 0;
    count_start();
    dWorldStep(ode_world, tick_seconds);
    dJointGroupEmpty(contact_group);
    count_stop(&step_all, &step_library);
    count_start();
    bike_step(bikes[0], 1);
    bike_step(bikes[1], 1);
    race_current_tick++;
    count_stop(&all, &library);
    counts->own += all - library;
    counts->contact_joints += library;
    counts->world_step += step_all;
  }

  // The first ticks set up the library's step memory: proof that its allocations are seen.
  phase_counts ride(phase_counts *warm_up) {
    phase_counts counts = {};
    for (int t = 0; t < warm_up_ticks; t++) tick(warm_up);
    for (int t = 0; t < counted_ticks; t++) tick(&counts);
    return counts;
  }
};

}  // namespace

TEST_F(TickAlloc, RidingTicksAllocateNothing) {
  // The counter sees an allocation of our own.
  static void *volatile sink;
  int64_t all = 0, library = 0;
  count_start();
  sink = malloc(64);
  count_stop(&all, &library);
  free(sink);
  EXPECT_EQ(all, 1);
  EXPECT_EQ(library, 0);
  phase_counts warm_up = {};
  phase_counts counts = ride(&warm_up);
  EXPECT_GT(warm_up.world_step, 0);
  // Still riding: the ticks measured are ticks of the real thing.
  for (bike *b : bikes) {
    EXPECT_EQ(b->crash_timer, 0);
    EXPECT_GT(bike_speed_mph(b), 10);
  }
  EXPECT_EQ(counts.own, 0);
  EXPECT_EQ(counts.contact_joints, 0);
  EXPECT_EQ(counts.world_step, 0);
}
