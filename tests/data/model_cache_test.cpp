// The model cache: one load per name, look-ups by case and by runs of '/', and the
// generations by which a race start unloads what the new race no longer asks for.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "data/model.h"
#include "model_fixtures.h"

extern int32_t log_verbose;

static const char box[] = "KM1\n32 1 1 1 1 3 1\n0 0 0 0 0 1 0 0\n1 0 0 0 0 1 1 0\n0 1 0 0 0 1 0 1\n0 1 2\n";

static std::vector<std::string> cached_names(void) {
  std::vector<std::string> names;
  for (int32_t i = 0; i < model_cache.count; i++)
    names.push_back(model_name(*(model **)growable_array_get(&model_cache, i)));
  return names;
}

TEST(ModelCache, EachNameIsLoadedOnce) {
  km_fixture("a/box.km", box);
  model *m = model_get("@a/box.km");
  ASSERT_NE(m, nullptr);
  remove((test_qz_home + "/a/box.km").c_str());
  console_print("-");
  EXPECT_EQ(model_get("@a/box.km"), m);
  EXPECT_EQ(model_get("@a//box.km"), m);  // runs of '/' count as one
  EXPECT_EQ(console_last_line(), "-");
  EXPECT_EQ(model_get("@A/Box.km"), m);
  EXPECT_EQ(console_last_line(), "Warning: case mismatch on '@A/Box.km'");
  EXPECT_EQ(model_get("@a/other.km"), nullptr);
  EXPECT_EQ(cached_names(), std::vector<std::string>{"@a/box.km"});
}

TEST(ModelCache, ReflectiveMeshMarksTheModel) {
  km_fixture("shiny.km", std::string(box) + "-1 0.5 1 1 1 0 0\n");
  model *m = model_get("@shiny.km");
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(model_is_translucent(m), 1);
  EXPECT_EQ(m->next_mesh->translucent, 1);
  EXPECT_EQ(m->display_list, 0u);  // no GL context here: nothing is uploaded
}

TEST(ModelCache, UnloadKeepsPermanentAndCurrentModels) {
  for (const char *name : {"start.km", "old.km", "kept.km", "new.km", "old_lod2.km"}) km_fixture(name, box);
  model_generation = 0;
  model *start = model_get("@start.km");
  model_generation = 1;
  model *old = model_get("@old.km");
  ASSERT_NE(old->next_lod, nullptr);  // its variant goes with it (the leak check sees it)
  model_get("@kept.km");
  model_generation = 2;
  model_get("@kept.km");
  model_get("@new.km");
  log_verbose = 1;
  models_unload_unused();
  log_verbose = 0;
  EXPECT_EQ(console_last_line(), "deleting model @old.km");
  EXPECT_EQ(cached_names(), (std::vector<std::string>{"@start.km", "@kept.km", "@new.km"}));
  EXPECT_EQ(start->generation, 0);

  // Asked for again, an unloaded model is read anew; nothing else changes.
  models_unload_unused();
  EXPECT_EQ(cached_names().size(), 3u);
  ASSERT_NE(model_get("@old.km"), nullptr);
  EXPECT_EQ(cached_names().back(), "@old.km");
  model_generation = 0;
}
