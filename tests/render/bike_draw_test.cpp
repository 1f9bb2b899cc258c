// The arithmetic of bike drawing, without a window: the two-bone reach, the drawn lean
// of the rider body, the nine bone frames (checked through the model skinning they
// feed), the head's look, and which parts each drawing mode shows. Degenerate poses
// give numbers, never NaN.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "data/model.h"
#include "data/terrain.h"
#include "render/bike_draw.h"
#include "sim/bike_assembly.h"
#include "sim/bike_physics.h"
#include "sim/physics_world.h"
#include "sim/race_globals.h"
#include "test_support.h"

namespace {

float distance(const float a[3], const float b[3]) {
  return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
}

bool finite(const float *v, int n) {
  for (int k = 0; k < n; k++)
    if (!std::isfinite(v[k])) return false;
  return true;
}

// Rows orthonormal and right-handed (row 2 = row 0 x row 1).
void expect_frame(const float f[9], const char *what) {
  ASSERT_TRUE(finite(f, 9)) << what;
  for (int i = 0; i < 3; i++)
    for (int j = 0; j < 3; j++) {
      float dot = f[3 * i] * f[3 * j] + f[3 * i + 1] * f[3 * j + 1] + f[3 * i + 2] * f[3 * j + 2];
      EXPECT_NEAR(dot, i == j ? 1 : 0, 1e-4f) << what << " rows " << i << " " << j;
    }
  float cross[3] = {f[1] * f[5] - f[2] * f[4], f[2] * f[3] - f[0] * f[5], f[0] * f[4] - f[1] * f[3]};
  for (int k = 0; k < 3; k++) EXPECT_NEAR(cross[k], f[6 + k], 1e-4f) << what;
}

// The same for a rotation given by its columns.
void expect_rotation(const float r[9], const char *what) {
  float rows[9];
  for (int i = 0; i < 3; i++)
    for (int j = 0; j < 3; j++) rows[3 * i + j] = r[3 * j + i];
  expect_frame(rows, what);
}

void world_point(dBodyID body, const float local[3], float out[3]) {
  dVector3 w;
  dBodyGetRelPointPos(body, local[0], local[1], local[2], w);
  for (int k = 0; k < 3; k++) out[k] = (float)w[k];
}

TEST(IkTwoBone, ReachesFoldsAndStaysANumber) {
  const float root[3] = {0, 0, 0};
  struct {
    const char *what;
    float target[3], hint[3], a, b;
    float reach;  // distance from the root the limb stretches to
  } cases[] = {
      {"within reach", {0, -1.5f, 0}, {0, -1, 2}, 0.9f, 1.15f, 1.5f},
      {"beyond reach: bent at 0.95 of the two bones", {0, -10, 0}, {0, -1, 2}, 0.9f, 1.15f, 0.95f * 2.05f},
      {"closer than the bones fold: folded", {0, -0.1f, 0}, {0, -1, 2}, 0.9f, 1.15f, 0.25f},
      {"hint on the line of the limb", {0, -1.5f, 0}, {0, -3, 0}, 0.9f, 1.15f, 1.5f},
      {"hint on the root", {0, -1.5f, 0}, {0, 0, 0}, 0.9f, 1.15f, 1.5f},
      {"target on the root", {0, 0, 0}, {0, -1, 2}, 0.9f, 1.15f, 0.25f},
      {"equal bones, target on the root", {0, 0, 0}, {0, 0, 0}, 1, 1, 0},
      {"bones of no length", {1, 2, 3}, {0, 0, 0}, 0, 0, 0},
  };
  for (const auto &c : cases) {
    float joint[3];
    ik_two_bone(joint, root, c.a, c.target, c.b, c.hint);
    ASSERT_TRUE(finite(joint, 3)) << c.what;
    EXPECT_NEAR(distance(joint, root), c.a, 1e-4f) << c.what;
    // The second bone ends at the reach along the root-to-target line (or the hint's
    // side when there is no such line).
    float span = distance(c.target, root);
    if (span > 1e-3f) {
      float end[3];
      for (int k = 0; k < 3; k++) end[k] = root[k] + c.target[k] / span * c.reach;
      EXPECT_NEAR(distance(joint, end), c.b, 1e-3f) << c.what;
    }
  }
  // The elbow bends toward the hint.
  float joint[3], target[3] = {0, -1.5f, 0}, hint[3] = {0, -1, 2};
  ik_two_bone(joint, root, 0.9f, target, 1.15f, hint);
  EXPECT_GT(joint[2], 0.1f);
  EXPECT_NEAR(joint[0], 0, 1e-6f);
}

// A crf250 at rest on flat ground in its own physics world, without models.
struct Rider : testing::Test {
  float ground[9] = {};
  bike *b = nullptr;
  void SetUp() override {
    dInitODE2(0);
    ode_world = dWorldCreate();
    dWorldSetGravity(ode_world, 0, -32, 0);
    contact_group = dJointGroupCreate(0);
    track_terrain->heights = ground;
    track_terrain->grid_size = 3;
    track_terrain->cell_size = 100;
    track_terrain->extent = 200;
    b = bike_create("crf250(2009)", 0, "1", nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(b, nullptr);
    bike_translate(b, 100, 0, 100);
  }
  void TearDown() override {
    bike_free(b);
    dJointGroupDestroy(contact_group);
    dWorldDestroy(ode_world);
    contact_group = nullptr;
    ode_world = nullptr;
    dCloseODE();
    track_terrain->heights = nullptr;
  }
  void rider_point(const body_pose &pose, const float local[3], float out[3]) {
    for (int row = 0; row < 3; row++)
      out[row] = pose.rotation[3 * row] * local[0] + pose.rotation[3 * row + 1] * local[1] +
                 pose.rotation[3 * row + 2] * local[2] + pose.position[row];
  }
  void expect_bones_sound(const char *what) {
    body_pose pose;
    rider_tilt_pose(b, &pose);
    rider_bones bones;
    rider_bones_pose(b, &pose, &bones);
    for (int i = 0; i < rider_bone_count; i++) {
      std::string name = std::string(what) + " bone " + std::to_string(i);
      EXPECT_TRUE(finite(bones.positions[i], 3)) << name;
      expect_frame(bones.frames[i], name.c_str());
    }
    float head[3], turn[9];
    rider_head_pose(b, &pose, head, turn);
    EXPECT_TRUE(finite(head, 3)) << what;
    expect_rotation(turn, what);
  }
};

TEST_F(Rider, LeansBackAboutTheHipsWhileTheShouldersCloseOnTheBar) {
  const dReal *before = dBodyGetPosition(b->bodies[bike_body_rider]);
  float untouched[3] = {(float)before[0], (float)before[1], (float)before[2]};
  body_pose pose;
  // At rest the left shoulder's centre line is 1.175 ft from the grip's: a slight lean.
  ASSERT_EQ(rider_tilt_pose(b, &pose), 1);
  expect_rotation(pose.rotation, "tilted rider");
  for (int side = 0; side < 2; side++) {
    float drawn[3], body[3];
    rider_point(pose, b->info.hip_points[side], drawn);
    world_point(b->bodies[bike_body_rider], b->info.hip_points[side], body);
    EXPECT_LT(distance(drawn, body), 1e-4f) << "hip " << side;
  }
  // Leaning back: the drawn up axis turns toward the rider's back (+z), x stays.
  float w = 1.25f - std::hypot(b->info.shoulder_points[0][1] + 4.5f - (b->info.grip_points[0][1] + 2.9f),
                               b->info.shoulder_points[0][2] + 4.12f - (b->info.grip_points[0][2] + 2.16f));
  EXPECT_NEAR(pose.rotation[7], 0.375f * w / std::sqrt(1 + 0.140625f * w * w), 1e-5f);
  EXPECT_FLOAT_EQ(pose.rotation[0], 1);
  // The body itself is not moved.
  const dReal *after = dBodyGetPosition(b->bodies[bike_body_rider]);
  for (int k = 0; k < 3; k++) EXPECT_EQ((float)after[k], untouched[k]);

  // Shoulders well away from the bar: drawn as the body stands.
  dBodySetPosition(b->bodies[bike_body_rider], 100, 6, 106);
  EXPECT_EQ(rider_tilt_pose(b, &pose), 0);
  const dReal *r = dBodyGetRotation(b->bodies[bike_body_rider]);
  EXPECT_EQ(pose.position[1], 6.0f);
  EXPECT_EQ(pose.rotation[4], (float)r[5]);
}

// The bones carry the rest pose's joints onto the posed ones: a vertex at a rest-pose
// joint (or limb end), weighted to one bone, lands where the pose put that point.
TEST_F(Rider, BonesCarryTheRestPoseOntoThePosedLimbs) {
  const float(*rest)[3] = b->info.rest_pose;
  const float *len = b->info.limb_lengths;
  struct {
    int bone;
    float rest[3];
  } points[] = {
      {rider_bone_left_forearm, {rest[0][0] - len[1], rest[0][1], rest[0][2]}},   // left hand
      {rider_bone_right_forearm, {rest[1][0] + len[1], rest[1][1], rest[1][2]}},  // right hand
      {rider_bone_left_upper_arm, {rest[0][0], rest[0][1], rest[0][2]}},          // left elbow
      {rider_bone_right_upper_arm, {rest[1][0], rest[1][1], rest[1][2]}},         // right elbow
      {rider_bone_left_shin, {rest[4][0], rest[4][1] - len[3], rest[4][2]}},      // left foot
      {rider_bone_right_shin, {rest[5][0], rest[5][1] - len[3], rest[5][2]}},     // right foot
      {rider_bone_left_thigh, {rest[4][0], rest[4][1], rest[4][2]}},              // left knee
      {rider_bone_right_thigh, {rest[5][0], rest[5][1], rest[5][2]}},             // right knee
      {rider_bone_torso, {0, 0.875f, 0.01f}},                                     // shoulder centre
  };
  std::string text = "KM2\n9 rider\n32 1 1 1 1 9 1\n";
  for (const auto &p : points) {
    char line[256];
    snprintf(line, sizeof line, "%.9g %.9g %.9g 0 0 1 0 0", p.rest[0], p.rest[1], p.rest[2]);
    text += line;
    for (int w = 0; w < rider_bone_count; w++) text += w == p.bone ? " 1" : " 0";
    text += "\n";
  }
  text += "0 1 2\n";
  test_write_file(test_qz_home + "/posed.km", text);
  model *m = model_get("@posed.km");
  ASSERT_NE(m, nullptr);

  for (float throttle : {0.0f, 1.0f}) {
    b->throttle = throttle;
    body_pose pose;
    rider_tilt_pose(b, &pose);
    rider_bones bones;
    rider_bones_pose(b, &pose, &bones);
    model_skin(m, &rest[0][0], &bones.positions[0][0], &bones.frames[0][0], rider_bone_count);
    float expected[9][3], feet[2][3];
    world_point(b->bodies[bike_body_fork_upper], b->info.grip_points[0], expected[0]);
    world_point(b->bodies[bike_body_fork_upper], b->info.grip_points[1], expected[1]);
    for (int k = 0; k < 3; k++) {
      expected[2][k] = bones.positions[0][k];
      expected[3][k] = bones.positions[1][k];
      expected[6][k] = bones.positions[4][k];
      expected[7][k] = bones.positions[5][k];
    }
    rider_pose_targets(b, feet[0], nullptr, feet[1], nullptr);
    for (int k = 0; k < 3; k++) expected[4][k] = feet[0][k], expected[5][k] = feet[1][k];
    const float shoulders[3] = {0, b->info.shoulder_points[0][1], b->info.shoulder_points[0][2]};
    rider_point(pose, shoulders, expected[8]);
    for (int i = 0; i < 9; i++)
      EXPECT_LT(distance(m->positions + 3 * i, expected[i]), 2e-3f) << "point " << i << " throttle " << throttle;
    // Elbows and knees bend the natural way: elbows behind the grips and outside the
    // shoulders, knees ahead of the hips.
    EXPECT_GT(bones.positions[0][2], expected[0][2]);
    EXPECT_LT(bones.positions[0][0], bones.positions[2][0]);
    EXPECT_GT(bones.positions[1][0], bones.positions[3][0]);
    EXPECT_LT(bones.positions[4][2], bones.positions[6][2]);
    EXPECT_LT(bones.positions[5][2], bones.positions[7][2]);
  }
  expect_bones_sound("at rest");
}

TEST_F(Rider, DegeneratePosesGiveFramesNotNaN) {
  expect_bones_sound("at rest");
  // Upside down, then standing on its tail with the rider's back axis straight up.
  bike_reset(b);
  bike_rotate(b, 0, 0, 1, 3.14159265f);
  expect_bones_sound("upside down");
  bike_reset(b);
  bike_rotate(b, 1, 0, 0, -1.5707963f);
  expect_bones_sound("on its tail");
  // Every rider, grip and peg point at one spot with limbs of no length: every limb
  // vector, the spine and the hip line are zero.
  bike_reset(b);
  bike_info &info = b->info;
  for (float *p : {info.head_point, info.shoulder_points[0], info.shoulder_points[1], info.hip_points[0],
                   info.hip_points[1], info.grip_points[0], info.grip_points[1], info.peg_points[0],
                   info.peg_points[1]})
    p[0] = p[1] = p[2] = 0;
  for (float &l : info.limb_lengths) l = 0;
  const dReal *at = dBodyGetPosition(b->bodies[bike_body_rider]);
  for (int body : {bike_body_frame, bike_body_fork_upper}) dBodySetPosition(b->bodies[body], at[0], at[1], at[2]);
  expect_bones_sound("all at one point");
  // A crashed rider whose loose feet lie on his hips, and a foot put down.
  bike_reset(b);
  b->crash_timer = 200;
  for (int side = 0; side < 2; side++) world_point(b->bodies[bike_body_rider], b->info.hip_points[side],
                                                   b->limb_points[side].position);
  expect_bones_sound("feet on the hips");
  b->crash_timer = 0;
  b->foot_down = 1;
  expect_bones_sound("foot down");
}

TEST_F(Rider, HeadLooksWhereTheBikeGoes) {
  struct {
    const char *what;
    float velocity[3];
    int turn;  // sign of the look's x: -1 left, 0 straight, 1 right
  } cases[] = {
      {"standing", {0, 0, 0}, 0},
      {"riding on", {0, 0, -40}, 0},
      {"riding backward", {0, 0, 20}, 0},
      {"forward and to the left", {-10, 0, -20}, -1},
      {"forward and to the right", {10, 0, -20}, 1},
      {"fast sideways", {60, 0, 0}, 1},
      {"falling", {0, -50, 0}, 0},
  };
  for (const auto &c : cases) {
    for (dBodyID body : b->bodies) dBodySetLinearVel(body, c.velocity[0], c.velocity[1], c.velocity[2]);
    body_pose pose;
    rider_tilt_pose(b, &pose);
    float head[3], turn[9];
    rider_head_pose(b, &pose, head, turn);
    expect_rotation(turn, c.what);
    float neck[3];
    rider_point(pose, b->info.head_point, neck);
    EXPECT_LT(distance(head, neck), 1e-5f) << c.what;
    // The helmet's back axis is its third column; it looks along minus it.
    float look_x = -turn[2], look_z = -turn[8];
    EXPECT_LT(look_z, 0) << c.what << ": looks ahead";
    if (c.turn == 0)
      EXPECT_NEAR(look_x, 0, 1e-5f) << c.what;
    else
      EXPECT_GT(look_x * (float)c.turn, 0.05f) << c.what;
    EXPECT_GT(turn[4], 0.5f) << c.what << ": stays upright";
  }
}

TEST(BikeDrawParts, EachModeShowsItsParts) {
  static model models[12];
  bike b = {};
  model *frame = &models[0], *fork_upper = &models[1], *fork_lower = &models[2], *swingarm = &models[3],
        *front = &models[4], *rear = &models[5], *body = &models[6], *fp = &models[7], *head = &models[8],
        *front_plate = &models[9], *side_plates = &models[10], *back = &models[11];
  auto fill = [&](bool with_fp, bool with_body) {
    b.frame_model = frame;
    b.fork_upper_model = fork_upper;
    b.fork_lower_model = fork_lower;
    b.swingarm_model = swingarm;
    b.front_wheel_model = front;
    b.rear_wheel_model = rear;
    b.rider_body_model = with_body ? body : nullptr;
    b.rider_body_fp_model = with_fp ? fp : nullptr;
    b.rider_head_model = head;
    b.front_plate_model = front_plate;
    b.side_plates_model = side_plates;
    b.rider_plate_model = back;
  };
  const bike_draw_part F = {frame, bike_group_bike, bike_body_frame},
                       U = {fork_upper, bike_group_bike, bike_body_fork_upper},
                       L = {fork_lower, bike_group_bike, bike_body_fork_lower},
                       S = {swingarm, bike_group_bike, bike_body_swingarm},
                       W1 = {front, bike_group_wheels, bike_body_front_wheel},
                       W2 = {rear, bike_group_wheels, bike_body_rear_wheel},
                       R = {body, bike_group_rider, bike_place_skinned},
                       P = {fp, bike_group_rider, bike_place_skinned}, H = {head, bike_group_helmet, bike_place_head},
                       N1 = {front_plate, bike_group_number, bike_body_fork_upper},
                       N2 = {side_plates, bike_group_number, bike_body_frame},
                       N3 = {back, bike_group_number, bike_place_skinned};
  struct {
    const char *what;
    int32_t mode, crash_timer;
    bool fp, body;
    std::vector<bike_draw_part> parts;
  } cases[] = {
      {"someone else's bike", 0, 0, true, true, {F, U, L, S, W1, W2, R, H, N1, N2, N3}},
      {"someone else's, crashed", 0, 300, true, true, {F, U, L, S, W1, W2, R, H, N1, N2, N3}},
      {"own, rider hidden", 1, 0, true, true, {F, U, N1, N2}},
      {"own, rider hidden, crashed", 1, 1, true, true, {F, U, L, S, W1, W2, N1, N2}},
      {"own with first-person body", 2, 0, true, true, {F, U, P, N1, N2}},
      {"own with first-person body, crashed", 2, 512, true, true, {F, U, L, S, W1, W2, P, N1, N2}},
      {"own, no first-person model", 2, 0, false, true, {F, U, R, N1, N2}},
      {"own, no rider model", 2, 0, true, false, {F, U, N1, N2}},
      {"someone else's, no rider model", 0, 0, true, false, {F, U, L, S, W1, W2, H, N1, N2, N3}},
  };
  for (const auto &c : cases) {
    fill(c.fp, c.body);
    b.crash_timer = c.crash_timer;
    bike_draw_part parts[bike_draw_parts_max];
    int32_t n = bike_draw_parts(&b, c.mode, parts);
    ASSERT_EQ(n, (int32_t)c.parts.size()) << c.what;
    for (int32_t i = 0; i < n; i++) {
      EXPECT_EQ(parts[i].m, c.parts[i].m) << c.what << " part " << i;
      EXPECT_EQ(parts[i].group, c.parts[i].group) << c.what << " part " << i;
      EXPECT_EQ(parts[i].place, c.parts[i].place) << c.what << " part " << i;
    }
  }
  // Missing models are left out.
  fill(true, true);
  b.crash_timer = 0;
  b.frame_model = b.rear_wheel_model = b.rider_head_model = nullptr;
  bike_draw_part parts[bike_draw_parts_max];
  ASSERT_EQ(bike_draw_parts(&b, 0, parts), 8);
  const model *expected[8] = {fork_upper, fork_lower, swingarm, front, body, front_plate, side_plates, back};
  for (int i = 0; i < 8; i++) EXPECT_EQ(parts[i].m, expected[i]) << i;
}

}  // namespace
