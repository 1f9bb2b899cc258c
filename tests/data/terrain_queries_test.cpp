// The surface queries on in-memory grids: the sampler at vertices, cell centres and
// outside the grid, its continuity across every cell edge and diagonal, coordinates
// no grid holds, normals, the seated orientation, the smoothed height and tiles.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "terrain_fixture.h"

// A terrain record over a grid of the given heights, N = 7, without any file.
struct grid_terrain {
  terrain_holder holder;
  std::vector<float> heights;
  std::vector<unsigned char> tiles;
  terrain *t;
  int p;
  explicit grid_terrain(float cell, float (*height)(int, int)) : t(holder.t) {
    t->size_bits = 7;
    p = t->grid_size = fixture_grid(7);
    t->cell_size = cell;
    t->extent = cell * (float)(p - 1);
    heights.resize((size_t)p * p);
    for (int j = 0; j < p; j++)
      for (int i = 0; i < p; i++) heights[(size_t)j * p + i] = height(i, j);
    tiles.resize(128 * 128);
    for (size_t k = 0; k < tiles.size(); k++) tiles[k] = (unsigned char)(k % 251);
    t->heights = heights.data();
    t->tilemap = tiles.data();
  }
  ~grid_terrain() { t->heights = nullptr, t->tilemap = nullptr; }
  float h(int i, int j) const { return heights[(size_t)j * p + i]; }
};

static float rough(int i, int j) { return (float)((i * 7919 + j * 104729 + i * j * 31) % 1000) * 0.1f; }
static float flat(int, int) { return 12.5f; }
static float slope(int i, int j) { return 0.25f * (float)i - 0.5f * (float)j; }

TEST(TerrainQueries, VerticesAndCellCentres) {
  grid_terrain g(3.0f, rough);
  for (int j : {0, 1, 2, 100, 255})
    for (int i : {0, 1, 5, 200, 256}) EXPECT_EQ(terrain_height_at(g.t, 3.0f * i, 3.0f * j), g.h(i, j));
  // Odd cell: the diagonal from (i+1, j) to (i, j+1); even cell: from (i, j) to (i+1, j+1).
  EXPECT_FLOAT_EQ(terrain_height_at(g.t, 3.0f * 4.5f, 3.0f * 7.5f), (g.h(5, 7) + g.h(4, 8)) / 2);
  EXPECT_FLOAT_EQ(terrain_height_at(g.t, 3.0f * 4.5f, 3.0f * 8.5f), (g.h(4, 8) + g.h(5, 9)) / 2);
}

TEST(TerrainQueries, OutsideReadsTheEdges) {
  grid_terrain g(2.0f, rough);
  float e = g.t->extent;
  EXPECT_EQ(terrain_height_at(g.t, -1.0f, 0), g.h(0, 0));  // column -1, clamped
  EXPECT_EQ(terrain_height_at(g.t, -1.0f, 2.0f * 10), g.h(0, 10));
  EXPECT_EQ(terrain_height_at(g.t, e + 7, 2.0f * 10), g.h(256, 10));
  EXPECT_EQ(terrain_height_at(g.t, e + 7, e + 7), g.h(256, 256));
  EXPECT_FLOAT_EQ(terrain_height_at(g.t, -50, 2.0f * 10.5f), terrain_height_at(g.t, 0, 2.0f * 10.5f));
}

TEST(TerrainQueries, CoordinatesNoGridHoldsAreSafe) {
  grid_terrain g(2.0f, rough);
  const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
  struct {
    float x, z;
    int i, j;  // the edge sample the query must read
  } cases[] = {
      {nan, 0, 0, 0},       {0, nan, 0, 0},       {inf, 0, 256, 0},      {-inf, -inf, 0, 0},
      {1e30f, 4, 256, 2},   {-1e30f, 4, 0, 2},    {4, 3e38f, 2, 256},    {inf, inf, 256, 256},
      {2147483648.0f, 0, 256, 0},
  };
  for (auto &c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << " " << c.z);
    EXPECT_EQ(terrain_height_at(g.t, c.x, c.z), g.h(c.i, c.j));
    float n[3];
    terrain_normal_at(g.t, c.x, c.z, n);
    EXPECT_TRUE(std::isfinite(n[0]) && std::isfinite(n[1]) && std::isfinite(n[2]));
    EXPECT_EQ(n[1], 4.0f);
    EXPECT_TRUE(std::isfinite(terrain_smoothed_height(g.t, c.x, c.z, 10)));
    EXPECT_TRUE(std::isfinite(terrain_smoothed_height(g.t, 100, 100, c.x)));
    int tile = terrain_tile_at(g.t, c.x, c.z);
    EXPECT_TRUE(tile >= 0 && tile < 251);
  }
}

