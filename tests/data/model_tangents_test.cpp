// Per-vertex tangents: the u direction of each triangle summed per vertex, the mirror
// rule, triangles without texture area, and vertices no triangle uses.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "data/model.h"

// A mesh over caller-owned arrays, as model_compute_tangents sees one.
struct mesh_fixture {
  std::vector<float> positions, uvs, tangents;
  std::vector<int32_t> triangles;
  model m = {};
  mesh_fixture(std::vector<float> p, std::vector<float> uv, std::vector<int32_t> t, int weights = 0)
      : positions(std::move(p)), uvs(std::move(uv)), triangles(std::move(t)) {
    m.vertex_count = (int32_t)(uvs.size() / 2);
    m.triangle_count = (int32_t)(triangles.size() / 3);
    m.weight_count = weights;
    tangents.assign(3 * m.vertex_count * (weights ? 2 : 1), 99);
    m.positions = positions.data();
    m.uvs = uvs.data();
    m.tangents = tangents.data();
    m.triangles = triangles.data();
  }
  std::vector<float> tangent(int i) const {
    return {tangents[3 * i], tangents[3 * i + 1], tangents[3 * i + 2]};
  }
};

static void expect_near3(const std::vector<float> &got, std::vector<float> want, const char *what) {
  for (int k = 0; k < 3; k++) EXPECT_NEAR(got[k], want[k], 1e-6) << what << " component " << k;
}

TEST(ModelTangents, FollowUAndKeepTheNormalMapsHandedness) {
  std::vector<float> corner = {0, 0, 0, 1, 0, 0, 0, 1, 0};
  struct row {
    const char *what;
    std::vector<float> uvs;
    std::vector<float> want;
  } rows[] = {
      {"u along x", {0, 0, 1, 0, 0, 1}, {1, 0, 0}},
      {"u along y", {0, 0, 0, -1, 1, 0}, {0, 1, 0}},
      // u grows toward -x, but the tangent is turned so (t, b, n) stays right-handed.
      {"u mirrored", {0, 0, -1, 0, 0, 1}, {1, 0, 0}},
      {"scaled texture", {0, 0, 4, 0, 0, 4}, {1, 0, 0}},
  };
  for (const row &r : rows) {
    mesh_fixture f(corner, r.uvs, {0, 1, 2});
    model_compute_tangents(&f.m);
    for (int i = 0; i < 3; i++) expect_near3(f.tangent(i), r.want, r.what);
  }
}

TEST(ModelTangents, TriangleWithoutTextureAreaLeansAlongItsLongerEdge) {
  // Vertex 0 is shared: a normal triangle gives it +x, a triangle whose texture
  // coordinates coincide adds 2^-20 along its longer edge (+y, length 3).
  mesh_fixture f({0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 3, 0, 0.5f, 0, 0}, {0, 0, 1, 0, 0, 1, 0, 0, 0, 0},
                 {0, 1, 2, 0, 4, 3});
  model_compute_tangents(&f.m);
  std::vector<float> t = f.tangent(0);
  EXPECT_NEAR(t[1] / t[0], 1.0 / 1048576, 1e-12);
  expect_near3(f.tangent(3), {0, 1, 0}, "only the degenerate triangle");
}

TEST(ModelTangents, EveryTangentIsAUnitVector) {
  struct row {
    const char *what;
    std::vector<float> positions, uvs;
    std::vector<int32_t> triangles;
    std::vector<float> want;  // tangent of vertex 0
  } rows[] = {
      {"equal edges take the second", {0, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 0, 0, 0, 0, 0}, {0, 1, 2}, {0, 1, 0}},
      {"collapsed triangle", {2, 2, 2, 2, 2, 2, 2, 2, 2}, {0, 0, 0, 0, 0, 0}, {0, 1, 2}, {1, 0, 0}},
      {"vertex of no triangle", {0, 0, 0}, {0, 0}, {}, {1, 0, 0}},
      // A folded-over triangle with u running the other way cancels on the shared vertices.
      {"cancelling triangles",
       {0, 0, 0, 1, 0, 0, 0, 1, 0, -1, 0, 0},
       {0, 0, 1, 0, 0, 1, 1, 0},
       {0, 1, 2, 0, 3, 2},
       {1, 0, 0}},
  };
  for (const row &r : rows) {
    mesh_fixture f(r.positions, r.uvs, r.triangles);
    model_compute_tangents(&f.m);
    for (int i = 0; i < f.m.vertex_count; i++) {
      std::vector<float> t = f.tangent(i);
      EXPECT_NEAR(t[0] * t[0] + t[1] * t[1] + t[2] * t[2], 1, 1e-6) << r.what << " vertex " << i;
    }
    expect_near3(f.tangent(0), r.want, r.what);
  }
}

TEST(ModelTangents, SkinnedMeshKeepsThemInItsBindPose) {
  mesh_fixture f({0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 0, 1, 0, 0, 1}, {0, 1, 2}, 2);
  model_compute_tangents(&f.m);
  for (int i = 0; i < 3; i++) EXPECT_EQ(f.tangent(3 + i), f.tangent(i));
}
