// The torus and sphere depths against one triangle, pose by pose: each row names the
// case it shows and the depth, normal and point it must give.
#include <gtest/gtest.h>

#include <cmath>

#include "sim/collide_geometry.h"

// Face normals of all of these point up (+y).
static const float flat[9] = {-10, 0, -10, -10, 0, 20, 20, 0, -10};  // around the origin at y = 0
static const float corner[9] = {0, 0, 0, 0, 0, 2, 2, 0, 0};           // right angle at the origin
static const float square_half[9] = {0, 0, 0, 0, 0, 2, 2, 0, 2};      // below the diagonal x = z
static const float tilted[9] = {0, 0, -1, 0, 0, 1, 1, 1, 0};          // in the plane y = x
// An edge along z = 0.3 cuts the ring's disc, the face lies beyond it.
static const float pierce[9] = {-1, 0, 0.3f, 0, 0, 3, 1, 0, 0.3f};
// One corner reaches into the wheel's side, the face slopes away from the wheel.
static const float poke[9] = {0.2f, 0.9f, 0, 3, 0, 1, 3, 0, -1};
// An edge along z = 0.5 passes under the wheel; the face lies beyond it.
static const float beside[9] = {-2, 0, 0.5f, 0, 0, 3, 2, 0, 0.5f};

static const float nan_ = NAN;  // "not checked"

struct torus_case {
  const char *what;
  const float *triangle;
  float c[3], a[3], ring, tube;
  float depth, normal[3], point[3];
};

static const float crossing_margin = 9.536743e-07f;

static const torus_case torus_cases[] = {
    {"resting on the face", flat, {0, 1, 0}, {1, 0, 0}, 0.8f, 0.3f, 0.1f, {0, 1, 0}, {0, -0.1f, 0}},
    {"cutting through the face: lowest point's depth plus tube", flat, {0, 0.6f, 0}, {1, 0, 0}, 0.8f, 0.3f,
     0.5f, {0, 1, 0}, {0, -0.5f, 0}},
    {"sunk below the face, centre over it: 2R upwards", flat, {0, -2, 0}, {1, 0, 0}, 0.8f, 0.3f, 1.6f,
     {0, 1, 0}, {0, -2.8f, 0}},
    {"sunk below and beside the face: the nearest edge measures it", corner, {-0.5f, -2, 1}, {0, 0, 1}, 0.8f,
     0.3f, 0.3f - (sqrtf(4.25f) - 0.8f), {-0.2425356f, -0.9701425f, 0}, {0, 0, 1}},
    {"beside an edge: tube minus the edge's distance to the ring", beside, {0, 0.9f, 0}, {1, 0, 0}, 0.8f, 0.3f,
     0.3f - (sqrtf(1.06f) - 0.8f), {0, 0.8741573f, -0.4856429f}, {0, 0, 0.5f}},
    {"an edge pierces the ring's disc", pierce, {0, 0.5f, 0}, {1, 0, 0}, 0.8f, 0.3f, 0.3f - crossing_margin,
     {0, 0.8574929f, -0.5144958f}, {nan_, nan_, nan_}},
    {"ring crosses the plane off the face: a corner at the side, axle as normal", poke, {0, 1, 0}, {1, 0, 0},
     0.8f, 0.3f, 0.1f, {-1, 0, 0}, {0.2f, 0.9f, 0}},
    {"lying flat above the face", flat, {0, 0.2f, 0}, {0, 1, 0}, 0.8f, 0.3f, 0.1f, {0, 1, 0}, {nan_, -0.1f, nan_}},
    {"lying flat, axle pointing down", flat, {0, 0.2f, 0}, {0, -1, 0}, 0.8f, 0.3f, 0.1f, {0, 1, 0},
     {nan_, -0.1f, nan_}},
    {"lying flat just under the face", flat, {0, -0.1f, 0}, {0, 1, 0}, 0.8f, 0.3f, 1.6f, {0, 1, 0},
     {nan_, -0.1f, nan_}},
    {"lying flat over a corner", corner, {0, 0.2f, 0}, {0, 1, 0}, 0.8f, 0.3f, 0.1f, {nan_, nan_, nan_},
     {nan_, nan_, nan_}},
};

// Points and normals found by the few Newton steps along an edge come within a few
// thousandths; depths, being stationary there, much closer.
static void expect_near3(const float *got, const float *want, const char *what, const char *field) {
  for (int k = 0; k < 3; k++)
    if (!std::isnan(want[k])) EXPECT_NEAR(got[k], want[k], 5e-3f) << what << ": " << field << "[" << k << "]";
}

static void expect_finite_unit(const float *point, const float *normal, float depth, const char *what) {
  EXPECT_TRUE(std::isfinite(depth)) << what;
  for (int k = 0; k < 3; k++) EXPECT_TRUE(std::isfinite(point[k]) && std::isfinite(normal[k])) << what;
  EXPECT_NEAR(normal[0] * normal[0] + normal[1] * normal[1] + normal[2] * normal[2], 1.0f, 1e-5f) << what;
}

