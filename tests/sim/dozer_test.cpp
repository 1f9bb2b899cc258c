// The dozer on an in-memory terrain of 65 x 65 samples 2 ft apart: its rig, resting
// and driving on level ground, the blade following its target, soil running down
// the way it is pushed, tiles painted with matching corners, and the blade's sweep
// in each mode.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "data/terrain.h"
#include "data/track_objects.h"
#include "sim/dozer.h"
#include "sim/physics_world.h"

namespace {

const int grid = 65, tiles_side = 32;

struct Dozer : testing::Test {
  std::vector<float> heights;
  std::vector<unsigned char> tilemap, shading, lowdetail_dirty;
  dozer *d = nullptr;

  void SetUp() override {
    dInitODE2(0);
    ode_world = dWorldCreate();
    dWorldSetGravity(ode_world, 0, -32, 0);
    contact_group = dJointGroupCreate(0);
    heights.assign(grid * grid, 0.0f);
    tilemap.assign(tiles_side * tiles_side, 1);
    shading.assign(grid * grid * 3, 128);
    lowdetail_dirty.assign(1, 0);
    terrain *t = track_terrain;
    terrain_reset(t);
    t->heights = heights.data();
    t->tilemap = tilemap.data();
    t->shading = shading.data();
    t->lowdetail_dirty = lowdetail_dirty.data();
    t->size_bits = 5;
    t->grid_size = grid;
    t->cell_size = 2;
    t->tile_size = 4;
    t->extent = 128;
    t->height_min = t->height_max = 0;
    t->height_change_count = 1;
    // Type 0 plain dirt (material 0), type 1 plain grass (material 1), then the
    // sixteen grass-dirt transitions: type 2 + m shows dirt on the corners of mask m.
    t->tile_count = 18;
    t->tile_words[0] = 0;
    t->tile_words[1] = 1 << 16 | 1 << 8;
    for (int m = 0; m < 16; m++) t->tile_words[2 + m] = 1 << 16 | m;
    for (int k = 0; k < 8; k++) t->friction[0][k] = t->friction[1][k] = {1.0f, k == 0 ? 1.0f : 0.0f};
    track_lighting = {{0, 1, 0}, {1, 1, 1}, {0.25f, 0.25f, 0.25f}, {0, 0, 0}};
    d = dozer_create();
    ASSERT_NE(d, nullptr);
  }
  void TearDown() override {
    dozer_destroy(d);
    terrain_reset(track_terrain);
    dJointGroupDestroy(contact_group);
    dWorldDestroy(ode_world);
    dCloseODE();
  }

  float &h(int column, int row) { return heights[column + row * grid]; }
  int tile(int x, int y) const { return tilemap[x + y * tiles_side]; }
  double soil(void) const {
    double sum = 0;
    for (float v : heights) sum += v;
    return sum;
  }
  const dReal *chassis_at(void) const { return dBodyGetPosition(dozer_chassis_body(d)); }

