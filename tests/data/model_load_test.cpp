// ".km" parsing: the KM1, KM2 and older forms, how meshes chain and end, and the
// files refused because their counts or indices cannot be true.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "data/model.h"
#include "model_fixtures.h"

// Writes km text into the game-data folder, parses it with km_load, and checks the mesh chain or
// the refusal that comes back. By default the text goes to m.km, so each call replaces the file of
// the one before; km_load is called directly, without the cache behind model_get. An accepted
// model is a chain through next_mesh that the test releases with model_free_meshes. A refused file
// gives null, and the newest console line tells whether a warning was left.
static model *load(const std::string &text, const std::string &name = "m.km") {
  km_fixture(name, text);
  return km_load(("@" + name).c_str());
}

// The triangle's vertices with one number that is not a number.
static std::string vertices_with_a_letter(void) {
  // The z replaces one digit, so the text keeps its length and passes the count check; reading the
  // number is what fails.
  return "0 0 0  0 0 1  0 0\n1 0 0  0 0 1  1 z\n0 1 0  0 0 1  0 1\n";
}

static int mesh_count(const model *m) {
  int n = 0;
  for (; m; m = m->next_mesh) n++;
  return n;
}

// A header holds shininess, alpha, three colours, and the vertex and triangle counts. The first
// alpha of 0.5 is dropped because shininess 32 is not negative; the second mesh, with -1, keeps
// it.
TEST(KmLoad, Version1MeshesChainToTheEndOfTheFile) {
  std::string text = "KM1\n" + km_mesh("32 0.5 0.25 0.5 0.75 3 1", km_triangle_vertices(), "0 1 2\n") +
                     km_mesh("-1 0.5 1 1 1 3 1", km_triangle_vertices(), "2 1 0\n");
  model *m = load(text);
  ASSERT_NE(m, nullptr);
  ASSERT_EQ(mesh_count(m), 2);
  EXPECT_STREQ(m->name, "@m.km");
  EXPECT_EQ(m->vertex_count, 3);
  EXPECT_EQ(m->triangle_count, 1);
  EXPECT_EQ(m->weight_count, 0);
  EXPECT_EQ(m->weights, nullptr);
  EXPECT_FLOAT_EQ(m->shininess, 32);
  // Alpha is 1 unless the shininess is negative; the colour follows the alpha.
  EXPECT_EQ(std::vector<float>(m->colour, m->colour + 4), (std::vector<float>{0.25f, 0.5f, 0.75f, 1}));
  EXPECT_FLOAT_EQ(m->next_mesh->colour[3], 0.5f);
  EXPECT_FLOAT_EQ(m->next_mesh->shininess, -1);
  // The first mesh tells that some mesh of the model is reflective.
  EXPECT_EQ(m->next_mesh->translucent, 1);
  EXPECT_EQ(m->translucent, 1);
  EXPECT_EQ(std::vector<int>(m->next_mesh->triangles, m->next_mesh->triangles + 3),
            (std::vector<int>{2, 1, 0}));
  EXPECT_EQ(m->display_list, 0u);
  model_free_meshes(m);
}

// v becomes 1 - v, so 0.25 is stored as 0.75. A mesh without triangles is accepted.
TEST(KmLoad, TextureVIsFlipped) {
  model *m = load("KM1\n" + km_mesh("1 1 1 1 1 1 0", "0 0 0 0 1 0 0.5 0.25\n", ""));
  ASSERT_NE(m, nullptr);
  EXPECT_FLOAT_EQ(m->uvs[0], 0.5f);
  EXPECT_FLOAT_EQ(m->uvs[1], 0.75f);
  model_free_meshes(m);
}

