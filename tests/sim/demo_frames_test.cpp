// One tick of demo playback: played-back bikes take the riders' frames in slot order,
// riders without a bike are skipped with the demo's own frame size, at most 40 are
// placed, and a demo that runs out silences its riders.
#include <gtest/gtest.h>

#include "demo_fixture.h"

namespace {

using DemoFrames = DemoRig;

TEST_F(DemoFrames, PlayedBikesTakeFramesInSlotOrderAndSurplusIsSkipped) {
  bike *human = seat(0, 0), *first = seat(1, 1), *robot = seat(2, 2), *second = seat(3, 1);
  play(demo_text(3, 2));
  for (engine_voice &v : engine_voices) v.gain = 0.5f;
  float human_x = x_of(human), robot_x = x_of(robot);
  for (int tick = 0; tick < 2; tick++) {
    demo_play_tick_frames();
    EXPECT_NEAR(x_of(first), demo_x(0, tick), 0.01f) << tick;
    EXPECT_NEAR(x_of(second), demo_x(1, tick), 0.01f) << tick;
    EXPECT_EQ(engine_voices[1].gain, 1.0f);
    EXPECT_EQ(engine_voices[3].gain, 1.0f);
    // The third rider's frame was read past, so the next tick starts at its own frames.
    EXPECT_EQ(demo_play_file->position, (uint32_t)(demo_play_header_len + (tick + 1) * 3 * 39));
  }
  EXPECT_EQ(x_of(human), human_x);
  EXPECT_EQ(x_of(robot), robot_x);
  EXPECT_EQ(engine_voices[0].gain, 0.5f);
  EXPECT_EQ(engine_voices[2].gain, 0.5f);
}

TEST_F(DemoFrames, VersionFourFramesAreSkippedWithTheirOwnSize) {
  seat(4, 1);
  std::string text = header(4, 3);
  for (int i = 0; i < 2 * 3 * 26; i++) text += (char)(i * 37);
  play(text);
  demo_play_tick_frames();
  demo_play_tick_frames();
  EXPECT_EQ(demo_play_file->position, (uint32_t)(demo_play_header_len + 2 * 3 * 26));
  EXPECT_EQ(engine_voices[4].gain, 1.0f);
}

// A frame cut off mid-way is not applied: that rider and every later one fall silent
// and stay where they were.
TEST_F(DemoFrames, ShortDemoSilencesItsRiders) {
  bike *first = seat(1, 1), *second = seat(2, 1);
  std::string text = demo_text(2, 1);
  play(text + frame_at(60).substr(0, 20));
  demo_play_tick_frames();
  float first_x = x_of(first), second_x = x_of(second);
  engine_voices[1].gain = engine_voices[2].gain = 1;
  for (int tick = 0; tick < 3; tick++) {
    demo_play_tick_frames();
    EXPECT_EQ(engine_voices[1].gain, 0.0f);
    EXPECT_EQ(engine_voices[2].gain, 0.0f);
    EXPECT_EQ(x_of(first), first_x);
    EXPECT_EQ(x_of(second), second_x);
  }
  EXPECT_EQ(demo_play_file->position, (uint32_t)text.size() + 20);
}

TEST_F(DemoFrames, FortyBikesAtMost) {
  bike *riders[bike_slot_count];
  for (int s = 0; s < bike_slot_count; s++) riders[s] = seat(s, 1);
  play(demo_text(45, 1));
  demo_play_tick_frames();
  for (int s = 0; s < bike_slot_count; s++) {
    EXPECT_NEAR(x_of(riders[s]), demo_x(s, 0), 0.01f) << s;
    EXPECT_EQ(engine_voices[s].gain, 1.0f) << s;
  }
  EXPECT_EQ(demo_play_file->position, (uint32_t)(demo_play_header_len + 45 * 39));
}

TEST_F(DemoFrames, NothingWithoutADemo) {
  bike *rider = seat(1, 1);
  float x = x_of(rider);
  engine_voices[1].gain = 0.5f;
  demo_play_tick_frames();
  EXPECT_EQ(x_of(rider), x);
  EXPECT_EQ(engine_voices[1].gain, 0.5f);
}

}  // namespace
