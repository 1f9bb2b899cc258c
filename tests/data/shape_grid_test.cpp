// The statue grid: which cells a statue's bounding square lands in, at the borders of
// the grid's middle three quarters and far outside them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "data/terrain.h"
#include "data/track_objects.h"
#include "test_support.h"

static terrain ground;
static float flat_heights[9];

class StatueGrid : public testing::Test {
 protected:
  void SetUp() override {
    ground.heights = flat_heights;
    ground.grid_size = 3;
    ground.cell_size = 512;
    ground.extent = 1024;
    track_terrain = &ground;
    growable_array_init(&statues, sizeof(statue));
    for (growable_array &cell : statue_grid) growable_array_init(&cell, sizeof(int32_t));
    test_write_file(test_qz_home + "/r10.shp", "1\n0 0 0 10 1 1 1\n");
    test_write_file(test_qz_home + "/none.shp", "0\n");
    test_write_file(test_qz_home + "/huge.shp", "1\n0 0 0 5000 1 1 1\n");
  }
  void TearDown() override {
    for (int32_t i = 0; i < statues.count; i++) free(((statue *)statues.data)[i].shape);
    growable_array_free(&statues);
    for (growable_array &cell : statue_grid) growable_array_free(&cell);
  }
  // Places a statue straight into the array, as the loader's statue_add would.
  static int32_t place(float x, float z, const char *shape_file) {
    statue s = {};
    s.x = x;
    s.z = z;
    if (shape_file) s.shape = shape_instance_new(shape_file);
    vemo_array_append(&statues, &s);
    return statues.count - 1;
  }
  // The cells, as row * 8 + column, that list the statue.
  static std::vector<int> cells_of(int32_t index) {
    std::vector<int> found;
    for (int k = 0; k < statue_grid_cells; k++)
      for (int32_t i = 0; i < statue_grid[k].count; i++)
        if (((int32_t *)statue_grid[k].data)[i] == index) found.push_back(k);
    return found;
  }
};

TEST_F(StatueGrid, CellOfACoordinate) {
  const struct {
    float c;
    int cell;
  } cases[] = {
      {64, 0},  {54, 0},   {74, 0},      // left border of the grid: E / 8
      {224, 1},                          // E / 8 + one cell of 3E / 32
      {502, 3}, {522, 4},  {512, 4},     // 3.90, 4.10, exactly 4
      {895, 7}, {896, 7},  {1024, 7},    // right border 7E / 8 and beyond
      {-1e30f, 0}, {1e30f, 7},
      {-INFINITY, 0}, {INFINITY, 7}, {NAN, 0},
  };
  for (const auto &c : cases) EXPECT_EQ(statue_grid_cell(1024, c.c), c.cell) << c.c;
}

TEST_F(StatueGrid, StatuesLandInEveryCellTheirSquareTouches) {
  const struct {
    float x, z;
    const char *shape;
    std::vector<int> cells;
  } cases[] = {
      {64, 64, "@r10.shp", {0}},                    // at the left and top border: column 0 only
      {512, 64, "@r10.shp", {3, 4}},                // x - r in column 3, x + r in column 4
      {512, 512, "@r10.shp", {27, 28, 35, 36}},     // four cells around the centre
      {300, 700, "@none.shp", {5 * 8 + 1}},         // no spheres: the one cell under it
      {-5000, 9000, "@r10.shp", {7 * 8 + 0}},       // far outside: the edge cells
      {9000, -5000, "@r10.shp", {7}},
      {700, 300, nullptr, {}},                      // no shape: not entered
  };
  for (const auto &c : cases) {
    int32_t i = place(c.x, c.z, c.shape);
    statue_grid_insert(i);
    EXPECT_EQ(cells_of(i), c.cells) << c.x << ", " << c.z;
  }
  int32_t all = place(512, 512, "@huge.shp");
  statue_grid_insert(all);
  EXPECT_EQ(cells_of(all).size(), (size_t)statue_grid_cells);
  statue_grid_insert(statues.count);  // no such statue
  statue_grid_insert(-1);
  EXPECT_EQ(cells_of(statues.count).size() + cells_of(-1).size(), 0u);
}

TEST_F(StatueGrid, RebuildFollowsMovedStatuesInIndexOrder) {
  int32_t a = place(512, 64, "@r10.shp"), b = place(530, 64, "@r10.shp");
  statue_grid_insert(b);
  statue_grid_insert(a);
  ((statue *)statues.data)[a].x = 64;
  statue_grid_rebuild();
  EXPECT_EQ(cells_of(a), std::vector<int>{0});
  ASSERT_EQ(statue_grid[4].count, 1);
  EXPECT_EQ(((int32_t *)statue_grid[4].data)[0], b);
  ((statue *)statues.data)[a].x = 530;
  statue_grid_rebuild();
  ASSERT_EQ(statue_grid[4].count, 2);
  EXPECT_EQ(((int32_t *)statue_grid[4].data)[0], a);
  EXPECT_EQ(((int32_t *)statue_grid[4].data)[1], b);
  EXPECT_EQ(statue_grid[0].count, 0);
}