TEST(KmLoad, Version2WeightsAreNormalisedAndBindPoseKept) {
  std::string vertices =
      "1 2 3  0 1 0  0 0  2 2 0 0\n"
      "4 5 6  0 1 0  1 0  0 0 0 0\n"
      "7 8 9  0 1 0  0 1  1 0 0 3\n";
  model *m = load("KM2\n4 rider\n" + km_mesh("10 1 1 1 1 3 1", vertices, "0 1 2\n"));
  ASSERT_NE(m, nullptr);
  ASSERT_EQ(m->weight_count, 4);
  std::vector<float> weights(m->weights, m->weights + 12);
  // A vertex's weights are divided by their sum: 2 2 0 0 gives 0.5 0.5 0 0. A sum of 0 cannot be
  // divided by, so that vertex gets 1/4 each. These fractions are exact in binary, so plain
  // equality works.
  EXPECT_EQ(weights, (std::vector<float>{0.5f, 0.5f, 0, 0, 0.25f, 0.25f, 0.25f, 0.25f, 0.25f, 0, 0, 0.75f}));
  // Positions, normals and tangents are held twice: the deformed set, then the bind pose.
  for (int k = 0; k < 9; k++) {
    // Three vertices of three values make 9, the offset of the bind pose.
    EXPECT_EQ(m->positions[9 + k], m->positions[k]);
    EXPECT_EQ(m->normals[9 + k], m->normals[k]);
    EXPECT_EQ(m->tangents[9 + k], m->tangents[k]);
  }
  EXPECT_FLOAT_EQ(m->positions[9 + 5], 6);
  model_free_meshes(m);
}

// The file starts with the two counts and has no mesh header, so shininess and colour come from
// defaults.
TEST(KmLoad, OlderFormIsOnePlainWhiteMesh) {
  model *m = load(std::string("3 1\n") + km_triangle_vertices() + "0 1 2\n");
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(mesh_count(m), 1);
  EXPECT_FLOAT_EQ(m->shininess, 32);
  EXPECT_EQ(std::vector<float>(m->colour, m->colour + 4), (std::vector<float>{1, 1, 1, 1}));
  EXPECT_EQ(m->translucent, 0);
  EXPECT_EQ(m->weight_count, 0);
  model_free_meshes(m);
}

// Such faults in the first mesh refuse the whole file; here a good mesh precedes them and is kept.
TEST(KmLoad, FirstMeshThatCannotBeReadEndsTheModel) {
  std::string first = km_mesh("32 1 1 1 1 3 1", km_triangle_vertices(), "0 1 2\n");
  struct row {
    const char *what;
    std::string rest;
  } rows[] = {
      {"malformed header", "32 1 1 x 1 3 1\n"},
      {"value missing", km_mesh("32 1 1 1 1 3 1", vertices_with_a_letter(), "0 1 2\n")},
      {"index out of range", km_mesh("32 1 1 1 1 3 1", km_triangle_vertices(), "0 1 3\n")},
      {"counts beyond the file", km_mesh("32 1 1 1 1 3000 1", km_triangle_vertices(), "0 1 2\n")},
  };
  for (const row &r : rows) {
    model *m = load("KM1\n" + first + r.rest);
    ASSERT_NE(m, nullptr) << r.what;
    EXPECT_EQ(mesh_count(m), 1) << r.what;
    model_free_meshes(m);
  }
}

