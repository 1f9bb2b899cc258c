// The torus and sphere depths on random poses against a brute-force measure: the
// triangle sampled densely and each sample's distance to the ring circle (or the
// sphere's centre) taken in closed form, the ring sampled densely where it cuts the
// face.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <string>

#include "sim/collide_geometry.h"

struct pose_rng {
  std::mt19937 engine{20261219};
  float uniform(float low, float high) { return std::uniform_real_distribution<float>(low, high)(engine); }
  void unit(float v[3]) {
    for (;;) {
      for (int k = 0; k < 3; k++) v[k] = uniform(-1, 1);
      float s = v[0] * v[0] + v[1] * v[1] + v[2] * v[2];
      if (s > 0.01f && s <= 1) {
        s = sqrtf(s);
        for (int k = 0; k < 3; k++) v[k] /= s;
        return;
      }
    }
  }
};

static double dot(const double a[3], const double b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// A ground-like triangle: 1 to 4 feet across, face normal up, never a sliver.
struct test_triangle {
  float v[9];
  double n[3];  // unit face normal
};

static test_triangle random_triangle(pose_rng &rng) {
  for (;;) {
    test_triangle t;
    for (int k = 0; k < 3; k++) {
      t.v[3 * k] = rng.uniform(-2, 2);
      t.v[3 * k + 1] = rng.uniform(-0.7f, 0.7f);
      t.v[3 * k + 2] = rng.uniform(-2, 2);
    }
    double e1[3], e2[3];
    for (int k = 0; k < 3; k++) {
      e1[k] = t.v[3 + k] - t.v[k];
      e2[k] = t.v[6 + k] - t.v[k];
    }
    double n[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0]};
    double area2 = sqrt(dot(n, n));
    double longest = 0;
    for (int i = 0; i < 3; i++) {
      double d[3];
      for (int k = 0; k < 3; k++) d[k] = t.v[3 * ((i + 1) % 3) + k] - t.v[3 * i + k];
      longest = fmax(longest, sqrt(dot(d, d)));
    }
    if (area2 < 0.4 * longest * longest || fabs(n[1]) < 0.5 * area2) continue;
    if (n[1] < 0) {  // make the winding face up
      for (int k = 0; k < 3; k++) std::swap(t.v[3 + k], t.v[6 + k]);
      for (double &x : n) x = -x;
    }
    for (int k = 0; k < 3; k++) t.n[k] = n[k] / area2;
    return t;
  }
}

// The point at barycentric weights (1 - u - v, u, v).
static void triangle_point(double out[3], const test_triangle &t, double u, double v) {
  for (int k = 0; k < 3; k++) out[k] = t.v[k] + u * (t.v[3 + k] - t.v[k]) + v * (t.v[6 + k] - t.v[k]);
}

// Dense samples of the triangle: a barycentric grid, then a finer one around its
// best sample, with points beyond the triangle pulled onto its boundary.
template <typename F>
static double sampled_minimum(const test_triangle &t, F distance) {
  const int grid = 240, fine = 160;
  double best = INFINITY, best_u = 0, best_v = 0, p[3];
  auto sample = [&](double u, double v) {
    u = fmax(u, 0);
    v = fmax(v, 0);
    if (u + v > 1) {
      double s = u + v;
      u /= s;
      v /= s;
    }
    triangle_point(p, t, u, v);
    double d = distance(p);
    if (d < best) {
      best = d;
      best_u = u;
      best_v = v;
    }
  };
  for (int i = 0; i <= grid; i++)
    for (int j = 0; i + j <= grid; j++) sample((double)i / grid, (double)j / grid);
  double u0 = best_u - 2.0 / grid, v0 = best_v - 2.0 / grid, step = 4.0 / grid / fine;
  for (int i = 0; i <= fine; i++)
    for (int j = 0; j <= fine; j++) sample(u0 + i * step, v0 + j * step);
  return best;
}

