// A robot rides a hand-made line on flat ground: 150 ft straight ahead, a left
// turn of 80 ft radius through 90 degrees, then straight on. It must stay on the
// line through the turn, come out heading the new way and stop with brakes on
// once its buffer is used up.
#include "autopilot_fixture.h"

#include <algorithm>
#include <cstdio>

namespace {

const float pi = 3.14159265f;

struct AutopilotRide : AutopilotBike {
  std::vector<line_point> line;

  // Points 0.25 s apart at the recorded speeds, from the frame's start position.
  void make_line(void) {
    const dReal *p = frame_position();
    float x0 = (float)p[0], y = (float)p[1], z0 = (float)p[2], radius = 80;
    for (float s = 0; s < 150; s += 7.5f) line.push_back({{x0, y, z0 - s}, 30, 0});
    float cx = x0 - radius, cz = z0 - 150;
    for (float a = 0; a < pi / 2; a += 6.25f / radius)
      line.push_back({{cx + radius * std::cos(a), y, cz - radius * std::sin(a)}, 25, 0.3f});
    for (float s = 0; s < 150; s += 7.5f) line.push_back({{cx - s, y, cz - radius}, 30, 0});
  }
  // Horizontal distance from the frame to the line's polyline.
  double off_line(void) const {
    const dReal *p = frame_position();
    double best = 1e9;
    for (size_t i = 0; i + 1 < line.size(); i++) {
      const float *a = line[i].position, *c = line[i + 1].position;
      double dx = c[0] - a[0], dz = c[2] - a[2], l2 = dx * dx + dz * dz;
      double u = l2 > 0 ? ((p[0] - a[0]) * dx + (p[2] - a[2]) * dz) / l2 : 0;
      u = std::clamp(u, 0.0, 1.0);
      best = std::min(best, std::hypot(p[0] - (a[0] + u * dx), p[2] - (a[2] + u * dz)));
    }
    return best;
  }
  double heading(void) const {
    const dReal *r = dBodyGetRotation(b->bodies[bike_body_frame]);
    return std::atan2(-r[2], r[10]);  // 0 along -z, positive toward +x
  }
};

TEST_F(AutopilotRide, FollowsAStraightThenATurn) {
  make_line();
  set_line(line, 0);
  b->gates_passed = 1;
  launch(25);
  double worst = 0, worst_turn = 0;
  int ticks = 0;
  const float *turn_end = line[24 + 20].position;
  bool through_turn = false;
  for (; ticks < 128 * 20 && b->robot_line.count > 0; ticks++) {
    tick();
    ASSERT_TRUE(std::isfinite(frame_position()[0]));
    ASSERT_EQ(b->crash_timer, 0) << "crashed after " << ticks << " ticks";
    double off = off_line();
    worst = std::max(worst, off);
    const dReal *p = frame_position();
    if (!through_turn && p[0] < turn_end[0]) through_turn = true;
    if (!through_turn) worst_turn = std::max(worst_turn, off);
  }
  std::printf("ride: %d ticks, worst off line %.2f ft (%.2f ft through the turn), heading %.1f deg, state %d\n",
              ticks, worst, worst_turn, heading() * 180 / pi, b->robot_state);
  EXPECT_TRUE(through_turn);
  EXPECT_LT(worst, 6);
  EXPECT_EQ(b->robot_state, 0);
  EXPECT_NEAR(heading(), -pi / 2, 0.45);
  // The buffer is used up: the robot stops on its brakes.
  for (int i = 0; i < 128 * 4; i++) tick();
  EXPECT_EQ(b->front_brake, 1);
  EXPECT_LT(dCalcVectorLength3(dBodyGetLinearVel(b->bodies[bike_body_frame])), 2);
}

}  // namespace