// Text that cannot be parsed is refused silently, while impossible counts or indices leave a
// warning. Counts are checked before the numbers are read: 4 vertices of 8 numbers and 3 indices
// are 35 numbers, at least 69 characters, but 60 remain. Three times 2147483647 is 6442450941,
// which does not fit in 32 bits.
TEST(KmLoad, RefusedFiles) {
  std::string tri = km_triangle_vertices();
  struct row {
    const char *what;
    std::string text;
    const char *warning;  // the console line it leaves, or null for none
  } rows[] = {
      {"empty", "", nullptr},
      {"version 3", "KM3\n" + km_mesh("1 1 1 1 1 3 1", tri, "0 1 2\n"), nullptr},
      {"KM2 without weight count", "KM2\n", nullptr},
      {"KM2 without its word", "KM2 4", nullptr},
      {"no mesh", "KM1\n", nullptr},
      {"vertex value missing", "KM1\n" + km_mesh("1 1 1 1 1 3 1", vertices_with_a_letter(), "0 1 2\n"),
       nullptr},
      {"triangle index missing", "KM1\n" + km_mesh("1 1 1 1 1 3 1", tri, "0 1\n"), nullptr},
      {"older form cut short", "3 1\n0 0 0 0 0 1\n", "Warning: bad counts in model '@m.km'"},
      {"vertices beyond the file", "KM1\n" + km_mesh("1 1 1 1 1 4 1", tri, "0 1 2\n"),
       "Warning: bad counts in model '@m.km'"},
      {"triangles beyond the file", "KM1\n" + km_mesh("1 1 1 1 1 3 5", tri, "0 1 2\n"),
       "Warning: bad counts in model '@m.km'"},
      {"negative vertices", "KM1\n" + km_mesh("1 1 1 1 1 -3 1", tri, "0 1 2\n"),
       "Warning: bad counts in model '@m.km'"},
      {"negative triangles", "KM1\n" + km_mesh("1 1 1 1 1 3 -1", tri, "0 1 2\n"),
       "Warning: bad counts in model '@m.km'"},
      {"negative weights", "KM2\n-1 x\n" + km_mesh("1 1 1 1 1 3 1", tri, "0 1 2\n"),
       "Warning: bad counts in model '@m.km'"},
      {"weights overflowing", "KM2\n2147483647 x\n" + km_mesh("1 1 1 1 1 2147483647 0", "", ""),
       "Warning: bad counts in model '@m.km'"},
      {"index count overflowing", "KM1\n" + km_mesh("1 1 1 1 1 0 2147483647", "", ""),
       "Warning: bad counts in model '@m.km'"},
      {"index past the vertices", "KM1\n" + km_mesh("1 1 1 1 1 3 1", tri, "0 1 3\n"),
       "Warning: bad triangle in model '@m.km'"},
      {"negative index", "KM1\n" + km_mesh("1 1 1 1 1 3 1", tri, "0 -1 2\n"),
       "Warning: bad triangle in model '@m.km'"},
  };
  for (const row &r : rows) {
    // The marker stays the newest line when a refusal is silent.
    console_print("-");
    EXPECT_EQ(load(r.text), nullptr) << r.what;
    EXPECT_EQ(console_last_line(), r.warning ? r.warning : "-") << r.what;
  }
}

// 3 * 8 + 3 = 27 numbers take 27 digits and 26 separators, exactly the 53 characters after the
// counts. A bound that wanted a separator after the last number would refuse this file.
TEST(KmLoad, CountsThatJustFitAreRead) {
  // Numbers packed as tightly as the format allows: one digit and one separator each.
  model *m = load("3 1\n0 0 0 0 0 1 0 0 1 0 0 0 0 1 1 0 0 1 0 0 0 1 0 1 0 1 2");
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->triangles[2], 2);
  model_free_meshes(m);
}

TEST(KmLoad, AnArchiveMemberIsBoundedByItsOwnSize) {
  // The member's counts point past its end into the next member, which holds
  // enough numbers; the member's extent alone decides.
  std::string member = "KM1\n1 1 1 1 1 3 1\n";
  std::string filler = std::string(km_triangle_vertices()) + "0 1 2\n";
  // Index lines give each member's size and name, and a line with - ends them. The members follow
  // back to back, so a.km stops where the filler begins.
  std::string archive = std::to_string(member.size()) + " a.km\n" + std::to_string(filler.size()) +
                        " b.txt\n-\n" + member + filler;
  test_write_file(test_qz_home + "/models.vrk", archive);
  EXPECT_EQ(km_load("@a.km"), nullptr);
  EXPECT_EQ(console_last_line(), "Warning: bad counts in model '@a.km'");
}

TEST(KmLoad, GzipFilesAreReadAndTheirCountsBounded) {
  std::string good = "KM1\n" + km_mesh("32 1 1 1 1 3 1", km_triangle_vertices(), "0 1 2\n");
  test_write_file(test_qz_home + "/g.km.gz", test_gzip(good));
  model *m = km_load("@g.km");
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->triangle_count, 1);
  model_free_meshes(m);

  // A hundred million vertices cannot come out of a few dozen compressed bytes.
  test_write_file(test_qz_home + "/h.km.gz", test_gzip("KM1\n32 1 1 1 1 100000000 0\n0 0 0"));
  // Deflate shrinks data by at most about 1032 to one, so a file this small cannot hold the
  // 800,000,000 numbers its count asks for.
  EXPECT_EQ(km_load("@h.km"), nullptr);
  EXPECT_EQ(console_last_line(), "Warning: bad counts in model '@h.km'");
}

TEST(KmLoad, MissingFileGivesNullWithoutMessage) {
  console_print("-");
  EXPECT_EQ(km_load("@nothing.km"), nullptr);
  EXPECT_EQ(console_last_line(), "-");
}
