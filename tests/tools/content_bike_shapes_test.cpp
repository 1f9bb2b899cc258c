// The bike collision shapes "base.vrk" ships, read through the game's shape cache and
// placed on the bodies of a 250 at rest: riding, only the frame can reach the ground
// and the rider touches no part; on its side a bike rests on its bars and frame.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "data/shape.h"
#include "test_support.h"

namespace {

// A sphere in the build frame (the bike at rest, facing -z), with the part it belongs to.
struct placed_ball {
  float centre[3], radius;
  std::string part;
};

struct part_row {
  const char *file, *part;
  int count;
  float body[3];  // the body's centre in the build frame
};

const part_row parts[] = {
    {"@generic_frame.shp", "frame", 12, {0, 1.98f, 3.6f}},
    {"@generic_fork_upper.shp", "fork upper", 6, {0, 2.9f, 2.16f}},
    {"@generic_fork_lower.shp", "fork lower", 5, {0, 1.77f, 1.59f}},
    {"@generic_swingarm.shp", "swingarm", 4, {0, 1.34f, 4.99f}},
    {"@front_wheel.shp", "front wheel", 8, {0, 1.09f, 1.11f}},
    {"@rear_wheel.shp", "rear wheel", 8, {0, 1.04f, 6.0f}},
    {"@generic_rider.shp", "rider", 6, {0, 4.5f, 4.12f}},
};

class BikeShapes : public testing::Test {
 protected:
  void SetUp() override {
    if (!test_file_exists(TARVEX_DATA_DIR "/base.vrk")) GTEST_SKIP() << "build the gamedata target";
    setenv("QZ_HOME", TARVEX_DATA_DIR, 1);
    for (const part_row &p : parts) {
      const shape *s = shape_load(p.file);
      ASSERT_NE(s, nullptr) << p.file;
      EXPECT_EQ(s->sphere_count, p.count) << p.file;
      for (int i = 0; i < s->sphere_count; i++) {
        const shape_sphere &b = s->spheres[i];
        EXPECT_GT(b.friction, 0) << p.file;
        EXPECT_GT(b.spring, 0) << p.file;
        balls.push_back({{p.body[0] + b.centre[0], p.body[1] + b.centre[1], p.body[2] + b.centre[2]},
                         b.radius,
                         p.part});
      }
    }
  }
  std::vector<placed_ball> balls;
};

double det3(const double m[3][3]) {
  return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
         m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
}

double edge(const double *p, const double *a, const double *b) {
  return (p[0] - b[0]) * (a[1] - b[1]) - (a[0] - b[0]) * (p[1] - b[1]);
}

}  // namespace

TEST_F(BikeShapes, RidingOnlyTheFrameNearsTheGroundAndTheRiderTouchesNoPart) {
  for (const placed_ball &b : balls) {
    if (b.part == "frame" || b.part == "front wheel" || b.part == "rear wheel") continue;
    EXPECT_GT(b.centre[1] - b.radius, 0.75f) << b.part;  // room for the suspension to compress
  }
  for (const placed_ball &r : balls) {
    if (r.part != "rider") continue;
    for (const placed_ball &b : balls) {
      if (b.part == "rider") continue;
      float d2 = 0;
      for (int k = 0; k < 3; k++) d2 += (r.centre[k] - b.centre[k]) * (r.centre[k] - b.centre[k]);
      EXPECT_GT(d2, (r.radius + b.radius) * (r.radius + b.radius)) << "rider on the " << b.part;
    }
  }
}

// Lying on one side the ground is a plane x = a + b y + c z under the parts' outer
// points; the facet that carries the centre of mass is what the bike rests on. The
// wheels (tori of tyre radius 1/3) must stay off it.
TEST_F(BikeShapes, OnItsSideABikeRestsOnItsBarsAndFrame) {
  const double centre_of_mass[2] = {1.9, 3.7};  // y, z of a riderless 250
  for (int side = -1; side <= 1; side += 2) {
    SCOPED_TRACE(side);
    struct point {
      double x, yz[2];
      std::string part;
    };
    std::vector<point> points;
    for (const placed_ball &b : balls)
      if (b.part != "rider" && b.part != "front wheel" && b.part != "rear wheel")
        points.push_back({side * b.centre[0] + b.radius, {b.centre[1], b.centre[2]}, b.part});
    const float tyre[2][3] = {{1.09f, 1.11f, 0.8333f}, {1.04f, 6.0f, 0.75f}};
    for (const auto &w : tyre)
      for (int k = 0; k < 24; k++)
        points.push_back({1.0 / 3,
                          {w[0] + w[2] * cos(k * M_PI / 12), w[1] + w[2] * sin(k * M_PI / 12)},
                          "wheel"});
    std::vector<std::string> resting;
    size_t n = points.size();
    for (size_t i = 0; i < n; i++)
      for (size_t j = i + 1; j < n; j++)
        for (size_t k = j + 1; k < n; k++) {
          const point *t[3] = {&points[i], &points[j], &points[k]};
          double d1 = edge(centre_of_mass, t[0]->yz, t[1]->yz), d2 = edge(centre_of_mass, t[1]->yz, t[2]->yz),
                 d3 = edge(centre_of_mass, t[2]->yz, t[0]->yz);
          if ((d1 < 0 || d2 < 0 || d3 < 0) && (d1 > 0 || d2 > 0 || d3 > 0)) continue;
          double m[3][3], plane[3];
          for (int r = 0; r < 3; r++) m[r][0] = 1, m[r][1] = t[r]->yz[0], m[r][2] = t[r]->yz[1];
          double det = det3(m);
          if (std::abs(det) < 1e-9) continue;
          for (int c = 0; c < 3; c++) {
            double mc[3][3];
            for (int r = 0; r < 3; r++)
              for (int q = 0; q < 3; q++) mc[r][q] = q == c ? t[r]->x : m[r][q];
            plane[c] = det3(mc) / det;
          }
          bool under = true;
          for (const point &p : points)
            under = under && p.x <= plane[0] + plane[1] * p.yz[0] + plane[2] * p.yz[1] + 1e-9;
          if (under)
            for (const point *p : t) resting.push_back(p->part);
        }
    ASSERT_FALSE(resting.empty());
    bool bars = false;
    for (const std::string &part : resting) {
      EXPECT_TRUE(part == "frame" || part == "fork upper") << part;
      bars = bars || part == "fork upper";
    }
    EXPECT_TRUE(bars);
  }
}
