// Statues under Mesa's software OpenGL: a statue stands at its place turned by its
// orientation's columns, the lit pass draws every model and the additive environment
// pass adds the reflective ones, statues without a model are skipped, binds are
// counted only on change, and with the shader programs the map units end empty.
#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>

#include <string>

#include "data/config.h"
#include "data/model.h"
#include "data/track_objects.h"
#include "gl_window.h"
#include "platform/gl_extensions.h"
#include "render/model_draw.h"
#include "render/object_draw.h"
#include "render/scene.h"
#include "render/shaders.h"

static const unsigned background = 0x1a334c;  // view_begin's clear colour
static const float eye[3] = {0, 0, 0};
static const float upright[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};

// One mesh: a quad in the model's z = 0 plane facing +z, x from x0 to x1, y from y0 to y1.
static std::string quad_mesh(const char *material, float x0, float x1, float y0, float y1) {
  char text[512];
  snprintf(text, sizeof text,
           "%s 4 2\n%g %g 0 0 0 1 0 0\n%g %g 0 0 0 1 1 0\n%g %g 0 0 0 1 1 1\n%g %g 0 0 0 1 0 1\n0 1 2\n0 2 3\n",
           material, x0, y0, x1, y0, x1, y1, x0, y1);
  return text;
}

static model *model_make(const std::string &name, const std::string &meshes) {
  test_write_file(test_qz_home + "/" + name, "KM1\n" + meshes);
  return model_get(("@" + name).c_str());
}

// A view x or y in feet at 10 feet from the eye, as a pixel column or row.
static int pixel_of(float feet) { return (int)(view_size / 2.0f + feet / 10 * (view_size / 2.0f)); }

class StatueWindow : public GlWindow {
 protected:
  model *plain = nullptr, *shiny = nullptr;
  GLuint red = 0, green = 0;
  void SetUp() override {
    GlWindow::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    gl_load_extensions();
    ASSERT_EQ(gl_context_present, 1);
    gl_use_shaders = 0;
    view_begin();
    glDisable(GL_DEPTH_TEST);
    // Light that shows the texture as it is: full ambient, no diffuse, no highlight.
    static const float white[4] = {1, 1, 1, 1}, none[4] = {0, 0, 0, 1};
    glLightfv(GL_LIGHT0, GL_AMBIENT, white);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, none);
    glLightfv(GL_LIGHT0, GL_SPECULAR, none);
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, none);
    // The programs always fog, as the lighting loader sets it: here no fog.
    glFogf(GL_FOG_DENSITY, 0);
    camera_eye[0] = camera_eye[1] = camera_eye[2] = 0;
    setting_model_detail.value = 50;
    texture_changes = 0;
    model_stats = {};
    growable_array_init(&statues, sizeof(statue));
    plain = model_make("plain.km", quad_mesh("32 1 1 1 1", -2, 2, -2, 2));
    shiny = model_make("shiny.km", quad_mesh("32 1 1 1 1", -2, 2, -2, 2) + quad_mesh("-1 1 1 1 1", -2, 2, -2, 2));
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(shiny, nullptr);
    red = texture_plain(255, 0, 0, 255);
    green = texture_plain(0, 255, 0, 255);
    sky_textures[sky_environment] = green;
  }
  void TearDown() override {
    growable_array_free(&statues);
    if (window) EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
    GlWindow::TearDown();
  }
  void add(model *m, uint32_t texture, float x, float y, float z, const float *orientation = upright) {
    statue s = {};
    s.model = m;
    s.texture = texture;
    s.x = x;
    s.y = y;
    s.z = z;
    memcpy(s.orientation, orientation, sizeof s.orientation);
    ASSERT_TRUE(vemo_array_append(&statues, &s));
  }
};

