// Thrown dirt and editor re-lighting on the shading: a mark moves the heights by its
// amount in all and darkens the ground under it, keeps the marks around it while
// re-lighting them, changes nothing while changes are locked, dithers by the tick; a
// re-lit rectangle marks exactly the low-detail textures it touches.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "terrain_fixture.h"

static const terrain_light sun = {{0.6f, 0.64f, 0.48f}, {1, 0.9f, 0.8f}, {0.3f, 0.3f, 0.35f}};

struct marked_terrain {
  terrain_holder holder;
  terrain *t;
  std::vector<float> heights;
  std::vector<unsigned char> shading, shadows, dirty;
  explicit marked_terrain(int n) : t(holder.t) {
    t->size_bits = n;
    int p = t->grid_size = fixture_grid(n);
    t->cell_size = 2;
    t->extent = 2.0f * (float)(p - 1);
    heights.resize((size_t)p * p);
    for (int j = 0; j < p; j++)
      for (int i = 0; i < p; i++) heights[(size_t)j * p + i] = 5 * sinf(i * 0.1f) + 0.2f * (float)j;
    shading.resize((size_t)p * p * 3);
    shadows.assign((size_t)p * p, 0);
    dirty.assign(8, 0);
    t->heights = heights.data(), t->shading = shading.data(), t->shadows = shadows.data();
    t->lowdetail_dirty = dirty.data();
    t->height_min = -5, t->height_max = 5 + 0.2f * (float)(p - 1);
    terrain_reshade_rect(t, &sun, 0, 0, p - 1, p - 1);
    dirty.assign(8, 0);
  }
  ~marked_terrain() { t->heights = nullptr, t->shading = t->shadows = t->lowdetail_dirty = nullptr; }
  float height_sum() const {
    double s = 0;
    for (float h : heights) s += h;
    return (float)s;
  }
  const unsigned char *rgb(int gx, int gz) const { return &shading[((size_t)gz * t->grid_size + gx) * 3]; }
};

TEST(TerrainMarks, DirtMovesTheGroundAndDarkensIt) {
  marked_terrain m(7);
  float before = m.height_sum();
  unsigned char lit[3];
  memcpy(lit, m.rgb(50, 60), 3);
  for (int k = 0; k < 64; k++) terrain_shade_mark(m.t, &sun, 100.3f, 120.7f, -0.25f, k);
  EXPECT_NEAR(m.height_sum() - before, -16.0f, 0.01f);
  EXPECT_EQ(m.t->changed, 1);
  EXPECT_LT(m.rgb(50, 60)[1], lit[1]);  // the nearest sample, darker
  // Far from the marks the shading is the lighting.
  unsigned char far[3];
  terrain_shade_vertex(m.t, &sun, 10, 10, far);
  EXPECT_EQ(memcmp(m.rgb(10, 10), far, 3), 0);
}

TEST(TerrainMarks, NeighboursKeepTheirMarks) {
  marked_terrain m(7);
  // A dark mark two samples away, then dirt next to it that tilts its slope.
  unsigned char *s = &m.shading[((size_t)60 * m.t->grid_size + 53) * 3];
  s[0] = (unsigned char)(s[0] - 40);
  int32_t before = (int32_t)s[0];
  unsigned char lit_before[3];
  terrain_shade_vertex(m.t, &sun, 53, 60, lit_before);
  terrain_shade_mark(m.t, &sun, 102, 120, 3.0f, 5);
  unsigned char lit_after[3];
  terrain_shade_vertex(m.t, &sun, 53, 60, lit_after);
  EXPECT_NE(lit_after[0], lit_before[0]);  // the slope changed under it
  EXPECT_EQ((int32_t)s[0] - (int32_t)lit_after[0], before - (int32_t)lit_before[0]);
}

TEST(TerrainMarks, LockedGroundStaysPut) {
  marked_terrain m(7);
  m.t->change_locked = 1;
  std::vector<float> heights = m.heights;
  terrain_shade_mark(m.t, &sun, 100, 100, 2.0f, 0);
  EXPECT_EQ(m.heights, heights);
  EXPECT_EQ(m.t->changed, 0);
  std::vector<unsigned char> shading = m.shading;
  m.t->change_locked = 0;
  terrain_shade_mark(m.t, &sun, 100, 100, 0.0f, 0);  // no height change: nothing at all
  EXPECT_EQ(m.shading, shading);
}

TEST(TerrainMarks, BlendDithersByTick) {
  static const float target[3] = {-32, -64, -64};
  marked_terrain m(7);
  const std::vector<unsigned char> lit = m.shading;
  auto blended = [&](int tick) {
    m.shading = lit;
    terrain_shade_blend(m.t, &sun, 40, 40, 0.3f, target, tick);
    return std::vector<unsigned char>(m.rgb(40, 40), m.rgb(40, 40) + 3);
  };
  int differs = 0;
  for (int tick = 0; tick < 32; tick++) {
    EXPECT_EQ(blended(tick), blended(tick));
    differs += blended(tick) != blended(tick + 1);
  }
  EXPECT_GT(differs, 0);
}

TEST(TerrainMarks, ReshadedRectangleMarksItsLowDetailTextures) {
  marked_terrain m(8);  // 2 x 2 low-detail textures, 448 cells each
  terrain_reshade_rect(m.t, &sun, 440, -5, 447, 20);
  EXPECT_EQ(m.dirty[0], 0x01);
  terrain_reshade_rect(m.t, &sun, 447, 447, 448, 9999);
  EXPECT_EQ(m.dirty[0], 0x0f);
}
