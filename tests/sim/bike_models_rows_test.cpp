// Every bike definition finds all its part files in the built data: each model, shape
// and texture a row names opens, and bike_create builds every row, with its own skins
// and with the plain "-alt1" skins of its make, without a warning and without falling
// back to other resources.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "data/console.h"
#include "data/model.h"
#include "data/shape.h"
#include "data/texture.h"
#include "sim/bike_assembly.h"
#include "sim/physics_world.h"
#include "test_support.h"

// Fixture for checks over the whole bike table. Each test gets its own ODE world, because
// bike_create builds bodies as well as looking up models and textures. One test opens the named
// files directly, and the other builds each row and compares the result with the same lookups.
// Without the built data both tests are skipped.
class BikeModelRows : public testing::Test {
 protected:
  void SetUp() override {
    if (!test_file_exists(TARVEX_DATA_DIR "/base.vrk")) GTEST_SKIP() << "build the gamedata target";
    // The last argument replaces a value already in the environment, so the tests use the
    // directory just checked.
    setenv("QZ_HOME", TARVEX_DATA_DIR, 1);
    dInitODE2(0);
    ode_world = dWorldCreate();
  }
  void TearDown() override {
    // TearDown also runs after a skip in SetUp, when ODE was not started and there is no world to
    // destroy.
    if (!ode_world) return;
    dWorldDestroy(ode_world);
    ode_world = nullptr;
    dCloseODE();
  }
};

// The console lines printed since the ring was last cleared that mention `word`.
static int console_lines_with(const char *word) {
  // Counts lines, not occurrences: a line holding the word twice adds one.
  int n = 0;
  for (const auto &line : console_lines.lines)
    if (strstr(line, word)) n++;
  return n;
}

TEST_F(BikeModelRows, EveryNamedFileOpens) {
  // The table ends at a row whose name is null.
  for (const bike_info *row = bike_info_table; row->name; row++) {
    const char *models[] = {row->frame_model_name,       row->fork_upper_model_name, row->fork_lower_model_name,
                            row->swingarm_model_name,    row->front_wheel_model_name, row->rear_wheel_model_name,
                            row->rider_head_model_name,  row->rider_body_model_name,  row->rider_body_fp_model_name,
                            row->side_plates_model_name, row->front_plate_model_name, row->rider_plate_model_name};
    // EXPECT lets the loops go on after a failure, so one run lists every missing file.
    for (const char *name : models) EXPECT_NE(model_get(name), nullptr) << row->name << ": " << name;
    const char *shapes[] = {row->frame_shape_name,       row->fork_upper_shape_name, row->fork_lower_shape_name,
                            row->swingarm_shape_name,    row->front_wheel_shape_name, row->rear_wheel_shape_name,
                            row->rider_shape_name};
    for (const char *name : shapes) EXPECT_NE(shape_load(name), nullptr) << row->name << ": " << name;
    const char *textures[] = {row->graphics_texture_name, row->wheel_texture_name, row->helmet_texture_name,
                              row->gear_texture_name};
    for (const char *name : textures) EXPECT_NE(texture_get(name), 0u) << row->name << ": " << name;
  }
}

TEST_F(BikeModelRows, EveryRowBuildsWithItsOwnAndItsPlainSkins) {
  for (const bike_info *row = bike_info_table; row->name; row++) {
    // "@yz250f_se.png" gives "@yz250f_se-alt1.png"; the 125sx has no plain skins.
    std::string graphics = row->graphics_texture_name, alt = graphics.substr(0, graphics.size() - 4) + "-alt1.png";
    // A null skin asks for the row's own graphics texture, as the check on graphics_texture below
    // expects.
    const char *skins[] = {nullptr, alt.c_str()};
    for (const char *skin : skins) {
      // This lookup comes before the ring is cleared, so anything it prints is not counted against
      // bike_create.
      if (skin && !texture_get(skin)) continue;
      memset(&console_lines, 0, sizeof console_lines);
      bike *b = bike_create(row->name, 0, "12", "@rider_body-alt1.png", "@rider_head-alt2.png", skin, nullptr);
      // ASSERT here, since the checks below dereference the bike.
      ASSERT_NE(b, nullptr) << row->name;
      EXPECT_EQ(console_lines_with("Warning"), 0) << row->name << " with " << (skin ? skin : "its own skin");
      EXPECT_EQ(console_lines_with("not found"), 0) << row->name;
      // Compares pointers, not just non-null, so a substituted model fails too; this relies on
      // model_get returning the same pointer for the same name.
      EXPECT_EQ(b->frame_model, model_get(row->frame_model_name)) << row->name;
      EXPECT_EQ(b->graphics_texture, texture_get(skin ? skin : row->graphics_texture_name)) << row->name;
      EXPECT_EQ(b->gear_texture, texture_get("@rider_body-alt1.png")) << row->name;
      const model *parts[] = {b->frame_model,      b->fork_upper_model,  b->fork_lower_model,   b->swingarm_model,
                              b->front_wheel_model, b->rear_wheel_model, b->rider_head_model,   b->rider_body_model,
                              b->rider_body_fp_model, b->side_plates_model, b->front_plate_model, b->rider_plate_model};
      for (const model *m : parts) EXPECT_NE(m, nullptr) << row->name;
      // Freed before the next build and before TearDown destroys the world that holds its bodies.
      bike_free(b);
    }
  }
}