TEST_F(StatueWindow, AStatueStandsAtItsPlaceTurnedByItsOrientationsColumns) {
  // Rolled a quarter turn: the model's x axis points up the world.
  static const float rolled[9] = {0, -1, 0, 1, 0, 0, 0, 0, 1};
  model *bar = model_make("bar.km", quad_mesh("32 1 1 1 1", 2, 6, -1, 1));
  add(bar, red, 1, 0, -10, rolled);
  statues_draw(eye);
  std::vector<unsigned char> pixels = view_read();
  EXPECT_EQ(pixel_at(pixels, pixel_of(1), pixel_of(4)), 0xff0000u);
  EXPECT_EQ(pixel_at(pixels, pixel_of(1), pixel_of(-4)), background);
  EXPECT_EQ(pixel_at(pixels, pixel_of(5), pixel_of(0)), background);
  EXPECT_EQ(pixel_at(pixels, pixel_of(-1.5f), pixel_of(4)), background);
  EXPECT_EQ(model_stats.triangles, 2);
  EXPECT_FALSE(glIsEnabled(GL_BLEND));
  EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
}

TEST_F(StatueWindow, TheEnvironmentPassAddsOnlyTheReflectiveModels) {
  add(plain, red, -4, 0, -10);
  add(nullptr, red, 0, 0, -10);
  add(shiny, red, 4, 0, -10);
  statues_draw(eye);
  std::vector<unsigned char> pixels = view_read();
  EXPECT_EQ(pixel_at(pixels, pixel_of(-4), pixel_of(0)), 0xff0000u);
  EXPECT_EQ(pixel_at(pixels, pixel_of(0), pixel_of(0)), background);
  EXPECT_EQ(pixel_at(pixels, pixel_of(4), pixel_of(0)), 0xffff00u);  // red lit, green added
  // The lit pass sends both statues' ordinary meshes, the environment pass one mesh.
  EXPECT_EQ(model_stats.triangles, 6);
}

TEST_F(StatueWindow, TexturesAreBoundOnlyWhenTheyChange) {
  GLuint blue = texture_plain(0, 0, 255, 255);
  add(plain, red, -6, 0, -10);
  add(nullptr, blue, 0, 0, -10);  // no model: no bind
  add(plain, red, -2, 0, -10);
  add(plain, blue, 2, 0, -10);
  add(plain, blue, 6, 0, -10);
  statues_draw(eye);
  EXPECT_EQ(texture_changes, 2);
  std::vector<unsigned char> pixels = view_read();
  EXPECT_EQ(pixel_at(pixels, pixel_of(-2), pixel_of(0)), 0xff0000u);
  EXPECT_EQ(pixel_at(pixels, pixel_of(2), pixel_of(0)), 0x0000ffu);
}

TEST_F(StatueWindow, LowModelDetailLeavesFarStatuesOut) {
  setting_model_detail.value = 10;
  add(plain, red, 0, 0, -1999);
  add(plain, red, 0, 0, -2001);
  statues_draw(eye);
  EXPECT_EQ(model_stats.triangles, 2);
  model_stats = {};
  setting_model_detail.value = 11;
  statues_draw(eye);
  EXPECT_EQ(model_stats.triangles, 4);
}

TEST_F(StatueWindow, WithShaderProgramsTheMapUnitsEndEmpty) {
  gl_load_extensions();
  if (!gl_use_shaders || gl_texture_units < 3) GTEST_SKIP() << "no shader programs";
  ASSERT_EQ(shaders_init(), 1);
  GLuint flat_normal = texture_plain(128, 128, 255, 255);
  add(shiny, red, 0, 0, -10);
  ((statue *)statues.data)[0].normal_map = flat_normal;
  static const float sun[4] = {0, 0, 1, 0};
  glLightfv(GL_LIGHT0, GL_POSITION, sun);
  statues_draw(eye);
  // The statue's base texture, then its normal map in the environment pass.
  EXPECT_EQ(texture_changes, 2);
  EXPECT_EQ(shader_current_slot, SHADER_FIXED);
  for (GLenum unit : {GL_TEXTURE1_ARB, GL_TEXTURE2_ARB}) {
    gl_ext_procs.glActiveTextureARB(unit);
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    GLint bound = -1;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(bound, 0);
  }
  gl_ext_procs.glActiveTextureARB(GL_TEXTURE0_ARB);
  unsigned lit = pixel_at(view_read(), pixel_of(0), pixel_of(0));
  EXPECT_EQ(lit, 0xffff00u);  // the red base lit, the green reflection added
  shaders_free();
}
