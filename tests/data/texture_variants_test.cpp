// The texture-variant lists: which data files become options of a choice, in the data
// index's order, after the default; and a rebuild for another prefix starting afresh.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/texture.h"
#include "data/util.h"
#include "texture_fixtures.h"

static std::vector<std::string> texts(const growable_array &list) {
  std::vector<std::string> out;
  for (int32_t i = 0; i < list.count; i++) {
    const char *text = *(const char **)growable_array_get(&list, i);
    out.push_back(text ? text : "(null)");
  }
  return out;
}

TEST(TextureVariants, PngFilesWhoseLastPartHasThePrefix) {
  for (const char *name :
       {"rider_body-alt1.png", "gear/rider_body-alt2.png", "rider_body-alt1_norm.png",
        "rider_body-alt1_spec.png", "rider_body-alt3.ppm", "gear/other_rider_body-x.png",
        "rider_body-dir/plain.png", "rider_head-alt1.png", "wheels-alt1.png"})
    put_data_file(name, "png");
  growable_array paths = {}, names = {};
  texture_variants_list(&paths, &names, "rider_body-");
  EXPECT_EQ(texts(paths), (std::vector<std::string>{"(null)", "@gear/rider_body-alt2.png",
                                                    "@rider_body-alt1.png"}));
  EXPECT_EQ(texts(names), (std::vector<std::string>{"default", "alt2", "alt1"}));
  EXPECT_EQ(*(const char **)growable_array_get(&paths, 2), str_intern("@rider_body-alt1.png"));

  texture_variants_list(&paths, &names, "rider_head-");
  EXPECT_EQ(texts(paths), (std::vector<std::string>{"(null)", "@rider_head-alt1.png"}));
  EXPECT_EQ(texts(names), (std::vector<std::string>{"default", "alt1"}));
  // A prefix that reaches into the ".png" names no option.
  texture_variants_list(&paths, &names, "wheels-alt1.p");
  EXPECT_EQ(texts(names), (std::vector<std::string>{"default"}));
  growable_array_free(&paths);
  growable_array_free(&names);
}
