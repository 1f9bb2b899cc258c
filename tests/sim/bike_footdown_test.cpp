// The foot-down assist: when the foot comes down, the pivot toward the racing line
// on a timed track, a frame with no heading, and the upright holding force.
#include <gtest/gtest.h>

#include <cmath>

#include "bike_rig_fixture.h"
#include "data/track.h"
#include "sim/lines.h"

namespace {

const float pi = 3.14159265358979f;

// The racing line lies 10 ft straight behind the frame: a robot's one target point.
void line_behind(bike *b) {
  dVector3 p;
  dBodyGetRelPointPos(b->bodies[bike_body_frame], 0, 0, 10, p);
  line_point point = {{(float)p[0], (float)p[1], (float)p[2]}, 0, 0};
  b->personality = 1;
  b->robot_line.count = 0;
  vemo_array_append(&b->robot_line, &point);
  b->robot_point = 0;
}

struct BikeFootDown : BikeRig {
  void SetUp() override {
    BikeRig::SetUp();
    checkpoint_count = 0;
  }
  void TearDown() override {
    checkpoint_count = 0;
    BikeRig::TearDown();
  }
  // A bike moving forward at speed, leaning (left positive), with the rider on "Sit/Dab".
  void ride(float speed, float lean, int wheels) {
    place(lean, 0);
    ASSERT_NEAR(bike_lean_angle(b->bodies[bike_body_frame]), lean, 1e-4);
    set_velocity(0, 0, -speed);
    if (wheels) wheels_down();
    b->sit_dab = 1;
    b->foot_down = 0;
    clear_forces();
  }
  double frame_force(void) const {
    const dReal *f = dBodyGetForce(b->bodies[bike_body_frame]);
    return std::sqrt(f[0] * f[0] + f[1] * f[1] + f[2] * f[2]);
  }
};

TEST_F(BikeFootDown, WhenTheFootComesDown) {
  struct row {
    const char *name;
    float sit_dab, speed, lean_degrees;
    int wheels;
    int lowered;
  } rows[] = {
      {"no Sit/Dab at rest", 0, 0, 0, 1, 0},
      {"no Sit/Dab at 20 ft/s", 0, 20, 40, 1, 0},
      {"at rest", 1, 0, 0, 1, 1},
      {"20 ft/s, 40 degrees", 1, 20, 40, 1, 1},
      {"20 ft/s, 20 degrees", 1, 20, 20, 1, 0},
      {"20 ft/s, 40 degrees, front in the air", 1, 20, 40, 0, 0},
      {"above the dab speed", 1, 31, 40, 1, 0},
  };
  for (const row &r : rows) {
    SCOPED_TRACE(r.name);
    ride(r.speed, r.lean_degrees * pi / 180, r.wheels);
    b->sit_dab = r.sit_dab;
    bike_dab_assist(b);
    EXPECT_FLOAT_EQ(b->foot_down, r.lowered ? 8 * tick_seconds : 0);
    if (!r.lowered) EXPECT_EQ(frame_force(), 0);
  }
}

TEST_F(BikeFootDown, NoFootDownFarAboveTheGround) {
  ride(0, 0, 0);
  bike_dab_assist(b);  // rider 4.5 ft up: the ground is in reach
  EXPECT_GT(b->foot_down, 0);
  place(0, 10);
  b->sit_dab = 1;
  b->foot_down = 0;
  bike_dab_assist(b);
  EXPECT_EQ(b->foot_down, 0);
}

TEST_F(BikeFootDown, StoppedLeaningBikePivotsTowardTheLineBehind) {
  struct row {
    const char *name;
    int32_t checkpoints;
    int32_t gates_passed;
    uint8_t flags;
    int pivots;
  } rows[] = {
      {"timed track after the first gate", 1, 1, bike_option_dab_when_stopped, 1},
      {"track without timing", 0, 1, bike_option_dab_when_stopped, 0},
      {"before the first gate", 1, 0, bike_option_dab_when_stopped, 0},
      {"without dab when stopped", 1, 1, 0, 0},
  };
  for (const row &r : rows) {
    SCOPED_TRACE(r.name);
    ride(0, pi / 6, 1);
    checkpoint_count = r.checkpoints;
    b->gates_passed = r.gates_passed;
    b->option_flags = r.flags;
    line_behind(b);
    bike_dab_assist(b);
    double lift = r.pivots ? 32 * b->total_mass : 0;
    EXPECT_NEAR(dBodyGetForce(b->bodies[bike_body_front_wheel])[1], lift, 1e-3);
    EXPECT_NEAR(dBodyGetForce(b->bodies[bike_body_rear_wheel])[1], lift, 1e-3);
    // Pivoting is all the assist does that tick; otherwise it holds the bike up.
    EXPECT_EQ(frame_force() == 0, r.pivots != 0);
    dJointGroupEmpty(contact_group);
  }
}

// Standing on its tail the frame has no heading on the ground: the line cannot be
// turned toward, and nothing the assist computes may be left unset.
TEST_F(BikeFootDown, FrameWithoutHeadingIsNotTurned) {
  ride(0, 0, 1);
  checkpoint_count = 1;
  b->gates_passed = 1;
  b->option_flags = bike_option_dab_when_stopped;
  line_behind(b);
  // Backward axis almost straight down; up axis turned so the lean reads 30 degrees.
  dReal back[3] = {0.01, -1, 0}, up[3] = {std::sqrt(0.75), 0, 0.5}, side[3];
  dReal bl = std::sqrt(back[0] * back[0] + back[1] * back[1]);
  back[0] /= bl, back[1] /= bl;
  dReal along = up[0] * back[0] + up[1] * back[1] + up[2] * back[2];
  for (int c = 0; c < 3; c++) up[c] -= along * back[c];
  dReal ul = std::sqrt(up[0] * up[0] + up[1] * up[1] + up[2] * up[2]);
  for (dReal &c : up) c /= ul;
  side[0] = up[1] * back[2] - up[2] * back[1];
  side[1] = up[2] * back[0] - up[0] * back[2];
  side[2] = up[0] * back[1] - up[1] * back[0];
  dMatrix3 r = {side[0], up[0], back[0], 0, side[1], up[1], back[1], 0, side[2], up[2], back[2], 0};
  dBodySetRotation(b->bodies[bike_body_frame], r);
  float lean = std::fabs(bike_lean_angle(b->bodies[bike_body_frame]));
  ASSERT_GT(lean, pi / 8);
  ASSERT_LT(lean, 0.35f * pi);
  bike_dab_assist(b);
  EXPECT_GT(b->foot_down, 0);
  EXPECT_EQ(dBodyGetForce(b->bodies[bike_body_front_wheel])[1], 0);
  EXPECT_EQ(dBodyGetForce(b->bodies[bike_body_rear_wheel])[1], 0);
  EXPECT_TRUE(all_finite());
  world_step();
  EXPECT_TRUE(all_finite());
}

TEST_F(BikeFootDown, HoldingForceFadesNearUpright) {
  double force[3];
  const float leans[3] = {0, pi / 64, 0.3f};
  for (int i = 0; i < 3; i++) {
    ride(0, leans[i], 1);
    bike_dab_assist(b);
    force[i] = frame_force();
    EXPECT_TRUE(all_finite());
  }
  EXPECT_EQ(force[0], 0);
  EXPECT_GT(force[1], 0);
  EXPECT_LT(force[1], force[2]);
  // At 14 ft/s a lean of 0.3 is one the rider holds: no push unless he steers into it.
  ride(14, 0.3f, 1);
  bike_dab_assist(b);
  EXPECT_EQ(frame_force(), 0);
  ride(14, 0.3f, 1);
  b->steer = 1;
  bike_dab_assist(b);
  EXPECT_GT(frame_force(), 0);
}

TEST_F(BikeFootDown, FeetGoToTheGroundOnTheLeanSideWhenDabbing) {
  struct row {
    float foot_down, lean;
    float left_weight, right_weight;
  } rows[] = {
      {1, 0.3f, 1, 0},    // leaning left: the left foot on the ground
      {0.5f, 0.3f, 0.5f, 0},
      {1, -0.3f, 0, 1},
      {0, 0.3f, 0, 0},    // no dab: both on the pegs
  };
  for (const row &r : rows) {
    SCOPED_TRACE(r.lean);
    ride(0, r.lean, 1);
    b->foot_down = r.foot_down;
    float left[3], right[3], lw = -1, rw = -1;
    rider_pose_targets(b, left, &lw, right, &rw);
    EXPECT_FLOAT_EQ(lw, r.left_weight);
    EXPECT_FLOAT_EQ(rw, r.right_weight);
    const float *foot = r.left_weight == 1 ? left : r.right_weight == 1 ? right : nullptr;
    if (foot) EXPECT_NEAR(foot[1], 0.125f, 1e-4);  // on the ground, not in it
    for (int c = 0; c < 3; c++) EXPECT_TRUE(std::isfinite(left[c]) && std::isfinite(right[c]));
  }
  // A thrown rider's feet are his loose limb points.
  ride(0, 0, 1);
  b->crash_timer = 200;
  b->limb_points[0].position[0] = 7;
  b->limb_points[1].position[2] = -3;
  float left[3], right[3], lw = 0, rw = 0;
  rider_pose_targets(b, left, &lw, right, &rw);
  EXPECT_FLOAT_EQ(left[0], 7);
  EXPECT_FLOAT_EQ(right[2], -3);
  EXPECT_EQ(lw, 1);
  EXPECT_EQ(rw, 1);
}

}  // namespace