  // The race tick's order: contacts (and the blade's work), one step, contacts gone.
  void run(int ticks) {
    for (int i = 0; i < ticks; i++) {
      dozer_control_update(d);
      dozer_step(d);
      dWorldStep(ode_world, tick_seconds);
      dJointGroupEmpty(contact_group);
    }
  }
  // The dozer with its chassis over (x, z), wheels on the level ground.
  void place(float x, float z) {
    dozer_reset_pose(d);
    dozer_translate(d, x, 0, z);
  }
};

TEST_F(Dozer, BuildsItsRigAndFreesIt) {
  const dReal *c = chassis_at();
  EXPECT_DOUBLE_EQ(c[0], 0);
  EXPECT_DOUBLE_EQ(c[1], 2);
  EXPECT_DOUBLE_EQ(c[2], 0);
  dMass m;
  dBodyGetMass(dozer_chassis_body(d), &m);
  EXPECT_FLOAT_EQ(m.mass, 7.8125f);
  EXPECT_EQ(dBodyGetNumJoints(dozer_chassis_body(d)), 8);
  static const float z[4] = {-5, -5.0f / 3, 5.0f / 3, 5};
  for (int i = 0; i < dozer_wheel_count; i++) {
    SCOPED_TRACE(i);
    const dReal *p = dBodyGetPosition(d->bodies[i]);
    EXPECT_FLOAT_EQ(p[0], i & 1 ? 5 : -5);
    EXPECT_FLOAT_EQ(p[1], 1);
    EXPECT_FLOAT_EQ(p[2], z[i / 2]);
    dBodyGetMass(d->bodies[i], &m);
    EXPECT_FLOAT_EQ(m.mass, 1.25f);
    dVector3 anchor, axis;
    dJointGetHingeAnchor(d->hinges[i], anchor);
    dJointGetHingeAxis(d->hinges[i], axis);
    for (int k = 0; k < 3; k++) EXPECT_NEAR(anchor[k], p[k], 1e-9);
    EXPECT_NEAR(axis[0], 1, 1e-9);
    EXPECT_EQ(dJointGetBody(d->hinges[i], 0), dozer_chassis_body(d));
    EXPECT_EQ(dJointGetBody(d->hinges[i], 1), d->bodies[i]);
  }
  EXPECT_FLOAT_EQ(d->blade, 0.5f);
  EXPECT_FLOAT_EQ(d->blade_target, 0.5f);
  EXPECT_EQ(d->turn, 0);
  EXPECT_EQ(d->blade_rate, 0);
  EXPECT_EQ(d->blade_mode, dozer_mode_cut_push);

  // Moved, set going and turned, then reset: every body at its place again, at rest.
  dozer_translate(d, 10, 3, -4);
  for (int i = 0; i < dozer_body_count; i++) EXPECT_DOUBLE_EQ(dBodyGetPosition(d->bodies[i])[1], i < 8 ? 4 : 5);
  dBodySetLinearVel(dozer_chassis_body(d), 1, 2, 3);
  dBodySetAngularVel(d->bodies[3], 4, 0, 0);
  dozer_set_turn(d, 2);
  dozer_set_blade_target(d, -1);
  dozer_set_blade_rate(d, 1);
  dozer_set_blade_mode(d, 3);
  dozer_reset_pose(d);
  EXPECT_DOUBLE_EQ(chassis_at()[0], 0);
  EXPECT_FLOAT_EQ(dBodyGetPosition(d->bodies[3])[2], -5.0f / 3);
  EXPECT_DOUBLE_EQ(dBodyGetLinearVel(dozer_chassis_body(d))[1], 0);
  EXPECT_DOUBLE_EQ(dBodyGetAngularVel(d->bodies[3])[0], 0);
  EXPECT_EQ(d->turn, 0);
  EXPECT_FLOAT_EQ(d->blade_target, 0.5f);
  EXPECT_EQ(d->blade_mode, 0);

  // A second dozer in the same world, freed first: the first one still steps.
  dozer *other = dozer_create();
  ASSERT_NE(other, nullptr);
  dozer_destroy(other);
  dozer_destroy(nullptr);
  place(64, 64);
  run(16);
  EXPECT_NEAR(chassis_at()[1], 2, 0.1);
}

TEST_F(Dozer, RestsOnLevelGroundAndLeavesIt) {
  place(64, 64);
  run(3 * 128);
  const dReal *c = chassis_at(), *v = dBodyGetLinearVel(dozer_chassis_body(d));
  // 8 contacts of 2500 lbf/ft carry about 570 lbf: a sink of a few hundredths.
  EXPECT_NEAR(c[1], 2, 0.05);
  EXPECT_NEAR(c[0], 64, 0.01);
  EXPECT_NEAR(c[2], 64, 0.01);
  EXPECT_LT(sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]), 0.01);
  const dReal *r = dBodyGetRotation(dozer_chassis_body(d));
  EXPECT_NEAR(r[5], 1, 1e-4);  // still upright
  // The raised blade (0.5) stands above the ground: nothing is cut or painted.
  for (float v : heights) ASSERT_EQ(v, 0);
  EXPECT_EQ(track_terrain->height_change_count, 1);
  EXPECT_EQ(track_terrain->changed, 0);
  EXPECT_EQ(tile(16, 13), 1);
}

