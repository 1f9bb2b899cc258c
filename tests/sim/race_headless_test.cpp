// Whole races run headless on the built test track "straight" (a gate, a straight
// to the lap line, laps round a circle): a scripted rider at full throttle steering a
// little toward the next gate finishes and is in "@results.txt"; the same race run
// twice packs the same frames tick by tick; a recorded demo plays back frame for
// frame; a timed race ends; a time trial keeps its ghost until a faster lap; and the
// ticks after the start allocate nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "built_race_fixture.h"
#include "data/track.h"
#include "data/vfile.h"
#include "sim/bike.h"
#include "sim/demo.h"
#include "sim/lines.h"
#include "sim/physics_world.h"
#include "sim/race.h"
#include "sim/race_globals.h"
#include "sim/race_results.h"
#include "sim/rider_frame.h"
#include "sim/series.h"
#include "test_support.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define RACE_ALLOC_SANITIZER 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define RACE_ALLOC_SANITIZER 1
#endif

namespace {

volatile int counting;  // allocations are counted while set
int64_t allocations;

}  // namespace

#ifdef RACE_ALLOC_SANITIZER
#include <sanitizer/allocator_interface.h>

static void on_malloc(const volatile void *, size_t) {
  if (counting) allocations++;
}
static void on_free(const volatile void *) {}
static const int hooks_installed = __sanitizer_install_malloc_and_free_hooks(on_malloc, on_free);
#else
extern "C" {
void *__libc_malloc(size_t size);
void *__libc_calloc(size_t count, size_t size);
void *__libc_realloc(void *p, size_t size);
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
}
static const int hooks_installed = 1;
#endif

namespace {

const char *const folders[] = {"straight"};
const int ticks_per_second = 128;
const float quick_mph = 30, slow_mph = 20;  // the script's speeds round the circle

struct Headless : testing::Test {
  int32_t slots[race_slot_count] = {};

  void SetUp() override {
    if (!built_race_open(folders, 1)) GTEST_SKIP() << "no built data";
  }
  void TearDown() override {
    if (!ode_world) return;
    demo_record_close();
    if (demo_play_file) vfile_close(demo_play_file);
    demo_play_file = nullptr;
    demo_play_riders = 0;
    built_race_close();
  }

  // Starts a race from the tick a fresh program starts from, so two starts are alike.
  void start(int record, int32_t time_limit, int32_t laps, int use_demo_track = 0, const int32_t *codes = nullptr) {
    race_current_tick = 0;
    race_start(codes ? codes : slots, use_demo_track, record, time_limit, laps, 0);
  }

  // The next gate's centre for a bike, from its gate passes.
  static const float *next_gate(const bike *b) {
    int32_t k = b->gates_passed;
    int32_t index = k < first_lap_gates ? k : first_lap_gates + (k - first_lap_gates) % lap_gates;
    int32_t entry = lap_sequence[index] % lap_entry_no_section;
    return checkpoints[entry].centre;
  }

  // The scripted rider: held at the gate until it drops, then full throttle up to a
  // speed the circle can be ridden at, and a little steering toward the next gate.
  static void ride(bike *b, float top_mph) {
    bike_set_clutch(b, 1);
    if (race_current_tick <= race_start_tick) {
      bike_set_throttle(b, 0);
      return;
    }
    const dReal *p = dBodyGetPosition(bike_main_body(b)), *r = dBodyGetRotation(bike_main_body(b));
    const float *g = next_gate(b);
    double fx = -r[2], fz = -r[10];  // forward in the ground plane
    double tx = g[0] - p[0], tz = g[2] - p[2];
    double angle = atan2(tx * -fz + tz * fx, tx * fx + tz * fz);  // positive: the gate lies to the right
    bike_set_throttle(b, bike_speed_mph(b) < top_mph ? 1.0f : 0.0f);
    bike_set_steer(b, (float)fmax(-0.5, fmin(0.5, angle)));
  }