TEST(TorusTriangleDepth, Cases) {
  for (const torus_case &row : torus_cases) {
    float point[3], normal[3];
    float depth = torus_triangle_depth(point, normal, row.c, row.a, row.ring, row.tube, row.triangle);
    expect_finite_unit(point, normal, depth, row.what);
    EXPECT_NEAR(depth, row.depth, 2e-5f) << row.what;
    expect_near3(normal, row.normal, row.what, "normal");
    expect_near3(point, row.point, row.what, "point");
  }
}

// Directions that could have no length: a flat wheel at every tilt of the face, a
// zero axle, a wheel centred on a vertex or an edge, all at once.
TEST(TorusTriangleDepth, NoDirectionlessPoseGivesNaN) {
  const float axles[][3] = {{0, 1, 0}, {0, -1, 0}, {0, 0, 0}, {1, 1, 0}, {-1, 1, 0}, {0, 1e-20f, 0}};
  const float centres[][3] = {{0, 0, 0}, {0, 0.2f, 0}, {0, -0.2f, 0}, {1, 0, 1}, {0, 0, 1}, {0.5f, 0.5f, 0},
                              {5, 0.1f, 5}, {0.5f, 0.6f, 0}};
  const float *triangles[] = {flat, corner, tilted, square_half};
  for (const float *triangle : triangles)
    for (const float *a : axles)
      for (const float *c : centres) {
        float point[3], normal[3];
        float depth = torus_triangle_depth(point, normal, c, a, 0.8f, 0.3f, triangle);
        expect_finite_unit(point, normal, depth, "directionless pose");
      }
}

struct sphere_case {
  const char *what;
  const float *triangle;
  float centre[3], radius;
  float depth, normal[3], point[3];
};

static const sphere_case sphere_cases[] = {
    {"resting on the face within a radius", flat, {0.3f, 0.4f, 0.3f}, 0.5f, 0.1f, {0, 1, 0}, {0.3f, -0.1f, 0.3f}},
    {"beside the triangle: the nearest vertex, radius minus distance", corner, {-0.3f, 0.1f, -0.2f}, 0.5f,
     0.5f - sqrtf(0.14f), {-0.8017837f, 0.2672612f, -0.5345225f}, {nan_, nan_, nan_}},
    {"outside an edge, within its span", corner, {1, 0.2f, -0.3f}, 0.5f, 0.5f - sqrtf(0.13f),
     {0, 0.5547002f, -0.8320503f}, {nan_, nan_, nan_}},
    {"outside one edge while another's span holds it: the edge it is outside of", square_half,
     {1.5f, 0.2f, 1.0f}, 0.5f, 0.5f - sqrtf(0.165f), {0.6154575f, 0.4923660f, -0.6154575f}, {nan_, nan_, nan_}},
    {"far below the face, inside its upright prism", flat, {0, -3, 0}, 0.5f, 3.5f, {0, 1, 0}, {0, -3.5f, 0}},
    {"far below a slope, outside its upright prism", tilted, {2.4546f, -1.7880f, 0}, 0.5f, 0, {nan_, nan_, nan_},
     {nan_, nan_, nan_}},
    {"far below a slope, inside its upright prism", tilted, {0.8985281f, -0.7985281f, 0}, 0.5f, 1.7f,
     {-0.7071068f, 0.7071068f, 0}, {nan_, nan_, nan_}},
    {"centre on a vertex", corner, {0, 0, 0}, 0.5f, 0.5f, {0, 1, 0}, {0, -0.5f, 0}},
    {"centre in the plane beyond an edge", square_half, {-0.5f, 0, 1}, 0.5f, 0, {-1, 0, 0}, {nan_, nan_, nan_}},
};

TEST(SphereTriangleDepth, Cases) {
  for (const sphere_case &row : sphere_cases) {
    float point[3], normal[3];
    float depth = sphere_triangle_depth(point, normal, row.centre, row.radius, row.triangle);
    expect_finite_unit(point, normal, depth, row.what);
    EXPECT_NEAR(depth, row.depth, 2e-5f) << row.what;
    expect_near3(normal, row.normal, row.what, "normal");
    expect_near3(point, row.point, row.what, "point");
  }
}

TEST(CircleClosestPoint, OnTheAxisPicksSomeRingPoint) {
  const float c[3] = {1, 2, 3}, axles[][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 1}};
  for (const float *a : axles) {
    float out[3];
    circle_closest_point(out, c, a, 0.5f, c);
    float d[3] = {out[0] - c[0], out[1] - c[1], out[2] - c[2]};
    EXPECT_NEAR(sqrtf(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]), 0.5f, 1e-6f);
    EXPECT_NEAR(d[0] * a[0] + d[1] * a[1] + d[2] * a[2], 0, 1e-6f);
  }
}

TEST(LinePlaneIntersect, ParallelLineKeepsItsPoint) {
  const float p[3] = {1, 2, 3}, q[3] = {0, 0, 0}, n[3] = {0, 1, 0};
  const float along[3] = {1, 0, 0}, down[3] = {0, -2, 0};
  float out[3];
  EXPECT_EQ(line_plane_intersect(out, p, along, q, n), 0);
  EXPECT_EQ(out[1], 2.0f);
  EXPECT_EQ(line_plane_intersect(out, p, down, q, n), 1);
  EXPECT_FLOAT_EQ(out[0], 1);
  EXPECT_FLOAT_EQ(out[1], 0);
  EXPECT_FLOAT_EQ(out[2], 3);
}