TEST_F(Dozer, DrivesForwardAndTurnsOnTheSpot) {
  place(64, 100);
  run(64);
  dozer_drive(d, 4);  // rad/s of wheels with a 1 ft contact radius: about 4 ft/s
  run(2 * 128);
  const dReal *c = chassis_at();
  EXPECT_NEAR(c[2], 100 - 2 * 4, 2.0);  // forward is -z
  EXPECT_NEAR(c[0], 64, 0.2);
  EXPECT_LT(dBodyGetLinearVel(dozer_chassis_body(d))[2], -3);

  // The right (odd) wheels forward, the left ones back: it turns left about itself.
  place(64, 64);
  run(64);
  dozer_set_turn(d, 2);
  dozer_drive(d, 0);
  run(2 * 128);
  dVector3 forward;
  dBodyVectorToWorld(dozer_chassis_body(d), 0, 0, -1, forward);
  EXPECT_LT(forward[0], -0.2);
  EXPECT_GT(dBodyGetAngularVel(dozer_chassis_body(d))[1], 0.1);
  c = chassis_at();
  // Eight skidding wheels wander a little.
  EXPECT_NEAR(c[0], 64, 3);
  EXPECT_NEAR(c[2], 64, 3);
}

TEST_F(Dozer, BladeFollowsItsTargetAndRate) {
  // speed: chassis speed in ft/s; one tick travels speed / 128 ft.
  struct Case {
    float blade, target, rate, speed, expected;
  } cases[] = {
      {0.5f, -0.5f, 0, 7 * 128, 0.25f},    // half of a = 7 ft x -0.5 / 7
      {0.5f, -0.5f, 0, 7 * 512, -0.5f},    // not past the target
      {0.5f, 0.8f, 0, 7 * 128, 0.8f},      // 0.5 + 0.4 stops at 0.8
      {-0.2f, 0.8f, 0, 7 * 64, 0.0f},      // 0.2 a tick from below
      {0.5f, 0.2f, 0, 7 * 128, 0.4f},      // from above a target of its own sign: down
      {0.5f, 0.0f, 0, 7 * 128, 0.5f},      // a level target gives no travel step
      {0.5f, -0.5f, 0, 0, 0.5f},           // standing still
      {0.8f, 0.8f, 64, 0, 1.0f},           // the rate is clamped to the range
      {0.5f, 0.5f, -64, 0, 0.0f},          // 0.5 a tick down
      {-0.5f, -0.5f, -256, 0, -1.0f},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(testing::Message() << k.blade << " to " << k.target << " rate " << k.rate << " at " << k.speed);
    d->blade = k.blade;
    dozer_set_blade_target(d, k.target);
    dozer_set_blade_rate(d, k.rate);
    dBodySetLinearVel(dozer_chassis_body(d), 0, 0, -k.speed);
    dozer_control_update(d);
    EXPECT_NEAR(d->blade, k.expected, 1e-5);
  }
}

