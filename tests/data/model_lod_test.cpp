// Level of detail: which variants load beside a model, and which one a distance
// from the camera chooses under the scale and bias settings.
#include <gtest/gtest.h>

#include <string>

#include "data/model.h"
#include "model_fixtures.h"

// Writes small model files whose names differ by a _lodN digit, loads the base one with model_get,
// and inspects the next_lod chain hanging from it. The distance test then passes that chain to
// model_choose_lod with different values of the global scale and bias. The models hold no vertices
// or triangles, because names and distances alone decide these results.
static const char empty_model[] = "KM1\n32 1 1 1 1 0 0\n";

class ModelLod : public ::testing::Test {
 protected:
  // Scale and bias are globals that outlive a test, so they go back to 1 and 0 for the next one.
  void TearDown() override {
    model_lod_scale = 1;
    model_lod_bias = 0;
  }
};

TEST_F(ModelLod, VariantsChainInDigitOrder) {
  for (const char *name : {"tree.km", "tree_lod3.km", "tree_lod1.km", "tree_lod9.km"})
    km_fixture(name, empty_model);
  model *m = model_get("@tree.km");
  ASSERT_NE(m, nullptr);
  int digits[3] = {1, 3, 9}, i = 0;
  for (model *v = m->next_lod; v; v = v->next_lod, i++) {
    // Stops before digits[3] is read if the chain is longer than expected.
    ASSERT_LT(i, 3);
    EXPECT_EQ(v->lod_index, digits[i]);
    EXPECT_STREQ(v->name, ("@tree_lod" + std::to_string(digits[i]) + ".km").c_str());
  }
  EXPECT_EQ(i, 3);
  EXPECT_EQ(m->lod_index, 0);
}

TEST_F(ModelLod, OnlyTheLastPartsExtensionGetsVariants) {
  km_fixture("set.v2/bush", empty_model);
  // This is the name a variant would have if the dot in the folder name were taken for the start
  // of an extension.
  km_fixture("set_lod0.v2/bush", empty_model);
  model *m = model_get("@set.v2/bush");
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->next_lod, nullptr);
}

TEST_F(ModelLod, DistanceChoosesTheVariant) {
  for (const char *name : {"rock.km", "rock_lod1.km", "rock_lod3.km"}) km_fixture(name, empty_model);
  model *m = model_get("@rock.km");
  ASSERT_NE(m, nullptr);
  model *lod1 = m->next_lod, *lod3 = lod1->next_lod;
  ASSERT_NE(lod3, nullptr);
  // At scale 1 and bias 0 a variant starts at 2 to the power of its digit: 2 for lod1, 8 for lod3.
  // Scale multiplies the distance, so 4 at scale 2 reaches 8, while 15 at 0.5 is 7.5 and stays
  // with lod1.
  struct row {
    float scale, bias, distance;
    model *want;
  } rows[] = {
      {1, 0, 0, m},
      {1, 0, 1.99f, m},
      {1, 0, 2, lod1},
      {1, 0, 7.99f, lod1},
      {1, 0, 8, lod3},
      {1, 0, 500, lod3},
      {2, 0, 1, lod1},
      {2, 0, 4, lod3},
      {0.5f, 0, 15, lod1},
      {1, 1, 1, lod1},
      {1, 1, 6.99f, lod1},
      {1, 1, 7, lod3},
      // A bias of 2 or more makes the first variant's threshold non-positive: always taken.
      {1, 2, 0, lod1},
      {1, 3, 4.99f, lod1},
      {1, 3, 5, lod3},
      {1, 9, 0, lod3},
  };
  float eye[3] = {10, 20, 30};
  for (const row &r : rows) {
    model_lod_scale = r.scale;
    model_lod_bias = r.bias;
    float position[3] = {eye[0], eye[1] - r.distance, eye[2]};
    EXPECT_EQ(model_choose_lod(m, position, eye), r.want)
        << "scale " << r.scale << " bias " << r.bias << " distance " << r.distance;
  }
}
