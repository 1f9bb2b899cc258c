// Which statues a pass draws, without a window: the distance limit of low model
// detail (20 m^2 feet up to detail 10, none above) and the models each pass takes.
#include <gtest/gtest.h>

#include "data/model.h"
#include "render/object_draw.h"

TEST(StatueDetail, LowDetailDropsFarStatuesAndAboveTenNone) {
  const float eye[3] = {0, 10, 0};
  const struct {
    float detail;
    float distance;  // feet along x from the eye
    int drawn;
  } cases[] = {
      {10, 2000, 1},   {10, 2000.5f, 0}, {11, 1e6f, 1}, {100, 1e6f, 1},
      {5, 500, 1},     {5, 501, 0},      {0, 0, 1},     {0, 0.01f, 0},
      {10.5f, 1e5f, 1},
  };
  for (const auto &c : cases) {
    statue s = {};
    s.x = c.distance;
    s.y = 10;
    EXPECT_EQ(statue_within_detail(&s, eye, c.detail), c.drawn) << c.detail << " " << c.distance;
  }
  // The distance is measured in all three axes.
  statue high = {};
  high.y = 10 + 1500;
  high.z = 1500;
  EXPECT_EQ(statue_within_detail(&high, eye, 10), 0);
}

TEST(StatuePass, TheLitPassTakesEveryModelTheEnvironmentPassOnlyReflectiveOnes) {
  model plain = {}, shiny = {};
  shiny.translucent = 1;
  const struct {
    model *m;
    int lit, environment;
  } cases[] = {{nullptr, 0, 0}, {&plain, 1, 0}, {&shiny, 1, 1}};
  for (const auto &c : cases) {
    statue s = {};
    s.model = c.m;
    EXPECT_EQ(statue_in_pass(&s, 0), c.lit);
    EXPECT_EQ(statue_in_pass(&s, 1), c.environment);
  }
}