TEST_F(Dozer, SoilRunsDownTheWayItIsPushed) {
  struct Sample {
    int column, row;
    float height;
  };
  struct Case {
    const char *name;
    std::vector<Sample> ground;  // heights set before the push
    int column, row;
    float offset[2], amount;
    int skip_first;
    std::vector<Sample> expected;  // every other sample keeps its height
    double lost;                   // soil gone off the grid
  } cases[] = {
      {"stays when low enough", {}, 10, 10, {1, 1}, 0.5f, 0, {{10, 10, 0.5f}}, 0},
      // Half a cell is 1 ft: 1 stays, 1 runs on to (11, 10), the last 0.5 to (12, 10).
      {"runs along x", {}, 10, 10, {1, 0.5f}, 2.5f, 0, {{10, 10, 1}, {11, 10, 1}, {12, 10, 0.5f}}, 0},
      {"runs along z on a tie", {}, 10, 10, {0.1f, 1}, 1.5f, 0, {{10, 10, 1}, {10, 11, 0.5f}}, 0},
      {"runs backwards", {}, 10, 10, {-1, -0.5f}, 1.5f, 0, {{10, 10, 1}, {9, 10, 0.5f}}, 0},
      {"takes the lower neighbour", {{11, 10, 0.5f}}, 10, 10, {1, 0.5f}, 1.5f, 0,
       {{10, 10, 1}, {10, 11, 0.5f}, {11, 10, 0.5f}}, 0},
      {"skips the first sample", {}, 10, 10, {1, 0}, 0.5f, 1, {{11, 10, 0.5f}}, 0},
      // A bump already too high is not lowered; all of the soil passes over it.
      {"passes over a bump", {{10, 10, 3}}, 10, 10, {1, 0}, 1, 0, {{10, 10, 3}, {11, 10, 1}}, 0},
      {"turns at the edge", {}, 64, 10, {1, 1}, 1.5f, 0, {{64, 10, 1}, {64, 11, 0.5f}}, 0},
      {"stays in the far corner", {}, 64, 64, {1, 1}, 2, 0, {{64, 64, 2}}, 0},
      {"is gone past the corner", {}, 64, 64, {1, 1}, 2, 1, {}, 2},
      {"none to push", {}, 10, 10, {1, 1}, -1, 0, {}, -1},
      {"off the grid", {}, 65, 10, {1, 1}, 1, 0, {}, 1},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.name);
    heights.assign(grid * grid, 0.0f);
    for (const Sample &s : k.ground) h(s.column, s.row) = s.height;
    std::vector<float> before = heights;
    track_terrain->height_max = 3;
    double start = soil();
    dozer_touched touched = {};
    dozer_push_soil(k.column, k.row, k.offset, k.amount, k.skip_first, &touched);
    std::vector<float> expected = before;
    for (const Sample &s : k.expected) expected[s.column + s.row * grid] = s.height;
    for (int i = 0; i < grid * grid; i++) ASSERT_FLOAT_EQ(heights[i], expected[i]) << i % grid << "," << i / grid;
    EXPECT_NEAR(soil(), start + k.amount - k.lost, 1e-5);
    EXPECT_EQ(touched.count > 0, soil() != start);
  }
  // The height range widens with the soil; a locked terrain takes none.
  heights.assign(grid * grid, 0.0f);
  float offset[2] = {1, 0};
  dozer_push_soil(20, 20, offset, 5, 0, nullptr);
  EXPECT_EQ(track_terrain->changed, 1);
  EXPECT_FLOAT_EQ(track_terrain->height_max, 3);
  dozer_height_set(20, 21, 7, nullptr);
  dozer_height_set(20, 22, -2, nullptr);
  EXPECT_FLOAT_EQ(track_terrain->height_max, 7);
  EXPECT_FLOAT_EQ(track_terrain->height_min, -2);
  std::vector<float> before = heights;
  track_terrain->change_locked = 1;
  dozer_push_soil(30, 30, offset, 5, 0, nullptr);
  EXPECT_EQ(dozer_height_set(30, 30, 1, nullptr), 0);
  EXPECT_EQ(heights, before);
}

TEST_F(Dozer, PaintedTilesTurnTheirNeighboursCorners) {
  dozer_touched touched = {};
  EXPECT_EQ(dozer_tile_set(5, 5, 0, &touched), 1);
  EXPECT_EQ(tile(5, 5), 0);
  // Each neighbour shows dirt on the corners touching the painted tile.
  struct Neighbour {
    int x, y, mask;
  } around[] = {{4, 4, 1}, {5, 4, 3}, {6, 4, 2}, {4, 5, 5}, {6, 5, 10}, {4, 6, 4}, {5, 6, 12}, {6, 6, 8}};
  for (const Neighbour &n : around) EXPECT_EQ(tile(n.x, n.y), 2 + n.mask) << n.x << "," << n.y;
  EXPECT_EQ(tile(7, 5), 1);
  EXPECT_EQ(touched.x0, 8);
  EXPECT_EQ(touched.z0, 8);
  EXPECT_EQ(touched.x1, 14);
  EXPECT_EQ(touched.z1, 14);
  EXPECT_EQ(track_terrain->changed, 1);
  EXPECT_EQ(dozer_tile_set(5, 5, 0, nullptr), 0);

  // The next tile along: its neighbours add corners; (5, 4) has its dirt corner already.
  EXPECT_EQ(dozer_tile_set(6, 5, 0, nullptr), 1);
  EXPECT_EQ(tile(6, 4), 2 + 3);
  EXPECT_EQ(tile(5, 4), 2 + 3);
  EXPECT_EQ(tile(7, 5), 2 + 10);
  // A neighbour whose corners no tile type shows keeps its tile.
  tilemap[7 + 7 * tiles_side] = 2 + 6;
  track_terrain->tile_count = 2 + 8;  // transitions with masks 0..7 only
  EXPECT_EQ(dozer_tile_corner_fix(7, 7, 0, 8, nullptr), 0);
  EXPECT_EQ(tile(7, 7), 2 + 6);
  track_terrain->tile_count = 18;
  // The map's edges and unknown tile types.
  EXPECT_EQ(dozer_tile_set(0, 0, 0, nullptr), 1);
  EXPECT_EQ(tile(1, 1), 2 + 8);
  EXPECT_EQ(dozer_tile_set(-1, 3, 0, nullptr), 0);
  EXPECT_EQ(dozer_tile_set(32, 3, 0, nullptr), 0);
  EXPECT_EQ(dozer_tile_set(9, 9, 18, nullptr), 0);
  track_terrain->change_locked = 1;
  EXPECT_EQ(dozer_tile_set(20, 20, 0, nullptr), 0);
  EXPECT_EQ(tile(20, 20), 1);
}

