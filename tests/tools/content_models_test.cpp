// The models the built "base.vrk" ships, through the game's own model cache: each
// loads whole, the hay bale brings its distant variant, and the limb bends at its
// joint when its lower bone turns.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "data/model.h"
#include "test_support.h"

class BaseModels : public testing::Test {
 protected:
  void SetUp() override {
    if (!test_file_exists(TARVEX_DATA_DIR "/base.vrk")) GTEST_SKIP() << "build the gamedata target";
    setenv("QZ_HOME", TARVEX_DATA_DIR, 1);
  }
};

static int mesh_count(const model *m) {
  int n = 0;
  for (; m; m = m->next_mesh) n++;
  return n;
}

TEST_F(BaseModels, EachLoadsWhole) {
  struct row {
    const char *name;
    int meshes, vertices, triangles, weights;
  } rows[] = {
      {"@models/crate.km", 1, 24, 12, 0},
      {"@models/haybale.km", 2, 50, 48, 0},
      {"@models/limb.km", 1, 81, 128, 2},
  };
  for (const row &r : rows) {
    model *m = model_get(r.name);
    ASSERT_NE(m, nullptr) << r.name;
    EXPECT_EQ(mesh_count(m), r.meshes) << r.name;
    EXPECT_EQ(m->vertex_count, r.vertices) << r.name;
    EXPECT_EQ(m->triangle_count, r.triangles) << r.name;
    EXPECT_EQ(m->weight_count, r.weights) << r.name;
    EXPECT_EQ(m->translucent, 0) << r.name;
    // Normals point out of the solid, as the triangles' winding does.
    for (const model *mesh = m; mesh; mesh = mesh->next_mesh)
      for (int32_t t = 0; t < mesh->triangle_count; t++) {
        const int32_t *c = mesh->triangles + 3 * t;
        const float *p0 = mesh->positions + 3 * c[0], *p1 = mesh->positions + 3 * c[1],
                    *p2 = mesh->positions + 3 * c[2];
        float e1[3] = {p1[0] - p0[0], p1[1] - p0[1], p1[2] - p0[2]},
              e2[3] = {p2[0] - p0[0], p2[1] - p0[1], p2[2] - p0[2]};
        float face[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2],
                         e1[0] * e2[1] - e1[1] * e2[0]};
        const float *n = mesh->normals + 3 * c[0];
        EXPECT_GT(face[0] * n[0] + face[1] * n[1] + face[2] * n[2], 0) << r.name << " triangle " << t;
      }
  }
}

TEST_F(BaseModels, HayBaleHasADistantVariant) {
  model *m = model_get("@models/haybale.km");
  ASSERT_NE(m, nullptr);
  ASSERT_NE(m->next_lod, nullptr);
  EXPECT_EQ(m->next_lod->lod_index, 6);
  EXPECT_EQ(m->next_lod->vertex_count, 18);
  float eye[3] = {0, 0, 0}, near[3] = {63, 0, 0}, far[3] = {64, 0, 0};
  EXPECT_EQ(model_choose_lod(m, near, eye), m);
  EXPECT_EQ(model_choose_lod(m, far, eye), m->next_lod);
}

TEST_F(BaseModels, LimbBendsAtItsJoint) {
  model *m = model_get("@models/limb.km");
  ASSERT_NE(m, nullptr);
  // The lower bone (1) turns a quarter about x at the joint; the upper one stays.
  float bind[6] = {0, 0, 0, 0, 1, 0}, now[6] = {0, 0, 0, 0, 1, 0};
  float turns[18] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 1, 0, 0, 0, 0, -1, 0, 1, 0};
  model_skin(m, bind, now, turns, 2);
  int per_ring = 9;
  const float *base = m->positions, *tip = m->positions + 3 * (8 * per_ring);
  EXPECT_NEAR(base[1], 0, 1e-6);  // wholly upper: unmoved
  // The tip's vertex at angle 0, 1 ft past the joint, now lies 1 ft along -z from it.
  EXPECT_NEAR(tip[0], 0.25f, 1e-6);
  EXPECT_NEAR(tip[1], 1, 1e-6);
  EXPECT_NEAR(tip[2], -1, 1e-6);
}
