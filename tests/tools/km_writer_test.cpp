// The ".km" writer against the game's model reader: the text of both forms, numbers
// that come back as the same floats, and every model the reader would not take back
// whole refused by the writer already.
#include "km_writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "data/model.h"
#include "test_support.h"

// Builds small models in memory, writes them as text and checks that text, the model loaded from
// it, or the refusal. This helper returns a valid one-triangle mesh with 8 numbers per vertex
// (position, normal, texture coordinates), followed by the extra values, which act as bone
// weights. Their number must match the weight count of the model the mesh goes into. Tests start
// from this mesh and alter single fields.
static km_mesh triangle(std::vector<float> extra_per_vertex = {}) {
  km_mesh mesh = {32, {0.25f, 0.5f, 0.75f, 1}, {}, {0, 1, 2}};
  const float corners[3][8] = {{0, 0, 0, 0, 0, 1, 0, 0}, {1, 0, 0, 0, 0, 1, 1, 0}, {0, 1, 0, 0, 0, 1, 0, 1}};
  for (const auto &corner : corners) {
    mesh.vertices.insert(mesh.vertices.end(), corner, corner + 8);
    mesh.vertices.insert(mesh.vertices.end(), extra_per_vertex.begin(), extra_per_vertex.end());
  }
  return mesh;
}

// Gives a refusal as a string that no written model can equal, since both forms begin with "KM".
static std::string text_of(const km_model &model) {
  byte_buffer out;
  if (!km_write(&model, &out)) return "<refused>";
  return std::string(out.begin(), out.end());
}

TEST(KmWriter, WritesBothForms) {
  EXPECT_EQ(text_of({0, "", {triangle()}}),
            "KM1\n32 1 0.25 0.5 0.75 3 1\n0 0 0 0 0 1 0 0\n1 0 0 0 0 1 1 0\n0 1 0 0 0 1 0 1\n0 1 2\n");
  km_mesh shiny = triangle({0.5f, 0.5f});
  shiny.shininess = -1;
  // The fourth colour value is written ahead of the other three, so the line reads -1, 0.5, then
  // 0.25 0.5 0.75.
  shiny.colour[3] = 0.5f;
  EXPECT_EQ(text_of({2, "arm", {shiny}}),
            "KM2\n2 arm\n-1 0.5 0.25 0.5 0.75 3 1\n0 0 0 0 0 1 0 0 0.5 0.5\n1 0 0 0 0 1 1 0 0.5 0.5\n"
            "0 1 0 0 0 1 0 1 0.5 0.5\n0 1 2\n");
}

TEST(KmWriter, TheGameReadsBackTheSameFloats) {
  km_mesh mesh = triangle({0.1f, 1 / 3.0f});
  // These need enough digits or a wide exponent to survive as text: 0.1 has no exact float,
  // 16777217 is already rounded to 16777216 here, and two values lie near the ends of the normal
  // range.
  const float awkward[] = {0.1f, 1 / 3.0f, 1e-7f, -2.5e6f, 16777217.0f, 3.4e38f, -1.17549435e-38f, 0.3f};
  for (size_t i = 0; i < 8; i++) mesh.vertices[i] = awkward[i];
  // The weight count holds for the whole model, so the second mesh needs two extra values per
  // vertex too.
  km_model written = {2, "w", {mesh, triangle({0, 1})}};
  byte_buffer out;
  ASSERT_EQ(km_write(&written, &out), 1);
  test_write_file(test_qz_home + "/back.km", std::string(out.begin(), out.end()));
  model *m = km_load("@back.km");
  ASSERT_NE(m, nullptr);
  ASSERT_NE(m->next_mesh, nullptr);
  EXPECT_EQ(m->weight_count, 2);
  for (int k = 0; k < 3; k++) {
    EXPECT_EQ(m->positions[k], awkward[k]) << k;
    EXPECT_EQ(m->normals[k], awkward[3 + k]) << k;
  }
  EXPECT_EQ(m->uvs[0], awkward[6]);
  EXPECT_EQ(m->uvs[1], 1 - awkward[7]);  // the game keeps 1 - v
  // Weights come back scaled to a sum of 1: 0.1 / 0.4333 is about 0.231.
  EXPECT_FLOAT_EQ(m->weights[0], 0.1f / (0.1f + 1 / 3.0f));
  EXPECT_EQ(std::vector<float>(m->colour, m->colour + 4), (std::vector<float>{0.25f, 0.5f, 0.75f, 1}));
  model_free_meshes(m);
}

TEST(KmWriter, RefusesWhatTheReaderWouldNotTakeBack) {
  const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
  km_mesh out_of_range = triangle(), negative = triangle(), ragged = triangle(), short_triangle = triangle();
  out_of_range.triangles[2] = 3;
  negative.triangles[0] = -1;
  // Leaves 23 numbers, which do not divide into vertices of 8.
  ragged.vertices.pop_back();
  short_triangle.triangles.pop_back();
  km_mesh infinite = triangle(), not_a_number = triangle(), bad_shininess = triangle();
  infinite.vertices[4] = inf;
  not_a_number.colour[1] = nan;
  bad_shininess.shininess = -inf;
  struct row {
    const char *what;
    km_model model;
  } rows[] = {
      {"no mesh", {0, "", {}}},
      {"negative weight count", {-1, "x", {triangle()}}},
      {"KM2 without a word", {1, "", {triangle({1})}}},
      {"KM2 word with a blank", {1, "two words", {triangle({1})}}},
      {"KM2 word too long", {1, std::string(1024, 'w'), {triangle({1})}}},
      {"weights missing", {1, "x", {triangle()}}},
      {"index past the vertices", {0, "", {out_of_range}}},
      {"negative index", {0, "", {negative}}},
      {"vertex numbers ragged", {0, "", {ragged}}},
      {"triangle cut short", {0, "", {short_triangle}}},
      {"infinite number", {0, "", {infinite}}},
      {"colour not a number", {0, "", {not_a_number}}},
      {"shininess infinite", {0, "", {triangle(), bad_shininess}}},
  };
  for (const row &r : rows) EXPECT_EQ(text_of(r.model), "<refused>") << r.what;
  // The longest word that is still accepted, one character below the refused 1024.
  EXPECT_NE(text_of({1, std::string(1023, 'w'), {triangle({1})}}), "<refused>");
}
