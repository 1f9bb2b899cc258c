// Models under Mesa's software OpenGL: the ordinary and the reflective pass split a
// model's meshes, static meshes get display lists and unloading deletes them, arrays
// and immediate mode draw the same skinned pose, the material follows each mesh, and
// wireframes trace the triangles.
#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>

#include <string>

#include "data/model.h"
#include "gl_window.h"
#include "platform/gl_extensions.h"
#include "render/model_draw.h"

static const float no_turn[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
static const float origin[3] = {0, 0, 0};
static const unsigned background = 0x1a334c;  // view_begin's clear colour

// A quad facing the eye 10 feet away, x from x0 to x1 and y from y0 to y1.
static std::string quad(const char *header, float x0, float x1, float y0, float y1,
                        const char *weights = "") {
  char text[512];
  snprintf(text, sizeof text,
           "%s 4 2\n%g %g -10 0 0 1 0 0 %s\n%g %g -10 0 0 1 1 0 %s\n%g %g -10 0 0 1 1 1 %s\n%g %g -10 0 0 1 "
           "0 1 %s\n"
           "0 1 2\n0 2 3\n",
           header, x0, y0, weights, x1, y0, weights, x1, y1, weights, x0, y1, weights);
  return text;
}

static model *load(const std::string &name, const std::string &text) {
  test_write_file(test_qz_home + "/" + name, text);
  return model_get(("@" + name).c_str());
}

// A view x or y in feet at the quads' distance, as a pixel column or row.
static int pixel_of(float feet) { return (int)(view_size / 2.0f + feet / 10 * (view_size / 2.0f)); }

// Whether a pixel within one of (x, y) has the colour: lines may fall either side.
static bool colour_near(const std::vector<unsigned char> &pixels, int x, int y, unsigned colour) {
  for (int dy = -1; dy <= 1; dy++)
    for (int dx = -1; dx <= 1; dx++)
      if (pixel_at(pixels, x + dx, y + dy) == colour) return true;
  return false;
}

class ModelWindow : public GlWindow {
 protected:
  void SetUp() override {
    GlWindow::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    gl_load_extensions();
    ASSERT_EQ(gl_context_present, 1);
    gl_use_shaders = 0;
    immediate_mode = 0;
    view_begin();
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_DEPTH_TEST);
    glColor3f(1, 0, 0);
  }
};

TEST_F(ModelWindow, EachPassDrawsItsOwnMeshes) {
  // Ordinary left, reflective right (green at half alpha), ordinary again on top.
  model *m = load("passes.km", "KM1\n" + quad("32 1 1 1 1", -8, -1, -4, 4) +
                                   quad("-1 0.5 0 1 0", 1, 8, -4, 4) + quad("32 1 1 1 1", -8, 8, 5, 9));
  ASSERT_NE(m, nullptr);
  float file_uv = m->next_mesh->uvs[2];
  model_stats = {};
  model_draw(m, origin, origin, no_turn);
  std::vector<unsigned char> first = view_read();
  EXPECT_EQ(pixel_at(first, pixel_of(-4.5f), pixel_of(0)), 0xff0000u);
  EXPECT_EQ(pixel_at(first, pixel_of(4.5f), pixel_of(0)), background);
  EXPECT_EQ(pixel_at(first, pixel_of(0), pixel_of(7)), background);  // behind the reflective mesh
  EXPECT_EQ(model_stats.vertices, 4);
  EXPECT_EQ(model_stats.triangles, 2);

  model_draw_rot(m, origin, origin, no_turn);
  std::vector<unsigned char> second = view_read();
  unsigned tint = pixel_at(second, pixel_of(4.5f), pixel_of(0));
  EXPECT_TRUE(tint == 0x008000u || tint == 0x007f00u) << std::hex << tint;
  EXPECT_EQ(pixel_at(second, pixel_of(0), pixel_of(7)), background);
  EXPECT_EQ(model_stats.vertices, 8);
  EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);

  // The static mesh is compiled; the reflective one, mapped anew at every draw, is not.
  EXPECT_NE(m->display_list, 0u);
  EXPECT_EQ(m->next_mesh->display_list, 0u);
  EXPECT_NE(m->next_mesh->uvs[2], file_uv);
}