struct test_ring {
  double c[3], a[3], ring;
  // Distance from x to the circle, and to the disc it bounds.
  double to_circle(const double x[3]) const {
    double d[3] = {x[0] - c[0], x[1] - c[1], x[2] - c[2]};
    double h = dot(d, a), rho = sqrt(fmax(0, dot(d, d) - h * h));
    return sqrt((rho - ring) * (rho - ring) + h * h);
  }
  double to_disc(const double x[3]) const {
    double d[3] = {x[0] - c[0], x[1] - c[1], x[2] - c[2]};
    double h = dot(d, a), rho = sqrt(fmax(0, dot(d, d) - h * h));
    double out = fmax(0, rho - ring);
    return sqrt(out * out + h * h);
  }
  // Lowest and highest height of the ring over the face plane through t.
  void heights(const test_triangle &t, double *lowest, double *highest) const {
    *lowest = INFINITY;
    *highest = -INFINITY;
    double u[3], w[3];  // two unit directions across the axle
    double pick[3] = {fabs(a[0]) < 0.6 ? 1.0 : 0.0, fabs(a[0]) < 0.6 ? 0.0 : 1.0, 0};
    double s = dot(pick, a);
    for (int k = 0; k < 3; k++) u[k] = pick[k] - s * a[k];
    s = sqrt(dot(u, u));
    for (double &x : u) x /= s;
    w[0] = a[1] * u[2] - a[2] * u[1];
    w[1] = a[2] * u[0] - a[0] * u[2];
    w[2] = a[0] * u[1] - a[1] * u[0];
    for (int k = 0; k < 7200; k++) {
      double angle = 2 * M_PI * k / 7200, p[3];
      for (int m = 0; m < 3; m++) p[m] = c[m] + ring * (cos(angle) * u[m] + sin(angle) * w[m]) - t.v[m];
      double h = dot(p, t.n);
      *lowest = fmin(*lowest, h);
      *highest = fmax(*highest, h);
    }
  }
};

struct pose {
  test_triangle t;
  test_ring r;
  float c[3], a[3], tube;
};

// A wheel over (or beside) the triangle at some gap between its lowest ring point
// and the face plane; a negative gap sinks it into the plane.
static pose random_pose(pose_rng &rng, float gap_low, float gap_high) {
  pose p;
  p.t = random_triangle(rng);
  rng.unit(p.a);
  float ring = rng.uniform(0.6f, 1.0f);
  p.tube = rng.uniform(0.2f, 0.4f);
  double foot[3];
  triangle_point(foot, p.t, rng.uniform(-0.3f, 1.0f), rng.uniform(-0.3f, 1.0f));
  double na = p.a[0] * p.t.n[0] + p.a[1] * p.t.n[1] + p.a[2] * p.t.n[2];
  double drop = ring * sqrt(fmax(0, 1 - na * na));  // centre to lowest ring point, across the face
  double lift = drop + rng.uniform(gap_low, gap_high);
  for (int k = 0; k < 3; k++) {
    p.c[k] = (float)(foot[k] + lift * p.t.n[k]);
    p.r.c[k] = p.c[k];
    p.r.a[k] = p.a[k];
  }
  p.r.ring = ring;
  return p;
}

static std::string describe(const pose &p) {
  char text[512];
  snprintf(text, sizeof text,
           "c %.9g %.9g %.9g a %.9g %.9g %.9g ring %.9g tube %.9g triangle %.9g %.9g %.9g %.9g %.9g %.9g %.9g "
           "%.9g %.9g",
           p.c[0], p.c[1], p.c[2], p.a[0], p.a[1], p.a[2], p.r.ring, p.tube, p.t.v[0], p.t.v[1], p.t.v[2],
           p.t.v[3], p.t.v[4], p.t.v[5], p.t.v[6], p.t.v[7], p.t.v[8]);
  return text;
}

static bool finite_unit(const float n[3]) {
  for (int k = 0; k < 3; k++)
    if (!std::isfinite(n[k])) return false;
  return fabsf(n[0] * n[0] + n[1] * n[1] + n[2] * n[2] - 1) < 1e-4f;
}

// Ring clear of the face plane: the tube reaches as far as the nearest of the
// triangle's points to the circle, or of its corners to the ring's disc. Never
// further: every distance the wheel test measures is a real one. At most four Newton
// steps along an edge may stop short of its nearest point, so the depth may fall a
// little short of the sampled one.
TEST(TorusDepthProperty, RingInFrontMatchesSampledDistance) {
  pose_rng rng;
  double worst = 0, total = 0;
  int tested = 0;
  while (tested < 300) {
    pose p = random_pose(rng, 0.01f, 0.6f);
    double lowest, highest;
    p.r.heights(p.t, &lowest, &highest);
    if (lowest < 1e-3) continue;
    double want = sampled_minimum(p.t, [&](const double *x) { return p.r.to_circle(x); });
    for (int i = 0; i < 3; i++) {
      double v[3] = {p.t.v[3 * i], p.t.v[3 * i + 1], p.t.v[3 * i + 2]};
      want = fmin(want, p.r.to_disc(v));
    }
    float point[3], normal[3];
    float depth = torus_triangle_depth(point, normal, p.c, p.a, (float)p.r.ring, p.tube, p.t.v);
    ASSERT_TRUE(finite_unit(normal)) << describe(p);
    double shortfall = (p.tube - want) - depth;
    EXPECT_GT(shortfall, -1e-4) << describe(p) << " depth " << depth << " sampled " << p.tube - want;
    EXPECT_LT(shortfall, 0.02) << describe(p) << " depth " << depth << " sampled " << p.tube - want;
    worst = fmax(worst, shortfall);
    total += fabs(shortfall);
    tested++;
  }
  RecordProperty("worst_shortfall", std::to_string(worst));
  RecordProperty("mean_shortfall", std::to_string(total / tested));
}

