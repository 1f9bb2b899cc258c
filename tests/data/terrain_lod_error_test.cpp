// The resumable split-value pass: any budget gives the values of one whole pass,
// it answers 0 until done and 1 at once afterwards, it starts again after a height
// change, and a node's value comes from its height error as the quadtree needs.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "terrain_fixture.h"

struct pass_terrain {
  terrain_holder holder;
  terrain *t;
  std::vector<float> heights, current, fresh;
  int32_t nodes;
  explicit pass_terrain(int n, float (*height)(int, int)) : t(holder.t) {
    t->size_bits = n;
    t->grid_size = fixture_grid(n);
    t->cell_size = 2;
    t->extent = 2.0f * (float)(t->grid_size - 1);
    t->lod_tolerance = 0.0025f;
    t->height_change_count = 1;
    heights.resize((size_t)t->grid_size * t->grid_size);
    for (int j = 0; j < t->grid_size; j++)
      for (int i = 0; i < t->grid_size; i++) heights[(size_t)j * t->grid_size + i] = height(i, j);
    nodes = terrain_node_count(n);
    current.assign(nodes, -1);
    fresh.assign(nodes, -2);
    t->heights = heights.data();
    t->node_values = current.data();
    t->node_values_new = fresh.data();
  }
  ~pass_terrain() { t->heights = t->node_values = t->node_values_new = nullptr; }
  std::vector<float> values() const { return std::vector<float>(t->node_values, t->node_values + nodes); }
  // Runs the pass to its end with the budget; the number of calls it took.
  int run(int32_t budget) {
    int calls = 1;
    while (!terrain_compute_node_errors(t, budget)) calls++;
    return calls;
  }
};

static float hills(int i, int j) { return 20 * sinf(i * 0.05f) * cosf(j * 0.031f) + (float)((i * 131 + j * 71) % 17) * 0.1f; }
static float flat(int, int) { return 3; }

TEST(TerrainLodError, AnyBudgetGivesTheWholePass) {
  pass_terrain whole(7, hills);
  EXPECT_EQ(whole.run(2147483647), 1);
  std::vector<float> expected = whole.values();
  for (int32_t budget : {1, 7, 1000}) {
    SCOPED_TRACE(budget);
    pass_terrain part(7, hills);
    int calls = part.run(budget);
    EXPECT_GT(calls, 1);
    EXPECT_EQ(part.values(), expected);
  }
}

TEST(TerrainLodError, CompletePassAnswersAtOnce) {
  pass_terrain p(7, hills);
  EXPECT_EQ(terrain_compute_node_errors(p.t, 1000), 0);
  p.run(1000);
  EXPECT_EQ(p.t->pass_target, 1);
  float *values = p.t->node_values;
  EXPECT_EQ(terrain_compute_node_errors(p.t, 1), 1);
  EXPECT_EQ(p.t->node_values, values);  // nothing swapped
}

TEST(TerrainLodError, HeightChangeStartsANewPass) {
  pass_terrain p(7, flat);
  p.run(2147483647);
  std::vector<float> before = p.values();
  p.heights[129 + 129 * p.t->grid_size] = 50;
  p.t->height_change_count++;
  EXPECT_EQ(terrain_compute_node_errors(p.t, 100), 0);
  EXPECT_EQ(p.values(), before);  // the old values stay in use meanwhile
  p.run(100);
  EXPECT_EQ(p.t->pass_target, 2);
  EXPECT_GT(p.values()[0], before[0]);
}

TEST(TerrainLodError, NodeValuesFollowTheHeightError) {
  pass_terrain p(7, flat);
  // A spike at the centre sample of finest node (10, 20): every corner stays at 3.
  int p_side = p.t->grid_size;
  p.heights[21 + 41 * p_side] = 3 + 0.5f;
  p.run(2147483647);
  int32_t n = 7, finest = terrain_node_offset(n);
  float half_diagonal = p.t->extent * 0.70710678f / 128;
  float spike = 0.5f / 0.0025f + half_diagonal;
  EXPECT_FLOAT_EQ(p.t->node_values[finest + 10 + (20 << n)], spike * spike);
  EXPECT_FLOAT_EQ(p.t->node_values[finest + 100 + (100 << n)], half_diagonal * half_diagonal);
  // Parents are never below their children, up to the root.
  for (int32_t i = n - 1; i >= 0; i--)
    for (int32_t z = 0; z < (1 << i); z++)
      for (int32_t x = 0; x < (1 << i); x++)
        for (int c = 0; c < 4; c++)
          ASSERT_GE(p.t->node_values[terrain_node_offset(i) + x + (z << i)],
                    p.t->node_values[terrain_node_offset(i + 1) + 2 * x + (c & 1) + ((2 * z + (c >> 1)) << (i + 1))]);
}

TEST(TerrainLodError, NodeAddressing) {
  int32_t offsets[] = {0, 1, 5, 21, 85, 341};
  for (int i = 0; i < 6; i++) EXPECT_EQ(terrain_node_offset(i), offsets[i]);
  EXPECT_EQ(terrain_node_count(7), 4 * 128 * 128 / 3);
  EXPECT_EQ(terrain_node_count(12), 4 * 4096 * 4096 / 3);
}
