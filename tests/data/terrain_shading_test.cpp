// Lighting one sample (also at the border and with a sun vector of no length), and
// the low-detail textures: which one holds a grid line, its texture coordinates up to
// its far edge, and the texels it is filled with.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "terrain_fixture.h"

struct lit_terrain {
  terrain_holder holder;
  terrain *t;
  std::vector<float> heights;
  std::vector<unsigned char> shading, shadows;
  lit_terrain(int n, float (*height)(int, int)) : t(holder.t) {
    t->size_bits = n;
    int p = t->grid_size = fixture_grid(n);
    t->cell_size = 2;
    t->extent = 2.0f * (float)(p - 1);
    heights.resize((size_t)p * p);
    for (int j = 0; j < p; j++)
      for (int i = 0; i < p; i++) heights[(size_t)j * p + i] = height(i, j);
    shading.resize((size_t)p * p * 3);
    for (size_t k = 0; k < shading.size(); k++) shading[k] = (unsigned char)(k / 3 % 251 + k % 3);
    shadows.assign((size_t)p * p, 0);
    t->heights = heights.data();
    t->shading = shading.data();
    t->shadows = shadows.data();
  }
  ~lit_terrain() { t->heights = nullptr, t->shading = t->shadows = nullptr; }
};

static float flat(int, int) { return 4; }
static float ramp(int i, int j) { return 0.7f * (float)i + 0.3f * (float)j; }

static std::vector<int> shade(const terrain *t, const terrain_light &light, int gx, int gz) {
  unsigned char rgb[3];
  terrain_shade_vertex(t, &light, gx, gz, rgb);
  return {rgb[0], rgb[1], rgb[2]};
}

TEST(TerrainShading, BorderSamplesAreLitLikeTheirPlane) {
  terrain_light sun = {{0.6f, 0.64f, -0.48f}, {1, 0.8f, 0.5f}, {0.2f, 0.2f, 0.4f}};
  lit_terrain r(7, ramp);
  int last = r.t->grid_size - 1;
  std::vector<int> inside = shade(r.t, sun, 100, 77);
  // The plane's normal lights it evenly; at the border some neighbours coincide with
  // the sample and must add nothing rather than a NaN.
  struct {
    int gx, gz;
  } border[] = {{0, 0}, {last, last}, {0, last}, {last, 0}, {0, 50}, {50, 0}, {last, 9}, {-40, 5000}};
  for (auto b : border) {
    std::vector<int> rgb = shade(r.t, sun, b.gx, b.gz);
    for (int k = 0; k < 3; k++) EXPECT_NEAR(rgb[k], inside[k], 1) << b.gx << ", " << b.gz;
  }
  lit_terrain f(7, flat);
  terrain_light overhead = {{0, 1, 0}, {1, 1, 1}, {0, 0, 0}};
  EXPECT_EQ(shade(f.t, overhead, 0, 0), (std::vector<int>{127, 127, 127}));
  f.shadows[5 + 6 * f.t->grid_size] = 255;
  EXPECT_EQ(shade(f.t, overhead, 5, 6), (std::vector<int>{0, 0, 0}));
}

TEST(TerrainShading, SunWithoutDirectionLightsFromTheDefault) {
  lit_terrain r(7, ramp);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  terrain_light standard = {{0.57735027f, 0.57735027f, 0.57735027f}, {1, 1, 1}, {0.1f, 0.1f, 0.1f}};
  std::vector<int> expected = shade(r.t, standard, 30, 40);
  for (terrain_light light : {terrain_light{{0, 0, 0}, {1, 1, 1}, {0.1f, 0.1f, 0.1f}},
                              terrain_light{{nan, 1, 0}, {1, 1, 1}, {0.1f, 0.1f, 0.1f}}}) {
    EXPECT_EQ(shade(r.t, light, 30, 40), expected);
  }
  // Colours beyond any byte saturate instead of wrapping.
  terrain_light bright = {{0, 1, 0}, {9, nan, -3}, {0, 0, 0}};
  EXPECT_EQ(shade(r.t, bright, 30, 40), (std::vector<int>{255, 0, 0}));
}

TEST(TerrainShading, LowdetailIndexAndCoordinates) {
  lit_terrain r(8, flat);  // 512 cells: textures at 0 (512 texels) and 448 (128 texels)
  ASSERT_EQ(terrain_lowdetail_count(r.t), 2);
  r.t->lowdetail_texel_scale = 1.0f / 128;
  struct {
    int g, index;
  } lines[] = {{-5, 0}, {0, 0}, {447, 0}, {448, 1}, {512, 1}, {100000, 1}};
  for (auto l : lines) EXPECT_EQ(terrain_lowdetail_index(r.t, l.g), l.index) << l.g;
  // A piece of texture 0 that ends on grid line 448 reads texel 480 there, not texel 32.
  EXPECT_FLOAT_EQ(terrain_lowdetail_coord(r.t, 0, 448), 480.5f / 512);
  EXPECT_FLOAT_EQ(terrain_lowdetail_coord(r.t, 0, 0), 32.5f / 512);
  EXPECT_FLOAT_EQ(terrain_lowdetail_coord(r.t, 1, 448), 32.5f / 128);
  EXPECT_FLOAT_EQ(terrain_lowdetail_coord(r.t, 1, 512), 96.5f / 128);
}

TEST(TerrainShading, LowdetailFill) {
  lit_terrain r(8, flat);
  int p = r.t->grid_size;
  auto texel = [&](int w, int i, int j) { return r.t->scratch + ((size_t)j * w + i) * 3; };
  auto sample = [&](int gx, int gz) { return r.shading.data() + ((size_t)gz * p + gx) * 3; };
  struct {
    int column, row, width, height;
  } cases[] = {{0, 0, 512, 512}, {1, 0, 128, 512}, {1, 1, 128, 128}};
  for (auto c : cases) {
    int w, h;
    terrain_lowdetail_fill(r.t, c.column, c.row, &w, &h);
    EXPECT_EQ(w, c.width);
    EXPECT_EQ(h, c.height);
    int x0 = c.column * 448 - 32, z0 = c.row * 448 - 32;
    for (auto [i, j] : {std::pair{0, 0}, std::pair{32, 32}, std::pair{w - 1, h - 1}, std::pair{40, h - 1}}) {
      int gx = std::clamp(x0 + i, 0, p - 1), gz = std::clamp(z0 + j, 0, p - 1);
      EXPECT_EQ(memcmp(texel(w, i, j), sample(gx, gz), 3), 0) << i << ", " << j;
    }
  }
  // The mip chain follows level 0.
  int w, h;
  terrain_lowdetail_fill(r.t, 1, 1, &w, &h);
  const unsigned char *level1 = r.t->scratch + (size_t)w * h * 3;
  const unsigned char *a = texel(w, 0, 0), *b = texel(w, 1, 0), *c = texel(w, 0, 1), *d = texel(w, 1, 1);
  EXPECT_NEAR(level1[0], (a[0] + b[0] + c[0] + d[0]) / 4.0, 1.0);
}