// The blade set and left standing over level ground for one step, the chassis
// level and facing -z, placed so that the blade's edge runs along the sample row
// z = 56 from x = 58 to 70.
struct Sweep : Dozer {
  const float edge_z = 56;
  const int edge_row = 28;
  float edge_y = 0;
  void blade_step(float blade, int32_t mode) {
    float length = sqrtf(1 + blade * blade);
    place(64, edge_z + 7 / length);
    d->blade = blade;
    dozer_set_blade_target(d, blade);
    dozer_set_blade_mode(d, mode);
    edge_y = 7 * blade / length;
    dozer_step(d);
  }
  float edge_distance2(int column, int row) const {
    float x = column * 2.0f, z = row * 2.0f, dx = fmaxf(fabsf(x - 64) - 6, 0), dz = z - edge_z;
    return dx * dx + dz * dz;
  }
  unsigned char lit(int column, int row) const {
    terrain_light light = {{0, 1, 0}, {1, 1, 1}, {0.25f, 0.25f, 0.25f}};
    unsigned char rgb[3];
    terrain_shade_vertex(track_terrain, &light, column, row, rgb);
    return rgb[0];
  }
};

TEST_F(Sweep, CutsUnderTheRoundEdge) {
  struct Case {
    int32_t mode;
    bool keeps_soil;
  } cases[] = {{dozer_mode_cut_push, true}, {1, false}, {7, false}};
  for (const Case &k : cases) {
    SCOPED_TRACE(k.mode);
    heights.assign(grid * grid, 0.0f);
    tilemap.assign(tiles_side * tiles_side, 1);
    shading.assign(grid * grid * 3, 128);
    lowdetail_dirty[0] = 0;
    track_terrain->height_change_count = 1;
    blade_step(-0.25f, k.mode);
    ASSERT_LT(edge_y, -1.5f);
    int cut = 0;
    for (int row = 0; row < grid; row++)
      for (int column = 0; column < grid; column++) {
        float d2 = edge_distance2(column, row), hv = h(column, row);
        if (d2 < 16) {
          // The edge's underside at the sample, 4 ft radius.
          float under = edge_y + 4 - sqrtf(16 - d2);
          if (under < 0) {
            ASSERT_NEAR(hv, under, 1e-4) << column << "," << row;
            EXPECT_EQ(tile(column / 2, row / 2), 0);
            cut++;
            continue;
          }
        }
        // Elsewhere only pushed soil, behind the edge.
        if (k.keeps_soil)
          ASSERT_TRUE(hv == 0 || (hv > 0 && row * 2.0f > edge_z)) << column << "," << row;
        else
          ASSERT_EQ(hv, 0) << column << "," << row;
      }
    EXPECT_GT(cut, 20);
    if (k.keeps_soil)
      EXPECT_NEAR(soil(), 0, 1e-3);
    else
      EXPECT_LT(soil(), -10);
    EXPECT_EQ(track_terrain->height_change_count, 2);
    EXPECT_EQ(track_terrain->changed, 1);
    EXPECT_EQ(lowdetail_dirty[0], 1);
    // Reshaded where the ground changed, and nowhere far from it.
    for (int row = 0; row < grid; row++)
      for (int column = 0; column < grid; column++) {
        unsigned char s = shading[(column + row * grid) * 3];
        if (h(column, row) != 0) ASSERT_EQ(s, lit(column, row)) << column << "," << row;
        if (abs(row - edge_row) > 10 || abs(column - 32) > 14) ASSERT_EQ(s, 128) << column << "," << row;
      }
  }
}

