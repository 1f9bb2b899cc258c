// The robots' gate start over many draws of the random generator: throttle blips
// while the riders line up, the engine held open once the gate is held, the
// personal reaction time after the drop, then the clutch let out over 0.25 s.
#include "autopilot_fixture.h"

namespace {

const float dt = tick_seconds;

// One tick of the start routine's controls.
struct start_sample {
  float t, throttle, clutch, brake;
  int32_t gear;
  int auto_shift;
  int owned;
};

struct AutopilotStart : AutopilotBike {
  std::vector<start_sample> run(const char *personality, uint32_t seed) {
    bike_personality_set(b, personality);
    b->robot_start_tick = 0;
    mt_seed(seed);
    std::vector<start_sample> out;
    for (race_current_tick = 0; race_current_tick < race_start_tick + 128 * 6; race_current_tick++) {
      int owned = autopilot_start_routine(b);
      out.push_back({race_current_tick * dt, b->throttle, b->clutch, b->front_brake, b->gear,
                     (b->option_flags & bike_option_auto_shift) != 0, owned});
    }
    return out;
  }
};

TEST_F(AutopilotStart, BlipsBeforeTheHold) {
  const float hold = race_hold_ticks * dt;
  for (uint32_t seed = 1; seed <= 30; seed++) {
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    std::vector<start_sample> s = run("korvan", seed);
    // Runs of open and shut throttle before the hold.
    std::vector<std::pair<int, float>> runs;  // (open, start time)
    for (const start_sample &x : s) {
      if (x.t >= hold) break;
      EXPECT_EQ(x.brake, 1);
      EXPECT_EQ(x.clutch, 0);
      EXPECT_EQ(x.gear, 1);
      EXPECT_FALSE(x.auto_shift);
      int open = x.throttle > 0;
      if (runs.empty() || runs.back().first != open) runs.push_back({open, x.t});
    }
    ASSERT_GE(runs.size(), 2u);
    EXPECT_EQ(runs[0].first, 0);
    EXPECT_LE(runs[1].second, 2 + dt);
    for (size_t i = 1; i + 1 < runs.size(); i++) {
      float length = runs[i + 1].second - runs[i].second;
      if (runs[i].first) {
        EXPECT_GE(length, 0.25f - dt);
        EXPECT_LE(length, 0.75f + 2 * dt);
      } else {
        EXPECT_GE(length, 2 - dt);
        EXPECT_LE(length, 2.5f + 2 * dt);
      }
    }
  }
}

TEST_F(AutopilotStart, ReactionThenClutchOverAQuarterSecond) {
  struct row {
    const char *personality;
    float reaction_min, reaction_max;
  } rows[] = {{"dobb", 0.2f, 0.4f}, {"selm", 0.0f, 0.1f}};
  const float hold = race_hold_ticks * dt, drop = race_start_tick * dt;
  for (const row &r : rows)
    for (uint32_t seed = 1; seed <= 30; seed++) {
      SCOPED_TRACE(testing::Message() << r.personality << " seed " << seed);
      std::vector<start_sample> s = run(r.personality, seed);
      float revving = -1, released = -1, engaged = -1, auto_on = -1, handed_over = -1;
      for (const start_sample &x : s) {
        if (x.t < hold) continue;
        if (revving < 0 && x.throttle > 0) revving = x.t;
        if (released < 0 && x.brake == 0) released = x.t;
        if (released < 0) {
          // Held at the gate: the throttle open only once revving began, the clutch out.
          EXPECT_EQ(x.clutch, 0);
          EXPECT_EQ(x.throttle, revving >= 0 ? 1 : 0);
        }
        if (engaged < 0 && x.clutch == 1) engaged = x.t;
        if (auto_on < 0 && released >= 0 && x.auto_shift) auto_on = x.t;
        if (handed_over < 0 && !x.owned) handed_over = x.t;
      }
      EXPECT_GE(revving, hold + 0.125f - dt);
      EXPECT_LE(revving, hold + 0.5f + dt);
      EXPECT_GE(released - drop, r.reaction_min - dt);
      EXPECT_LE(released - drop, r.reaction_max + dt);
      EXPECT_NEAR(engaged - released, 0.25f, 1.5f * dt);
      EXPECT_NEAR(auto_on - released, 0.1875f, 1.5f * dt);
      EXPECT_NEAR(handed_over - released, 2, 1.5f * dt);
    }
}

// A crashed rider at the gate gets no throttle and no Sit/Dab.
TEST_F(AutopilotStart, CrashedRiderGetsNoThrottle) {
  b->crash_timer = 100;
  race_current_tick = race_start_tick + 64;
  b->robot_start_tick = race_start_tick * dt + 0.2f;
  ASSERT_TRUE(autopilot_start_routine(b));
  EXPECT_EQ(b->throttle, 0);
  EXPECT_EQ(b->sit_dab, 0);
  race_current_tick = race_start_tick + 128;
  ASSERT_TRUE(autopilot_start_routine(b));
  EXPECT_EQ(b->throttle, 0);
  EXPECT_EQ(b->sit_dab, 0);
  EXPECT_EQ(b->clutch, 1);
}

}  // namespace