// Walks lines that cross cell edges, both diagonals and vertices in small steps: no
// step may change the height by more than the steepest slope allows.
TEST(TerrainQueries, SamplerIsContinuous) {
  grid_terrain g(2.0f, rough);
  float c = g.t->cell_size, step = c / 512;
  float steepest = 0;
  for (int j = 0; j + 1 < g.p; j++)
    for (int i = 0; i + 1 < g.p; i++)
      steepest = std::max({steepest, std::fabs(g.h(i + 1, j) - g.h(i, j)), std::fabs(g.h(i, j + 1) - g.h(i, j)),
                           std::fabs(g.h(i + 1, j + 1) - g.h(i, j)), std::fabs(g.h(i + 1, j) - g.h(i, j + 1))});
  float allowed = 2 * steepest / c * step * 1.5f + 1e-3f;
  struct {
    float x0, z0, dx, dz;
  } lines[] = {
      {0.3f, 5.1f, 1, 0},     // across vertical edges
      {7.7f, 0.2f, 0, 1},     // across horizontal edges
      {0.05f, 0.0f, 1, 1},    // along and across diagonals
      {30.1f, 0.07f, -1, 1},  // the other diagonals
      {10.0f, 10.0f, 1, 0.5f},
      {-6.0f, 20.0f, 1, 0},   // in from outside
  };
  for (auto &l : lines) {
    float previous = terrain_height_at(g.t, l.x0, l.z0);
    for (int k = 1; k < 20000; k++) {
      float x = l.x0 + l.dx * step * k, z = l.z0 + l.dz * step * k;
      float h = terrain_height_at(g.t, x, z);
      ASSERT_LE(std::fabs(h - previous), allowed * std::max(std::fabs(l.dx), std::fabs(l.dz)))
          << "at " << x << ", " << z;
      previous = h;
    }
  }
}

TEST(TerrainQueries, NormalsOfPlanes) {
  grid_terrain f(3.0f, flat);
  for (auto p : {std::pair{1.2f, 1.7f}, std::pair{4.4f, 1.1f}, std::pair{-9.0f, 900.0f}}) {
    float n[3];
    terrain_normal_at(f.t, p.first, p.second, n);
    EXPECT_EQ(n[0], 0.0f);
    EXPECT_EQ(n[1], 9.0f);
    EXPECT_EQ(n[2], 0.0f);
  }
  // h = 0.25 i - 0.5 j: slopes 0.25 / c and -0.5 / c; normal c^2 (-sx, 1, -sz).
  grid_terrain s(2.0f, slope);
  for (float x = 0.3f; x < 20; x += 0.77f) {
    float n[3];
    terrain_normal_at(s.t, x, 10.6f - x * 0.3f, n);
    EXPECT_FLOAT_EQ(n[0], -4 * 0.125f);
    EXPECT_FLOAT_EQ(n[1], 4);
    EXPECT_FLOAT_EQ(n[2], 4 * 0.25f);
  }
}

TEST(TerrainQueries, OrientBasis) {
  grid_terrain f(2.0f, flat);
  terrain *saved = track_terrain;
  track_terrain = f.t;
  float m[9];
  terrain_orient_basis(m, 50, 60, 0);
  float identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  for (int k = 0; k < 9; k++) EXPECT_NEAR(m[k], identity[k], 1e-6f);
  terrain_orient_basis(m, 50, 60, 1.5707964f);  // faces -z
  EXPECT_NEAR(m[6], -1, 1e-6f);
  grid_terrain s(2.0f, slope);
  track_terrain = s.t;
  terrain_orient_basis(m, 50.3f, 60.2f, 0.7f);
  // The y column is the unit surface normal (-0.125, 1, 0.25) normalised.
  float length = sqrtf(0.125f * 0.125f + 1 + 0.25f * 0.25f);
  EXPECT_NEAR(m[1], -0.125f / length, 1e-5f);
  EXPECT_NEAR(m[4], 1 / length, 1e-5f);
  EXPECT_NEAR(m[7], 0.25f / length, 1e-5f);
  for (int c = 0; c < 3; c++)
    EXPECT_NEAR(m[c] * m[c] + m[3 + c] * m[3 + c] + m[6 + c] * m[6 + c], 1, 1e-5f);
  EXPECT_NEAR(m[0] * m[1] + m[3] * m[4] + m[6] * m[7], 0, 1e-5f);
  track_terrain = saved;
}

TEST(TerrainQueries, SmoothedHeight) {
  grid_terrain g(2.0f, rough);
  // Radius 0 at a vertex: that vertex alone (its neighbours are one cell away).
  EXPECT_FLOAT_EQ(terrain_smoothed_height(g.t, 20, 40, 0), g.h(10, 20));
  // Radius 0 half a cell along x: the two vertices at weight 1/2, the rest 0.
  EXPECT_FLOAT_EQ(terrain_smoothed_height(g.t, 21, 40, 0), (g.h(10, 20) + g.h(11, 20)) / 2);
  grid_terrain f(2.0f, flat);
  EXPECT_FLOAT_EQ(terrain_smoothed_height(f.t, 100, 100, 10), 12.5f);
  EXPECT_FLOAT_EQ(terrain_smoothed_height(f.t, -40, 600, 10), 12.5f);
  EXPECT_NEAR(terrain_smoothed_height(f.t, 100, 100, 1e30f), 12.5f, 1e-3f);  // a radius as wide as the terrain
}

TEST(TerrainQueries, TileUnderAPoint) {
  grid_terrain g(2.0f, rough);
  EXPECT_EQ(terrain_tile_at(g.t, 0, 0), g.tiles[0]);
  EXPECT_EQ(terrain_tile_at(g.t, 3.9f, 0), g.tiles[0]);
  EXPECT_EQ(terrain_tile_at(g.t, 4.0f, 0), g.tiles[1]);
  EXPECT_EQ(terrain_tile_at(g.t, 4.0f, 8.1f), g.tiles[1 + 2 * 128]);
  EXPECT_EQ(terrain_tile_at(g.t, 1e9f, 1e9f), g.tiles[128 * 128 - 1]);
  EXPECT_EQ(terrain_tile_at(g.t, -5, 4.5f), g.tiles[128]);
}
