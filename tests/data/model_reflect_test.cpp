// Reflection-map texture coordinates: where the reflected view ray meets the angular
// sky map, including the rays straight up and down and an eye on the vertex itself.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "data/model.h"
#include "data/model_vec.h"

TEST(ModelReflectionMap, RaysMeetTheAngularMap) {
  static const float identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  // Turned a quarter about y: the model's x axis points along world -z.
  static const float turned[9] = {0, 0, 1, 0, 1, 0, -1, 0, 0};
  struct row {
    const char *what;
    const float *orientation;
    float eye[3], normal[3];
    float u, v;
  } rows[] = {
      {"level ray", identity, {0, 0, 10}, {0, 0, 1}, 0.5f, 0.75f},
      {"straight up", identity, {0, 10, 0}, {0, 1, 0}, 0.5f, 0.5f},
      {"straight down", identity, {0, 10, 0}, {1, 0, 0}, 1.0f, 0.5f},
      {"eye on the vertex", identity, {0, 0, 0}, {0, 1, 0}, 0.75f, 0.5f},
      {"turned model", turned, {0, 0, -10}, {1, 0, 0}, 0.5f, 0.25f},
  };
  for (const row &r : rows) {
    std::vector<float> position = {0, 0, 0}, uv = {7, 7};
    model m = {};
    m.vertex_count = 1;
    m.positions = position.data();
    m.normals = (float *)r.normal;
    m.uvs = uv.data();
    float at[3] = {0, 0, 0};
    model_reflection_map(&m, r.eye, at, r.orientation);
    EXPECT_NEAR(uv[0], r.u, 1e-6) << r.what;
    EXPECT_NEAR(uv[1], r.v, 1e-6) << r.what;
  }
}

TEST(ModelReflectionMap, DirectionsJustPastTheUnitCircleStayDefined) {
  // A unit vector's component may round to just past 1.
  EXPECT_EQ(model_acos_clamped(1.0000001), 0);
  EXPECT_DOUBLE_EQ(model_acos_clamped(-1.0000001), M_PI);
  float zero[3] = {0, 0, 0}, tiny[3] = {1e-30f, 0, 0}, huge[3] = {3e38f, 3e38f, 0};
  for (float *v : {zero, tiny, huge}) {
    model_vec_normalize(v);
    EXPECT_NEAR(v[0] * v[0] + v[1] * v[1] + v[2] * v[2], 1, 1e-6);
  }
}
