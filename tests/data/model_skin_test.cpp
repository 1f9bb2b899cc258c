// Skinning against poses worked out by hand: one bone turning a vertex, two bones
// sharing one, a pose whose bones cancel a normal, and poses that do not fit the mesh.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "data/model.h"

// A skinned mesh over caller-owned arrays: positions, normals and tangents in their
// deformed and bind halves, as the loader lays them out.
struct skinned_fixture {
  std::vector<float> positions, normals, tangents, weights;
  model m = {};
  skinned_fixture(const std::vector<float> &p, const std::vector<float> &n, const std::vector<float> &t,
                  std::vector<float> w, int bones)
      : weights(std::move(w)) {
    // The deformed half starts as a value the skinning must overwrite.
    auto halves = [](std::vector<float> &out, const std::vector<float> &bind) {
      out.assign(bind.size(), -7);
      out.insert(out.end(), bind.begin(), bind.end());
    };
    halves(positions, p);
    halves(normals, n);
    halves(tangents, t);
    m.vertex_count = (int32_t)(p.size() / 3);
    m.weight_count = bones;
    m.positions = positions.data();
    m.normals = normals.data();
    m.tangents = tangents.data();
    m.weights = weights.data();
  }
  std::vector<float> at(const std::vector<float> &a, int i) const {
    return {a[3 * i], a[3 * i + 1], a[3 * i + 2]};
  }
};

static void expect_near3(const std::vector<float> &got, std::vector<float> want, const char *what) {
  for (int k = 0; k < 3; k++) EXPECT_NEAR(got[k], want[k], 1e-6) << what << " component " << k;
}

static const float quarter_turn_z[9] = {0, -1, 0, 1, 0,
                                        0, 0,  0, 1};  // rows; its transpose maps (x, y, z) to (y, -x, z)
static const float identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
static const float half_turn_z[9] = {-1, 0, 0, 0, -1, 0, 0, 0, 1};

TEST(ModelSkin, MatchesAPoseWorkedOutByHand) {
  // Vertex 0 hangs on bone 0 alone; vertex 1 is shared evenly by both bones.
  skinned_fixture f({2, 0, 0, 0, 0, 3}, {1, 0, 0, 0, 1, 0}, {0, 1, 0, 1, 0, 0}, {1, 0, 0.5f, 0.5f}, 2);
  float bind[6] = {0, 0, 0, 0, 0, 2}, now[6] = {1, 0, 0, 0, 5, 2}, turns[18];
  std::copy(quarter_turn_z, quarter_turn_z + 9, turns);
  std::copy(identity, identity + 9, turns + 9);
  model_skin(&f.m, bind, now, turns, 2);
  // Bone 0: (2, 0, 0) turned to (0, -2, 0), moved by (1, 0, 0).
  expect_near3(f.at(f.positions, 0), {1, -2, 0}, "single bone position");
  expect_near3(f.at(f.normals, 0), {0, -1, 0}, "single bone normal");
  expect_near3(f.at(f.tangents, 0), {1, 0, 0}, "single bone tangent");
  // Half of (1, 0, 3) from bone 0 and half of (0, 5, 3) from bone 1.
  expect_near3(f.at(f.positions, 1), {0.5f, 2.5f, 3}, "shared position");
  float h = (float)std::sqrt(0.5);
  expect_near3(f.at(f.normals, 1), {h, h, 0}, "shared normal");
  expect_near3(f.at(f.tangents, 1), {h, -h, 0}, "shared tangent");
  // The bind pose is the source every time, so posing again gives the same mesh.
  std::vector<float> once = f.positions;
  model_skin(&f.m, bind, now, turns, 2);
  EXPECT_EQ(f.positions, once);
}

TEST(ModelSkin, BonesThatCancelLeaveADefinedNormal) {
  skinned_fixture f({0, 0, 0}, {1, 0, 0}, {1, 0, 0}, {0.5f, 0.5f}, 2);
  float origins[6] = {}, turns[18];
  std::copy(identity, identity + 9, turns);
  std::copy(half_turn_z, half_turn_z + 9, turns + 9);
  model_skin(&f.m, origins, origins, turns, 2);
  for (const std::vector<float> *a : {&f.normals, &f.tangents}) {
    std::vector<float> v = f.at(*a, 0);
    EXPECT_FALSE(std::isnan(v[0]) || std::isnan(v[1]) || std::isnan(v[2]));
    EXPECT_NEAR(v[0] * v[0] + v[1] * v[1] + v[2] * v[2], 1, 1e-6);
  }
}

TEST(ModelSkin, PosesThatDoNotFitChangeNothing) {
  skinned_fixture f({2, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 0}, 2);
  std::vector<float> before = f.positions;
  float origins[9] = {}, turns[27] = {};
  model_skin(&f.m, origins, origins, turns, 3);
  model_skin(&f.m, origins, origins, turns, 1);
  model_skin(&f.m, origins, origins, turns, 0);
  model_skin(nullptr, origins, origins, turns, 2);
  EXPECT_EQ(f.positions, before);
}