TEST_F(Sweep, FillsUpToTheBladeAndFlattens) {
  // Push only: the samples on the edge line rise toward the edge, the excess runs
  // ahead (-z) half a cell lower per sample; nothing is cut.
  blade_step(0.1f, dozer_mode_push);
  ASSERT_GT(edge_y, 0.5f);
  int filled = 0;
  for (int row = 0; row < grid; row++)
    for (int column = 0; column < grid; column++) {
      float hv = h(column, row);
      ASSERT_GE(hv, 0);
      ASSERT_LE(hv, edge_y + 1e-4f);
      if (edge_distance2(column, row) <= 0.25f) {
        EXPECT_GT(hv, 0) << column << "," << row;
        EXPECT_EQ(tile(column / 2, row / 2), 0);
        filled++;
      } else if (hv > 0) {
        ASSERT_LT(row * 2.0f, edge_z) << column << "," << row;
      }
    }
  EXPECT_GT(filled, 4);
  EXPECT_EQ(track_terrain->height_change_count, 2);

  // A blade below the ground pushes nothing in that mode.
  heights.assign(grid * grid, 0.0f);
  blade_step(-0.25f, dozer_mode_push);
  EXPECT_EQ(soil(), 0);

  // Flatten: a 4 ft post at the edge's first sample becomes the mean of the 21 x 21
  // around it; a post beyond the edge stays.
  heights.assign(grid * grid, 0.0f);
  blade_step(0, dozer_mode_flatten);
  heights.assign(grid * grid, 0.0f);
  h(29, edge_row) = 4;
  h(10, edge_row) = 4;
  dozer_step(d);
  EXPECT_FLOAT_EQ(h(29, edge_row), 4.0f / 441);
  EXPECT_EQ(h(10, edge_row), 4);
  EXPECT_GT(h(35, edge_row), 0);
  EXPECT_EQ(h(36, edge_row), 0);
}

TEST_F(Sweep, LockedTerrainStaysAsItIs) {
  track_terrain->change_locked = 1;
  blade_step(-0.25f, dozer_mode_cut_push);
  EXPECT_EQ(soil(), 0);
  EXPECT_EQ(track_terrain->height_change_count, 1);
  EXPECT_EQ(tile(16, 13), 1);
  EXPECT_EQ(lowdetail_dirty[0], 0);
}

TEST_F(Dozer, CutsATrackAsItDrives) {
  place(64, 110);
  run(64);
  d->blade = -0.05f;
  dozer_set_blade_target(d, -0.05f);
  dozer_drive(d, 4);
  run(4 * 128);
  const dReal *c = chassis_at();
  EXPECT_LT(c[2], 100);  // still moving on
  // The blade went from z = 103 to 7 ft ahead of the chassis: on that way a cut
  // ground painted with tile 0, the cut soil pushed back into it, not lost.
  float blade_z = (float)c[2] - 7;
  int cut = 0, rows = 0;
  for (int row = (int)ceilf(blade_z / 2) + 2; row <= 51; row++, rows++) {
    if (h(32, row) < -0.1f) cut++;
    EXPECT_EQ(tile(16, row / 2), 0) << row;
  }
  EXPECT_GT(rows, 4);
  EXPECT_EQ(cut, rows);
  EXPECT_EQ(h(32, 53), 0);
  EXPECT_NEAR(soil(), 0, 0.05);
  printf("dozer at z %.2f after 4 s; cut %.3f .. %.3f ft deep on its centre line; height range %.3f .. %.3f\n",
         c[2], -h(32, 50), -h(32, 44), track_terrain->height_min, track_terrain->height_max);
}

}  // namespace
