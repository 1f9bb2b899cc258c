// The world renderer's arithmetic without a window: the view extents and linear depth,
// the camera rotations, the billboard keys, order and batching, the ghost fade, the
// lens-flare placement, and the track side's starter and lap board on the built
// default track.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numeric>
#include <vector>

#include "data/config.h"
#include "data/terrain.h"
#include "data/texture.h"
#include "data/track.h"
#include "data/track_objects.h"
#include "render/scene.h"
#include "sim/bike.h"
#include "sim/net_race_state.h"
#include "sim/physics_world.h"
#include "sim/race.h"
#include "sim/race_globals.h"
#include "sim/series.h"
#include "test_support.h"

namespace {

TEST(ViewExtents, WideWindowsWidenAndNarrowOnesGrowTaller) {
  // The extents are tangents of half the view angle, so 110 degrees gives tan 55 = 1.428. At 1920
  // x 1080 the vertical extent is 0.75 of that, 1.071, and the horizontal one 1.071 * 16 / 9 =
  // 1.904; at 480 x 640 the horizontal one stays 1.428 and the vertical one becomes 1.904.
  const float t = std::tan(110 * (float)M_PI / 360);
  struct Case {
    float width, height, ex, ey;
  } cases[] = {
      {640, 480, t, t * 0.75f},                // exactly 4:3: the horizontal extent is kept
      {1920, 1080, t * 0.75f * 16 / 9, t * 0.75f},  // wide: the vertical extent of 4:3
      {480, 640, t, t * 4 / 3},                // narrow: the horizontal extent of 4:3
  };
  for (const Case &c : cases) {
    float ex, ey;
    view_extents(c.width, c.height, 110, &ex, &ey);
    EXPECT_NEAR(ex, c.ex, 1e-5) << c.width << " x " << c.height;
    EXPECT_NEAR(ey, c.ey, 1e-5) << c.width << " x " << c.height;
  }
}

// The depth buffer holds f (d - n) / (d (f - n)) for an eye distance d.
TEST(LinearDepth, MapsTheDepthBufferBackToTheDistance) {
  const double n = 0.25, f = 5000;
  for (double d : {0.25, 1.0, 10.0, 400.0, 4999.0}) {
    float z = (float)(f * (d - n) / (d * (f - n)));
    // The factor 0.00020001 is 1 / (5000 - 0.25), so the linear depth runs from 0 at the near
    // plane to 1 at the far one. The tolerance grows with d because distant depths crowd together
    // just below 1: at d = 4999 the gap to 1 is about 1e-8, less than a float can hold there.
    EXPECT_NEAR(render_depth_to_linear(z), (d - n) * 0.00020001, 2e-4 + d * 1e-4) << d;
  }
  EXPECT_FLOAT_EQ(render_depth_to_linear(0), 0);
}

// The matrix is stored by rows, and its columns are the camera's right, up and back axes. Unit
// length and right angles alone would also accept a mirrored camera, so the cross product is
// checked as well.
void expect_orthonormal(const float rot[9]) {
  for (int a = 0; a < 3; a++)
    for (int b = 0; b < 3; b++) {
      float dot = rot[a] * rot[b] + rot[3 + a] * rot[3 + b] + rot[6 + a] * rot[6 + b];
      EXPECT_NEAR(dot, a == b ? 1 : 0, 1e-5) << a << " " << b;
    }
  // right x up = back: a right-handed camera.
  EXPECT_NEAR(rot[3] * rot[7] - rot[6] * rot[4], rot[2], 1e-5);
  EXPECT_NEAR(rot[6] * rot[1] - rot[0] * rot[7], rot[5], 1e-5);
  EXPECT_NEAR(rot[0] * rot[4] - rot[3] * rot[1], rot[8], 1e-5);
}

TEST(CameraLookAt, LooksAtTheTargetWithTheWorldUp) {
  struct Case {
    float eye[3], target[3];
  } cases[] = {
      {{0, 0, 10}, {0, 0, 0}},
      {{3, 8, -2}, {10, 1, 5}},
      {{100, 50, 100}, {90, 45, 120}},
  };
  for (const Case &c : cases) {
    float rot[9];
    camera_look_at_rotation(c.eye, c.target, rot);
    expect_orthonormal(rot);
    float w[3] = {c.eye[0] - c.target[0], c.eye[1] - c.target[1], c.eye[2] - c.target[2]};
    float l = std::sqrt(w[0] * w[0] + w[1] * w[1] + w[2] * w[2]);
    // The third column must be the unit vector from the target to the eye, so the camera looks
    // along its negative.
    for (int i = 0; i < 3; i++) EXPECT_NEAR(rot[i * 3 + 2], w[i] / l, 1e-5);
    EXPECT_EQ(rot[3], 0) << "the right axis is horizontal";
    EXPECT_GT(rot[4], 0) << "up points up";
  }
}

TEST(CameraLookAt, StraightDownKeepsXRightAndEqualPointsGiveTheIdentity) {
  float rot[9];
  const float above[3] = {5, 100, 5}, below[3] = {5, 0, 5};
  camera_look_at_rotation(above, below, rot);
  // Read by columns: right is +x, up is -z and back is +y. The world up is parallel to the view
  // here, so it cannot give a right axis and x stands in. Looking straight up is held only to a
  // right-handed orthonormal result, while equal points, which have no direction at all, must give
  // the identity.
  const float down[9] = {1, 0, 0, 0, 0, 1, 0, -1, 0};
  for (int i = 0; i < 9; i++) EXPECT_FLOAT_EQ(rot[i], down[i]) << i;
  camera_look_at_rotation(below, above, rot);
  expect_orthonormal(rot);
  camera_look_at_rotation(above, above, rot);
  for (int i = 0; i < 9; i++) EXPECT_FLOAT_EQ(rot[i], i % 4 == 0 ? 1 : 0) << i;
}

TEST(CameraRide, APositiveAngleLooksDown) {
  // An ODE rotation is three rows of four numbers, the fourth of each being padding, so this is
  // the identity and the unturned view runs along -z. With 30 degrees the view direction becomes
  // (0, -0.5, -0.866).
  const dReal body[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
  float rot[9];
  const float angle = 30 * (float)M_PI / 180;
  camera_ride_rotation(body, angle, rot);
  expect_orthonormal(rot);
  // The view direction, minus the back axis, falls below the horizon.
  EXPECT_NEAR(-rot[5], -std::sin(angle), 1e-6);
  EXPECT_NEAR(-rot[8], -std::cos(angle), 1e-6);
  EXPECT_FLOAT_EQ(rot[0], 1);
}

// Billboards on the ground plane, textures and positions given; the first 2000 are
// the roost slots, so file billboards start there.
struct Boards : testing::Test {
  std::vector<billboard> boards;
  std::vector<int32_t> order;
  // Camera at the origin looking along -z: keys grow toward the eye.
  float eye[3] = {0, 0, 0};
  float rot[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};

  int32_t add(float x, float z, uint32_t texture, float height = 1, float width = 1) {
    billboard b = {};
    b.x = x, b.z = z, b.height = height, b.width_factor = width, b.texture = texture;
    b.tint[0] = b.tint[1] = b.tint[2] = b.tint[3] = 255;
    boards.push_back(b);
    return (int32_t)boards.size() - 1;
  }
  // Fills the roost slots with billboards of texture 0, which the ordering leaves out. Without
  // this the test's own billboards would take those indices and have their keys raised by their
  // width.
  void file_boards_begin() {
    while (boards.size() < roost_render_slots) add(0, 0, 0);
  }
  int32_t sort() {
    // The buffer has two entries for each billboard. The filler 7 differs from the end mark, so a
    // -1 found after the listed indices was written by the call.
    order.assign(2 * boards.size(), 7);
    return scene_billboards_order(boards.data(), (int32_t)boards.size(), eye, rot, order.data());
  }
  std::vector<int32_t> listed(int32_t k) { return std::vector<int32_t>(order.begin(), order.begin() + k); }
};

TEST_F(Boards, FarthestFirstEqualKeysInIndexOrderAndNothingBehindTheEye) {
  file_boards_begin();
  // The key follows the depth along the view axis and not the straight distance: a and c, at x = 0
  // and x = -5, tie at z = -10 and keep their index order, while b at z = -50 comes first.
  int32_t a = add(0, -10, 1), b = add(5, -50, 2), c = add(-5, -10, 3), d = add(0, 5, 4);
  int32_t none = add(0, -20, 0), clear = add(0, -30, 5);
  // Zero alpha drops a billboard even though it has a texture and lies in front of the eye.
  boards[clear].tint[3] = 0;
  int32_t k = sort();
  EXPECT_EQ(listed(k), (std::vector<int32_t>{b, a, c}));
  EXPECT_EQ(order[k], -1);
  EXPECT_EQ(boards[a].sort_key, scene_billboard_key(-10));
  EXPECT_EQ(boards[d].sort_key, scene_billboard_key(5)) << "behind the eye: keyed, then dropped";
  EXPECT_EQ(boards[none].sort_key, 0) << "no texture: left out";
}

TEST_F(Boards, RoostKeysAreRaisedByTheirWidth) {
  // No padding here, so these are indices 0 and 1, both roost slots. The width is height times
  // width factor: 2 * 1.5 = 3 raises the key depth from -10 to -7, and 1 * 1 raises -12.5 to
  // -11.5, which leaves the farther one first.
  int32_t near = add(0, -10, 1, 2, 1.5f), far = add(0, -12.5f, 1);
  int32_t k = sort();
  EXPECT_EQ(boards[near].sort_key, scene_billboard_key(-10 + 3));
  EXPECT_EQ(boards[far].sort_key, scene_billboard_key(-12.5 + 1));
  EXPECT_EQ(listed(k), (std::vector<int32_t>{far, near}));
}

// Keys spread over every byte: the order is a stable sort by key.
TEST_F(Boards, TheRadixSortMatchesAStableSort) {
  file_boards_begin();
  srand(7);
  for (int i = 0; i < 3000; i++) add(0, -(float)(rand() % 9000) / (float)(1 + rand() % 4), 1 + rand() % 3);
  int32_t k = sort();
  // The expected order reads the keys that sort() has just stored, so it has to be built after
  // that call. Billboards at the eye's own depth, where rand() gave 0, are removed like those
  // behind it, and the stable sort also fixes the order among equal keys.
  std::vector<int32_t> expected(boards.size() - roost_render_slots);
  std::iota(expected.begin(), expected.end(), (int32_t)roost_render_slots);
  expected.erase(std::remove_if(expected.begin(), expected.end(),
                                [&](int32_t i) { return boards[i].sort_key >= scene_billboard_key(0); }),
                 expected.end());
  std::stable_sort(expected.begin(), expected.end(),
                   [&](int32_t x, int32_t y) { return boards[x].sort_key < boards[y].sort_key; });
  EXPECT_EQ(listed(k), expected);
}

TEST_F(Boards, SameTexturesMoveUpOnlyWithinTheWindowAndWithoutOverlap) {
  const float right[3] = {1, 0, 0};
  struct Case {
    const char *what;
    // Depth shrinks by one per entry, so what a billboard covers depends on x over depth. In the
    // blocking case x = 3.2 at depth 98 and x = 3 at depth 97 overlap; moving the nearer one ahead
    // would let the farther one paint over it. A lookahead of 8 reaches at most 7 entries on.
    float x[9];        // x of each billboard, drawn in this order from z = -100 toward the eye
    uint32_t tex[9];
    int32_t lookahead;
    std::vector<int32_t> expected;  // positions in the old order
  } cases[] = {
      {"apart, 7 later, lookahead 8: moves up", {0, 10, 20, 30, 40, 50, 60, 3, 0},
       {1, 11, 12, 13, 14, 15, 16, 1, 17}, 8, {0, 7, 1, 2, 3, 4, 5, 6, 8}},
      {"8 later is out of the window", {0, 10, 20, 30, 40, 50, 60, 70, 3},
       {1, 11, 12, 13, 14, 15, 16, 17, 1}, 8, {0, 1, 2, 3, 4, 5, 6, 7, 8}},
      {"lookahead 1 keeps the order", {0, 10, 20, 3, 40, 50, 60, 70, 80},
       {1, 11, 12, 1, 14, 15, 16, 17, 18}, 1, {0, 1, 2, 3, 4, 5, 6, 7, 8}},
      {"a skipped billboard in the same direction blocks it", {0, 10, 3.2f, 3, 40, 50, 60, 70, 80},
       {1, 11, 12, 1, 14, 15, 16, 17, 18}, 8, {0, 1, 2, 3, 4, 5, 6, 7, 8}},
      {"the next one of the same texture stays", {0, 0, 10, 20, 30, 40, 50, 60, 70},
       {1, 1, 11, 12, 13, 14, 15, 16, 17}, 8, {0, 1, 2, 3, 4, 5, 6, 7, 8}},
      {"each moved one makes room for the next", {0, 10, 3, 20, 4, 50, 60, 70, 80},
       {1, 11, 1, 12, 1, 15, 16, 17, 18}, 8, {0, 2, 4, 1, 3, 5, 6, 7, 8}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    boards.clear();
    for (int i = 0; i < 9; i++) add(c.x[i], -100 + (float)i, c.tex[i]);
    // The batching gets no count and finds the end by the -1, which has to stay last for the
    // pop_back below to remove it and not an index.
    std::vector<int32_t> list = {0, 1, 2, 3, 4, 5, 6, 7, 8, -1};
    scene_billboards_batch(list.data(), boards.data(), right, eye, c.lookahead);
    list.pop_back();
    EXPECT_EQ(list, c.expected);
  }
}

TEST(BillboardRight, IsHorizontalAndMissingStraightDown) {
  float right[3];
  const float down[9] = {1, 0, 0, 0, 0, 1, 0, -1, 0};
  // The camera's own right axis is horizontal here, yet the call gives none, because the view
  // direction has no horizontal part.
  EXPECT_EQ(scene_billboard_right(down, right), 0);
  const float s = std::sqrt(0.5f), turned[9] = {s, 0, s, 0, 1, 0, -s, 0, s};
  // Fatal on failure, since right has not been set to anything if the call reports no axis.
  ASSERT_EQ(scene_billboard_right(turned, right), 1);
  EXPECT_NEAR(right[0], s, 1e-6);
  EXPECT_EQ(right[1], 0);
  EXPECT_NEAR(right[2], -s, 1e-6);
}

TEST(GhostFade, FromHalfTheDistanceToTheWholeOfIt) {
  struct Case {
    float d, g, fade;
  } cases[] = {{0, 10, 0}, {4.9f, 10, 0}, {5, 10, 0}, {7.5f, 10, 0.5f}, {10, 10, 1}, {30, 10, 1}, {0, 0, 1}};
  // The fade is 2 d / g - 1 held to 0..1: 7.5 of 10 gives 0.5. A fade distance of 0 must give full
  // visibility and not a division by zero.
  for (const Case &c : cases) EXPECT_FLOAT_EQ(scene_ghost_fade(c.d, c.g), c.fade) << c.d << " of " << c.g;
}

TEST(LensFlare, PlacedInsideTheViewAndFadedAtItsEdges) {
  const float eye[3] = {0, 0, 0}, rot[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  lens_flare flare = {};
  flare.kind = lens_flare_point;
  struct Case {
    float anchor[3];
    int inside;
    int32_t px, py;
  } cases[] = {
      {{0, 0, -10}, 1, 50, 40},
      {{5, 3, -10}, 1, 75, 55},
      {{11, 0, -10}, 0, 0, 0},   // right of the side plane
      {{0, 0, 10}, 0, 0, 0},     // behind the eye
      {{10, 0, -10}, 0, 0, 0},   // on the right edge: one pixel past the last column
  };
  for (const Case &c : cases) {
    std::copy(c.anchor, c.anchor + 3, flare.anchor);
    int32_t px = 0, py = 0;
    // The extents are 1 and 0.8 on a 100 x 80 view. Anchor (5, 3, -10) has slopes 0.5 and 0.3, so
    // px = (0.5 + 1) / 2 * 100 = 75 and py = (0.3 / 0.8 + 1) / 2 * 80 = 55, with rows counted
    // upward from the bottom.
    int inside = lens_flare_place(&flare, eye, rot, 1, 0.8f, 100, 80, &px, &py);
    EXPECT_EQ(inside, c.inside) << c.anchor[0] << " " << c.anchor[2];
    if (!inside) continue;
    EXPECT_EQ(px, c.px);
    EXPECT_EQ(py, c.py);
  }
  // The flare still holds the last case's anchor, (10, 0, -10), so changing the end of the table
  // changes this check. Its depth is 10 along the view axis, not the slant distance of 14.1, on
  // the same linear scale as render_depth_to_linear.
  EXPECT_NEAR(lens_flare_depth(&flare, eye, rot), (10 - 0.25f) * 0.00020001f, 1e-6);
  flare.kind = lens_flare_vector;
  EXPECT_FLOAT_EQ(lens_flare_depth(&flare, eye, rot), 0.4f);
  // m = min(1, 0.8) / 32 = 0.025.
  EXPECT_FLOAT_EQ(lens_flare_edge_fade(0, 0, 1, 0.8f), 1);
  // The fade is the gap to the nearer edge over m: (1 - 0.9875) / 0.025 = 0.5, and below (0.8 -
  // 0.79) / 0.025 = 0.4. Past the edge it stays at 0 and does not go negative.
  EXPECT_NEAR(lens_flare_edge_fade(0.9875f, 0, 1, 0.8f), 0.5f, 1e-4);
  EXPECT_NEAR(lens_flare_edge_fade(0, -0.79f, 1, 0.8f), 0.4f, 1e-4);
  EXPECT_FLOAT_EQ(lens_flare_edge_fade(1.2f, 0, 1, 0.8f), 0);
}

// The default track, loaded without a window: ids are handed out, nothing uploaded.
struct TrackSide : testing::Test {
  void SetUp() override {
    if (!test_file_exists(TARVEX_DATA_DIR "/tracks.vrk")) GTEST_SKIP() << "no built data";
    setenv("QZ_HOME", TARVEX_DATA_DIR, 1);
    track_dir = "ostvane";
    ASSERT_EQ(track_load(), 1);
    ASSERT_GE(flagger_starter.billboard, 0);
    ASSERT_GE(flagger_board.billboard, 0);
    race_hold_ticks = 640;  // H = 5 s
    race_final_lap = 3;
    race_halfway_lap = 2;
    race_ranking_count = 0;
  }
  void TearDown() override {
    // TearDown also runs after a skipped SetUp, when no track has been loaded.
    if (track_dir) track_unload();
    track_dir = nullptr;
  }
  static billboard *board(int32_t i) { return (billboard *)growable_array_get(&billboards, i); }
  void at_seconds(float t) {
    // The time is cut to a whole tick, 128 to the second, so 5.05 s becomes tick 646. A walking
    // starter can therefore lag the exact position by up to one tick, which the 0.05 tolerance on
    // positions absorbs.
    race_current_tick = (int32_t)(t / tick_seconds);
    scene_animate_track_side();
  }
};

TEST_F(TrackSide, TheStarterFlagsThenWalksForHisWalkingTime) {
  const flagger_starter_record &s = flagger_starter;
  ASSERT_GT(s.walk_time, 0);
  const float walk = s.walk_time;
  struct Case {
    float t;      // seconds into the race, H = 5
    int texture;  // index into the starter's five
    float f;      // share of the walk done
  } cases[] = {
      {0, 0, 0},          {5.05f, 0, 0},           {5.2f, 1, 0}, {5.6f, 2, 0}, {6.0f, 3, 0},
      {6 + walk / 2, 3, 0.5f}, {6 + walk + 0.01f, 4, 1}, {6 + walk + 10, 4, 1},
  };
  for (const Case &c : cases) {
    at_seconds(c.t);
    const billboard *b = board(s.billboard);
    float x = s.start[0] + c.f * (s.end[0] - s.start[0]), z = s.start[2] + c.f * (s.end[2] - s.start[2]);
    // The y values of start and end are heights above the ground, so the terrain under the
    // billboard's present place is added to the interpolated offset.
    float y = terrain_height_at(track_terrain, b->x, b->z) + s.start[1] + c.f * (s.end[1] - s.start[1]);
    EXPECT_EQ(b->texture, s.textures[c.texture]) << c.t;
    EXPECT_NEAR(b->x, x, 0.05f) << c.t;
    EXPECT_NEAR(b->z, z, 0.05f) << c.t;
    EXPECT_NEAR(b->y, y, 0.05f) << c.t;
  }
}

TEST_F(TrackSide, TheLapBoardCountsTheLeadersLaps) {
  // With SetUp's halfway lap of 2, the halfway lap and the one before the final lap would be the
  // same, and textures 1 and 2 could not be told apart.
  race_halfway_lap = 1;
  race_final_lap = 3;
  const billboard *b = board(flagger_board.billboard);
  struct Case {
    int32_t ranked, passes, texture;
  } cases[] = {
      {0, 0, 0},
      {1, first_lap_gates - 2, 0},                 // still on the first lap: L 0
      {1, first_lap_gates - 1, 1},                 // L 1, the halfway lap
      {1, first_lap_gates - 1 + lap_gates, 2},     // L 2, one before the final lap
      {1, first_lap_gates - 1 + 2 * lap_gates, 3}, // L 3
      {1, first_lap_gates - 1 + 5 * lap_gates, 3},
  };
  for (const Case &c : cases) {
    race_ranking_count = c.ranked;
    race_ranking[0].slot = 0;
    race_ranking[0].gates = c.passes;
    at_seconds(1);
    EXPECT_EQ(b->texture, flagger_board.textures[c.texture]) << c.passes;
  }
}

// A human and a robot at the gate of the test straight; the robot then stands in for
// a rider not simulated here (kind 1), played back offline or remote online.
struct BikePlan : testing::Test {
  void SetUp() override {
    if (!test_file_exists(TARVEX_DATA_DIR "/tracks.vrk")) GTEST_SKIP() << "no built data";
    setenv("QZ_HOME", TARVEX_DATA_DIR, 1);
    dInitODE2(0);
    ode_world = dWorldCreate();
    contact_group = dJointGroupCreate(0);
    // Static because track_folders keeps pointing at this array after SetUp has returned.
    static const char *folders[] = {"straight"};
    track_folders = folders;
    track_folder_count = 1;
    setting_track.current = 0;
    int32_t codes[race_slot_count] = {rider_slot_human, rider_slot_robot};
    race_start(codes, 0, 0, 0, 2, 0);
    ASSERT_NE(bike_table[0], nullptr);
    ASSERT_NE(bike_table[1], nullptr);
    bike_kind[1] = 1;
  }
  void TearDown() override {
    if (!ode_world) return;
    net_socket = -1;
    net_client_slot = net_no_slot;
    // The bikes go before the world: dWorldDestroy destroys the bodies still in it, and freeing a
    // slot afterwards would reach for bodies that are gone.
    for (int32_t slot = 0; slot < race_slot_count; slot++) race_free_slot(slot);
    if (track_dir) track_unload();
    track_dir = nullptr;
    dJointGroupDestroy(contact_group);
    dWorldDestroy(ode_world);
    dCloseODE();
  }
  // Puts the other rider's frame d feet beside the human's.
  static void apart(float d) {
    const dReal *p = dBodyGetPosition(bike_main_body(bike_table[0]));
    // The place is set from the human's position and not by adding to the old one, so distances do
    // not build up from case to case.
    dBodySetPosition(bike_main_body(bike_table[1]), p[0] + d, p[1], p[2]);
  }
};

TEST_F(BikePlan, PlayedBackRidersFadeNearTheHumanAndStaleRemoteOnesVanish) {
  setting_ghost_fade_distance.value = 10;
  struct Case {
    const char *what;
    int32_t socket, client_slot, age_ticks;
    float d, fade;
  } cases[] = {
      {"offline, nearer than half", -1, net_no_slot, 0, 3, 0},
      {"offline, between", -1, net_no_slot, 0, 7.5f, 0.5f},
      {"offline, far", -1, net_no_slot, 0, 20, 1},
      {"online, fresh", 3, net_no_slot, 127, 1, 1},
      {"online, a second old", 3, net_no_slot, 128, 20, 0},
      {"online, the client's own slot", 3, 1, 1000, 1, 1},
  };
  for (const Case &c : cases) {
    net_socket = c.socket;
    net_client_slot = c.client_slot;
    race_current_tick = 2000;
    // A remote rider shows at 127 ticks of age and vanishes at 128, one second, whatever the
    // distance; fading by distance applies offline only. The client's own slot is exempt from the
    // age limit. A current tick of 2000 keeps the unsigned difference from wrapping at the largest
    // age, 1000.
    net_slot_tick[1] = (uint32_t)(race_current_tick - c.age_ticks);
    apart(c.d);
    scene_bike_plan plan;
    scene_bike_plan_make(-1, &plan);
    EXPECT_NEAR(plan.fade[1], c.fade, 1e-4) << c.what;
    EXPECT_EQ(plan.fade[0], 1) << c.what;
  }
}

TEST_F(BikePlan, TheViewersOwnBikeDrawsHiddenOrAsTheBody) {
  scene_bike_plan plan;
  for (int32_t hide : {0, 1}) {
    setting_hide_rider.current = hide;
    scene_bike_plan_make(0, &plan);
    // Slot 0 is the viewer here, so only its mode follows the setting; the other bike keeps mode 0
    // both times.
    EXPECT_EQ(plan.mode[0], hide ? 1 : 2);
    EXPECT_EQ(plan.mode[1], 0);
  }
}

}  // namespace
