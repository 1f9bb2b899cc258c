// Which program a part's maps select, and the bookkeeping of the program switch, all
// without a GL context.
#include <gtest/gtest.h>

#include "render/shaders.h"

TEST(ShaderChoice, MapsSelectTheProgramThatReadsThem) {
  struct {
    int normal, specular;
    int lit, env;
  } cases[] = {
      {0, 0, SHADER_LIT, SHADER_ENV},
      {1, 0, SHADER_NORM_LIT, SHADER_NORM_ENV},
      {1, 1, SHADER_NORM_SPEC_LIT, SHADER_NORM_ENV},
      // A specular map alone would be lit through the empty normal-map unit.
      {0, 1, SHADER_LIT, SHADER_ENV},
  };
  for (const auto &c : cases) {
    EXPECT_EQ(shader_slot_lit(c.normal, c.specular), c.lit) << c.normal << c.specular;
    EXPECT_EQ(shader_slot_env(c.normal), c.env) << c.normal;
  }
}

TEST(ShaderChoice, OnlyARealSwitchCounts) {
  struct {
    int slot;
    int current_after, changes_after;
  } steps[] = {
      {0, 0, 0},   // already current
      {3, 3, 1},
      {3, 3, 1},   // already current
      {6, 3, 1},   // no such slot
      {-1, 3, 1},  // no such slot
      {5, 5, 2},
      {0, 0, 3},
  };
  for (const auto &s : steps) {
    shader_use(s.slot);
    EXPECT_EQ(shader_current_slot, s.current_after) << s.slot;
    EXPECT_EQ(shader_changes, s.changes_after) << s.slot;
  }
}

TEST(ShaderChoice, WithShaderProgramsOffNothingIsBuiltOrBound) {
  gl_use_shaders = 0;
  gl_use_vertex_shader = 1;
  EXPECT_EQ(shaders_init(), 0);
  gl_use_shaders = 1;
  gl_use_vertex_shader = 0;
  EXPECT_EQ(shaders_init(), 0);
  for (int slot = -1; slot <= SHADER_SLOTS; slot++) EXPECT_EQ(shader_program_handle(slot), 0u) << slot;
  gl_use_shaders = 0;
  EXPECT_EQ(shader_maps_use_lit(7, 8), 0);
  EXPECT_EQ(shader_maps_use_env(7), 0);
  EXPECT_EQ(shader_current_slot, SHADER_FIXED);
  EXPECT_EQ(shader_changes, 0);
}
