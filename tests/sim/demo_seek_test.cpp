// Seeking in a played demo: the tick and frames a jump lands on in both frame versions,
// rewinding past the start, the gate passes forgotten when going back, the races that
// may not move, a jump past the end, and "--accurate-skip" running the race forward.
#include <gtest/gtest.h>

#include "demo_fixture.h"
#include "sim/race.h"
#include "sim/race_results.h"
#include "sim/roost.h"

namespace {

struct DemoSeek : DemoRig {
  bike *first = nullptr, *second = nullptr;
  void SetUp() override {
    DemoRig::SetUp();
    first = seat(1, 1);
    second = seat(2, 1);
    demo_accurate_skip = 0;
  }
  // Race start: tick 0 and the first frames.
  void start(const std::string &text) {
    play(text);
    race_current_tick = 0;
    demo_play_tick_frames();
  }
  uint32_t set_offset(int sets, int frame_size) const {
    return (uint32_t)(demo_play_header_len + sets * demo_play_riders * frame_size);
  }
  void passes(bike *rider, std::initializer_list<int32_t> ticks) {
    int32_t k = 0;
    for (int32_t tick : ticks) bike_gate_time_set(rider, k++, tick);
    bike_gates_passed_set(rider, k);
  }
};

// Frames t - 2 and t - 1 are read at the new tick t, the second giving velocities.
TEST_F(DemoSeek, JumpsLandOnTheFramesBeforeTheNewTick) {
  start(demo_text(2, 700));
  struct Case {
    int32_t from;
    float seconds;
    int32_t to;
  } cases[] = {{0, 1.0f, 128}, {128, 2.5f, 448}, {448, -1.0f, 320}, {320, 0.0f, 320}, {100, -5.0f, 2}, {1, -0.01f, 2}};
  for (const Case &c : cases) {
    race_current_tick = c.from;
    demo_seek(c.seconds);
    EXPECT_EQ(race_current_tick, c.to) << c.from << " " << c.seconds;
    EXPECT_NEAR(x_of(first), demo_x(0, c.to - 1), 0.01f) << c.from << " " << c.seconds;
    EXPECT_NEAR(x_of(second), demo_x(1, c.to - 1), 0.01f) << c.from << " " << c.seconds;
    EXPECT_EQ(demo_play_file->position, set_offset(c.to, 39));
    EXPECT_EQ(engine_voices[1].gain, 1.0f);
  }
}

TEST_F(DemoSeek, BothFrameVersionsLandOnTheSameTick) {
  int32_t landed[2];
  for (int version : {4, 5}) {
    int size = version == 4 ? 26 : 39;
    std::string text = header(version, 2);
    for (int i = 0; i < 700 * 2 * size; i++) text += (char)(i * 13);
    start(text);
    race_current_tick = 200;
    demo_seek(1.5f);
    landed[version - 4] = race_current_tick;
    EXPECT_EQ(demo_play_file->position, set_offset(race_current_tick, size)) << version;
  }
  EXPECT_EQ(landed[0], 392);
  EXPECT_EQ(landed[1], 392);
}

// Going back forgets the passes made after the new tick (and any whose tick is
// unknown); the results are no longer final. Going forward forgets nothing.
TEST_F(DemoSeek, RewindForgetsLaterGatePasses) {
  start(demo_text(2, 700));
  passes(first, {50, 150, 250});
  passes(second, {40, -1});
  race_current_tick = 300;
  race_results_final = 1;
  demo_seek(-1.0f);
  ASSERT_EQ(race_current_tick, 172);
  EXPECT_EQ(bike_gates_passed(first), 2);
  EXPECT_EQ(bike_gate_time(first, 1), 150);
  EXPECT_EQ(bike_gates_passed(second), 1);
  EXPECT_EQ(race_results_final, 0);

  race_results_final = 1;
  demo_seek(2.0f);
  EXPECT_EQ(bike_gates_passed(first), 2);
  EXPECT_EQ(race_results_final, 1);
}

TEST_F(DemoSeek, OnlyAPurePlaybackMoves) {
  start(demo_text(2, 700));
  race_current_tick = 300;
  // A simulated rider.
  bike *robot = seat(5, 2);
  demo_seek(1.0f);
  EXPECT_EQ(race_current_tick, 300);
  bike_free(robot);
  bike_table[5] = nullptr;
  // A recording.
  std::string name = test_home + "/rec.qzdemo";
  demo_record_file = vfile_open(name.c_str(), "wb");
  ASSERT_NE(demo_record_file, nullptr);
  demo_seek(1.0f);
  EXPECT_EQ(race_current_tick, 300);
  vfile_close(demo_record_file);
  demo_record_file = nullptr;
  // No demo.
  vfile_close(demo_play_file);
  demo_play_file = nullptr;
  demo_seek(1.0f);
  EXPECT_EQ(race_current_tick, 300);
}

// Past the end the riders fall silent; a jump no file offset can reach does nothing.
TEST_F(DemoSeek, PastTheEnd) {
  start(demo_text(2, 100));
  race_current_tick = 50;
  demo_seek(10.0f);
  EXPECT_EQ(race_current_tick, 50 + 1280);
  EXPECT_EQ(engine_voices[1].gain, 0.0f);
  EXPECT_EQ(engine_voices[2].gain, 0.0f);
  demo_seek(1e9f);
  EXPECT_EQ(race_current_tick, 50 + 1280);
  demo_seek(1e30f);
  EXPECT_EQ(race_current_tick, 50 + 1280);
}

TEST_F(DemoSeek, AccurateSkipRunsEveryTick) {
  start(demo_text(2, 200));
  demo_accurate_skip = 1;
  roost_frequency = 250;
  demo_seek(0.5f);
  EXPECT_EQ(race_current_tick, 64);
  EXPECT_NEAR(x_of(first), demo_x(0, 64), 0.01f);
  EXPECT_EQ(demo_play_file->position, set_offset(65, 39));
  EXPECT_EQ(roost_frequency, 250);
  // Going back still jumps.
  demo_seek(-0.25f);
  EXPECT_EQ(race_current_tick, 32);
}

}  // namespace