// Ring cutting the face plane with its deepest point's foot inside the triangle: the
// tube radius plus how far the lowest of many ring samples lies behind the face.
TEST(TorusDepthProperty, RingThroughFaceMatchesSampledLowestPoint) {
  pose_rng rng;
  int tested = 0, tries = 0;
  while (tested < 200) {
    ASSERT_LT(++tries, 200000);
    pose p = random_pose(rng, -0.5f, -0.01f);
    double lowest, highest;
    p.r.heights(p.t, &lowest, &highest);
    if (highest <= 1e-3) continue;
    // The foot of the centre's line towards the face, along the face normal's part in
    // the wheel plane, must lie well inside the triangle.
    double na = dot(p.r.a, p.t.n), d[3], cp[3];
    for (int k = 0; k < 3; k++) d[k] = na * p.r.a[k] - p.t.n[k];
    for (int k = 0; k < 3; k++) cp[k] = p.r.c[k] - p.t.v[k];
    double along = -dot(cp, p.t.n) / dot(d, p.t.n), foot[3];
    for (int k = 0; k < 3; k++) foot[k] = p.r.c[k] + along * d[k];
    bool inside = true;
    for (int i = 0; i < 3 && inside; i++) {
      double e[3], f[3], out[3];
      for (int k = 0; k < 3; k++) {
        e[k] = p.t.v[3 * ((i + 1) % 3) + k] - p.t.v[3 * i + k];
        f[k] = foot[k] - p.t.v[3 * i + k];
      }
      out[0] = e[1] * p.t.n[2] - e[2] * p.t.n[1];
      out[1] = e[2] * p.t.n[0] - e[0] * p.t.n[2];
      out[2] = e[0] * p.t.n[1] - e[1] * p.t.n[0];
      inside = dot(f, out) < -0.01 * sqrt(dot(out, out));
    }
    if (!inside) continue;
    float point[3], normal[3];
    float depth = torus_triangle_depth(point, normal, p.c, p.a, (float)p.r.ring, p.tube, p.t.v);
    ASSERT_TRUE(finite_unit(normal));
    EXPECT_NEAR(depth, p.tube - lowest, 1e-4) << "pose " << tested;
    tested++;
  }
}

// 1 when (x, z) lies inside the triangle's footprint on the ground.
static bool over_footprint(const test_triangle &t, double x, double z) {
  for (int i = 0; i < 3; i++) {
    const float *a = t.v + 3 * i, *b = t.v + 3 * ((i + 1) % 3);
    // For a face-up winding the inside lies left of no edge, seen from above.
    if ((b[0] - a[0]) * (z - a[2]) - (b[2] - a[2]) * (x - a[0]) > 0) return false;
  }
  return true;
}

// Beside the triangle a sphere reaches as far as its nearest point; over or under the
// face, as far as the face plane (to a limit of a radius behind the face unless it
// lies straight below).
TEST(SphereDepthProperty, MatchesSampledDistance) {
  pose_rng rng;
  for (int n = 0; n < 400;) {
    test_triangle t = random_triangle(rng);
    float u = rng.uniform(-0.5f, 1.2f), v = rng.uniform(-0.5f, 1.2f);
    bool over_face = u > 0.01f && v > 0.01f && u + v < 0.99f;
    if (!over_face && !(u < -0.01f || v < -0.01f || u + v > 1.01f)) continue;
    float radius = rng.uniform(0.2f, 1.0f), height = rng.uniform(-1.5f, 1.5f), s[3];
    double foot[3];
    triangle_point(foot, t, u, v);
    for (int k = 0; k < 3; k++) s[k] = (float)(foot[k] + height * t.n[k]);
    double sd[3] = {s[0], s[1], s[2]};
    double distance = sampled_minimum(t, [&](const double *x) {
      double d[3] = {x[0] - sd[0], x[1] - sd[1], x[2] - sd[2]};
      return sqrt(dot(d, d));
    });
    double plane[3] = {sd[0] - t.v[0], sd[1] - t.v[1], sd[2] - t.v[2]};
    double h = dot(plane, t.n), want = radius - distance;
    if (over_face && h < 0) want = radius - h;
    if (over_face && radius - h > 2 * radius && !over_footprint(t, sd[0], sd[2])) want = 0;
    float point[3], normal[3];
    float depth = sphere_triangle_depth(point, normal, s, radius, t.v);
    ASSERT_TRUE(finite_unit(normal));
    EXPECT_NEAR(depth, want, 1e-4) << "pose " << n << (over_face ? " over" : " beside") << " h " << h;
    n++;
  }
}