TEST_F(ModelWindow, WithShaderProgramsReflectiveMeshesKeepTheirCoordinates) {
  if (gl_texture_units < 2) GTEST_SKIP() << "no second texture unit";
  gl_use_shaders = 1;  // the tangents go to unit 1; the fixed pipeline still draws
  model *m = load("shaded.km", "KM1\n" + quad("32 1 1 1 1", -8, -1, -4, 4) + quad("-1 1 0 0 1", 1, 8, -4, 4));
  ASSERT_NE(m, nullptr);
  float file_uv = m->next_mesh->uvs[2];
  model_draw(m, origin, origin, no_turn);
  model_draw_rot(m, origin, origin, no_turn);
  std::vector<unsigned char> pixels = view_read();
  EXPECT_EQ(pixel_at(pixels, pixel_of(-4.5f), pixel_of(0)), 0xff0000u);
  EXPECT_EQ(pixel_at(pixels, pixel_of(4.5f), pixel_of(0)), 0x0000ffu);
  EXPECT_NE(m->next_mesh->display_list, 0u);
  EXPECT_EQ(m->next_mesh->uvs[2], file_uv);
  GLint unit = 0;
  glGetIntegerv(GL_CLIENT_ACTIVE_TEXTURE_ARB, &unit);
  EXPECT_EQ(unit, GL_TEXTURE0_ARB);
  EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
  gl_use_shaders = 0;
}

TEST_F(ModelWindow, ArraysAndImmediateModeDrawTheSamePose) {
  // One bone carries the quad 5 feet to the right.
  model *m = load("limb.km", "KM2\n1 limb\n" + quad("32 1 1 1 1", -8, -2, -4, 4, "1"));
  ASSERT_NE(m, nullptr);
  float bind[3] = {0, 0, 0}, now[3] = {5, 0, 0};
  std::vector<unsigned char> pictures[2];
  for (int immediate = 0; immediate < 2; immediate++) {
    immediate_mode = immediate;
    view_begin();
    model_draw_ex(m, origin, origin, no_turn, bind, now, no_turn, 1);
    pictures[immediate] = view_read();
  }
  EXPECT_EQ(m->display_list, 0u);  // skinned meshes are never compiled
  EXPECT_EQ(pixel_at(pictures[0], pixel_of(-6), pixel_of(0)), background);
  EXPECT_EQ(pixel_at(pictures[0], pixel_of(1), pixel_of(0)), 0xff0000u);
  EXPECT_EQ(view_difference(pictures[0], pictures[1]), 0);
  EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
}

TEST_F(ModelWindow, EachMeshSetsItsSpecularMaterial) {
  model *m = load("dull.km", "KM1\n" + quad("0 1 0.25 0.5 0.75", -8, 8, -4, 4));
  ASSERT_NE(m, nullptr);
  model_draw(m, origin, origin, no_turn);
  float shininess = 0, specular[4] = {};
  glGetMaterialfv(GL_FRONT, GL_SHININESS, &shininess);
  glGetMaterialfv(GL_FRONT, GL_SPECULAR, specular);
  EXPECT_FLOAT_EQ(shininess, 0.125f);
  EXPECT_EQ(std::vector<float>(specular, specular + 4), (std::vector<float>{0.25f, 0.5f, 0.75f, 1}));
}

TEST_F(ModelWindow, UnloadingDeletesTheDisplayLists) {
  model_generation = 1;
  model *m = load("gone.km", "KM1\n" + quad("32 1 1 1 1", -8, 8, -4, 4));
  ASSERT_NE(m, nullptr);
  model_draw(m, origin, origin, no_turn);
  GLuint list = m->display_list;
  ASSERT_NE(list, 0u);
  EXPECT_EQ(glIsList(list), GL_TRUE);
  model_generation = 2;
  models_unload_unused();
  EXPECT_EQ(glIsList(list), GL_FALSE);
  model_generation = 0;
}

TEST_F(ModelWindow, WireframeTracesTheTriangleEdges) {
  model *m = load("frame.km", "KM1\n" + quad("32 1 1 1 1", -8, 8, -4, 4));
  ASSERT_NE(m, nullptr);
  model_draw_wireframe(m);
  std::vector<unsigned char> pixels = view_read();
  EXPECT_TRUE(colour_near(pixels, pixel_of(-8), pixel_of(0), 0xff0000u));   // left edge
  EXPECT_TRUE(colour_near(pixels, pixel_of(-2), pixel_of(-1), 0xff0000u));  // the diagonal
  EXPECT_FALSE(colour_near(pixels, pixel_of(-4), pixel_of(2), 0xff0000u));  // inside
}