  // Ticks the race with slot 0 ridden by the script until done() or the tick budget ends.
  template <typename Done>
  int run(int32_t ticks, float top_mph, Done done) {
    for (int32_t t = 0; t < ticks; t++) {
      if (bike_table[0] && bike_kind[0] == 0) ride(bike_table[0], top_mph);
      race_tick();
      if (done()) return 1;
    }
    return 0;
  }
};

TEST_F(Headless, ScriptedRiderFinishesTwoLapsAndTheResultsFileShowsIt) {
  slots[0] = rider_slot_human;
  start(0, 0, 2);
  ASSERT_NE(bike_table[0], nullptr);
  ASSERT_GT(checkpoint_count, 0);
  EXPECT_EQ(race_final_lap, 2);
  ASSERT_TRUE(run(120 * ticks_per_second, quick_mph, [] { return race_results_final != 0; }));
  EXPECT_EQ(bike_laps_completed(bike_table[0]), 2);
  EXPECT_TRUE(bike_table[0]->finished);
  std::string results = test_read_file(test_xdg_data + "/Tarvex/results.txt");
  EXPECT_NE(results.find("Laps=2|Track=straight"), std::string::npos) << results;
  EXPECT_NE(results.find(" 999 | crf250(2009) |    2 | "), std::string::npos) << results;
}

TEST_F(Headless, TheSameRaceTwicePacksTheSameFrames) {
  slots[0] = rider_slot_human;
  slots[1] = rider_slot_robot;
  std::vector<std::vector<uint8_t>> first;
  for (int pass = 0; pass < 2; pass++) {
    SCOPED_TRACE(pass);
    start(0, 0, 2);
    ASSERT_NE(bike_table[1], nullptr);
    for (int32_t t = 0; t < 20 * ticks_per_second; t++) {
      ride(bike_table[0], quick_mph);
      race_tick();
      std::vector<uint8_t> frames(2 * rider_frame_size_v5);
      rider_frame_pack(bike_table[0], frames.data());
      rider_frame_pack(bike_table[1], frames.data() + rider_frame_size_v5);
      if (pass == 0) {
        first.push_back(frames);
      } else if (frames != first[t]) {
        FAIL() << "tick " << t << " differs";
      }
    }
  }
}

TEST_F(Headless, ARecordedDemoPlaysBackFrameForFrame) {
  slots[0] = rider_slot_human;
  slots[1] = rider_slot_robot;
  start(1, 0, 2);
  ASSERT_NE(demo_record_file, nullptr);
  const int32_t ticks = 20 * ticks_per_second;
  std::vector<std::vector<float>> recorded;
  auto positions = [] {
    std::vector<float> out;
    for (int32_t slot = 0; slot < 2; slot++)
      for (dBodyID body : bike_table[slot]->bodies) {
        const dReal *p = dBodyGetPosition(body);
        out.insert(out.end(), {(float)p[0], (float)p[1], (float)p[2]});
      }
    return out;
  };
  for (int32_t t = 0; t < ticks; t++) {
    ride(bike_table[0], quick_mph);
    race_tick();
    recorded.push_back(positions());
  }
  int32_t start_tick = race_start_tick;
  // Every code empty: the demo's riders take the slots in order, played back.
  int32_t empty[race_slot_count] = {};
  start(0, 0, 1000, 1, empty);
  ASSERT_NE(demo_play_file, nullptr);
  ASSERT_EQ(demo_play_riders, 2);
  EXPECT_EQ(race_start_tick, start_tick);
  ASSERT_NE(bike_table[1], nullptr);
  EXPECT_EQ(bike_kind[0], 1);
  EXPECT_EQ(bike_kind[1], 1);
  float worst = 0;
  for (int32_t t = 0; t < ticks; t++) {
    race_tick();
    std::vector<float> played = positions();
    for (size_t i = 0; i < played.size(); i++) worst = fmaxf(worst, fabsf(played[i] - recorded[t][i]));
  }
  // Positions are packed to a few thousandths of a foot.
  EXPECT_LT(worst, 0.02f);
}

TEST_F(Headless, ATimedRaceEndsWithTheLapAfterTheLimit) {
  slots[0] = rider_slot_human;
  start(0, 20 * ticks_per_second, 1);
  EXPECT_EQ(race_final_lap, race_unset_lap);
  ASSERT_TRUE(run(150 * ticks_per_second, quick_mph, [] { return race_results_final != 0; }));
  EXPECT_TRUE(bike_table[0]->finished);
  EXPECT_LT(race_final_lap, race_unset_lap);
  EXPECT_GE(bike_laps_completed(bike_table[0]), race_final_lap);
}

TEST_F(Headless, ATimeTrialKeepsItsGhostUntilAFasterLap) {
  race_current_tick = 0;
  race_start(nullptr, 0, 0, 0, 1000, 0);
  ASSERT_TRUE(time_trial_mode);
  EXPECT_EQ(race_current_tick, time_trial_start_tick);
  ASSERT_NE(bike_table[0], nullptr);
  std::string fast = test_xdg_data + "/Tarvex/straight/fastlap.qzdemo";
  std::string last = test_xdg_data + "/Tarvex/straight/lastlap.qzdemo";
  // One lap riding up to the given speed; the attempt's file as it stood before the
  // turnover's tick, which adds that tick's frame to it before it is closed.
  // The first turnover is seen as the first completed lap, every later one as the
  // player set back to the lap line's pass.
  auto attempt = [&](float top_mph) {
    std::string recorded;
    int32_t laps = bike_laps_completed(bike_table[0]);
    for (int32_t t = 0; t < 120 * ticks_per_second; t++) {
      int32_t passes = bike_table[0]->gates_passed;
      ride(bike_table[0], top_mph);
      recorded = test_read_file(last);
      race_tick();
      if (bike_table[0]->gates_passed < passes || bike_laps_completed(bike_table[0]) != laps) break;
    }
    return recorded;
  };
  // The run-up to the lap line starts the first attempt; there is no fast lap yet.
  auto fast_is = [&](const std::string &recorded) {
    std::string kept = test_read_file(fast);
    return kept.size() == recorded.size() + rider_frame_size_v5 && kept.compare(0, recorded.size(), recorded) == 0;
  };
  attempt(quick_mph);
  EXPECT_FALSE(test_file_exists(fast));
  EXPECT_EQ(time_trial_best_lap, 0);
  std::string slow = attempt(slow_mph);
  ASSERT_GT(time_trial_last_lap, 0);
  EXPECT_TRUE(fast_is(slow)) << "the first lap becomes the fast lap whatever its time";
  int32_t slow_lap = time_trial_last_lap;
  EXPECT_EQ(time_trial_best_lap, slow_lap);
  ASSERT_NE(bike_table[1], nullptr) << "the fast lap rides as the ghost";
  std::string quick = attempt(quick_mph);
  ASSERT_GT(time_trial_last_lap, 0);
  EXPECT_LT(time_trial_last_lap, slow_lap);
  EXPECT_TRUE(fast_is(quick));
  int32_t quick_lap = time_trial_last_lap;
  EXPECT_EQ(time_trial_best_lap, quick_lap);
  attempt(slow_mph);
  EXPECT_GT(time_trial_last_lap, quick_lap);
  EXPECT_TRUE(fast_is(quick)) << "a slower lap leaves the ghost alone";
  EXPECT_EQ(time_trial_best_lap, quick_lap);
}

// A human's section ends store a copy of his line in the database; robots only ride.
TEST_F(Headless, TicksAfterTheStartAllocateNothing) {
  ASSERT_TRUE(hooks_installed);
  for (int32_t slot = 0; slot < 8; slot++) slots[slot] = rider_slot_robot;
  start(0, 0, 1000);
  // The first seconds fill the physics library's step memory and the robots' buffers.
  run(30 * ticks_per_second, quick_mph, [] { return 0; });
  counting = 1;
  run(30 * ticks_per_second, quick_mph, [] { return 0; });
  counting = 0;
  EXPECT_EQ(allocations, 0);
}

}  // namespace
