// The POV-Ray export of a tiny track held in memory: identifiers made from file
// names, the exact text of the file, and, with povray installed, that POV-Ray parses
// a scene built on it.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "data/model.h"
#include "data/terrain.h"
#include "data/texture.h"
#include "data/track.h"
#include "data/track_objects.h"
#include "data/vfile.h"
#include "databuild.h"
#include "editor/pov_export.h"
#include "km_writer.h"
#include "test_support.h"

// Plain-text PPM, so the file can be written as a string: one pixel with a maximum of 255.
static const char one_pixel[] = "P3\n1 1\n255\n200 100 50\n";

static terrain ground;
// The level ground of height 2 is what turns a statue added at height 0 into y = 2 in the export,
// and a billboard at 0.5 into 2.5.
static float flat_heights[9] = {2, 2, 2, 2, 2, 2, 2, 2, 2};

// Building the string from iterators keeps zero bytes, which PNG and model files contain.
static void write_data(const std::string &name, const byte_buffer &bytes) {
  test_write_file(test_qz_home + "/" + name, std::string(bytes.begin(), bytes.end()));
}

// A "@" file opened for writing ends up below test_xdg_data, while the inputs of these tests are
// put in test_qz_home. The file is closed before it is read back, so buffered text is on disk by
// then.
static std::string identifier(const char *name) {
  vfile *f = vfile_open("@identifier.txt", "wb");
  if (!f) return "(no file)";
  pov_write_identifier(f, name);
  vfile_close(f);
  return test_read_file(test_xdg_data + "/Tarvex/identifier.txt");
}

TEST(PovIdentifier, FileNamesBecomeIdentifiers) {
  // For "@props/rock.km" the name is cut to "/rock.km", the slash becomes "_" and the extension
  // goes, which leaves "_rock". The accented letter in the last case is two bytes in UTF-8 and
  // therefore gives two underscores.
  struct {
    const char *name, *want;
  } cases[] = {
      {"@tree.ppm", "tree"},
      {"tree.ppm", "tree"},
      {"@props/rock.km", "_rock"},        // the last '/' stays and becomes '_'
      {"a/b/c.d.km", "_c_d"},             // only the last '.' ends it
      {"@3d-model.km", "_3d_model"},      // a leading digit gets '_'
      {"@old hut-2.png", "old_hut_2"},    // blanks and hyphens
      {"@@x.png", "_x"},                  // only one '@' is skipped
      {"noextension", "noextension"},
      {"@dir.d/file", "_file"},           // a '.' in the folder is not an extension
      {"@.ppm", ""},
      {"", ""},
      {"caf\xc3\xa9.png", "caf__"},       // every byte outside ASCII letters and digits
  };
  for (const auto &c : cases) EXPECT_EQ(identifier(c.name), c.want) << c.name;
}

// The exporter takes its input from globals, so the fixture sets up terrain, track folder and
// object arrays afresh and writes the files that the objects refer to. Tests then add objects,
// export and compare the text.
class PovExport : public testing::Test {
 protected:
  void SetUp() override {
    ground.heights = flat_heights;
    ground.grid_size = 3;
    ground.cell_size = 8;
    // Three samples a side make two cells, so the extent is 2 * 8 = 16. The height limits below
    // differ from the flat height 2 on purpose of the check: the export must scale by 9.25 - 1.5 =
    // 7.75.
    ground.extent = 16;
    ground.height_min = 1.5f;
    ground.height_max = 9.25f;
    track_terrain = &ground;
    track_dir = "tiny";
    // Fresh arrays make the first statue and the first billboard of each test number 0, which the
    // tests assert. TearDown frees all three.
    growable_array_init(&billboards, sizeof(billboard));
    growable_array_init(&billboard_sort_keys, sizeof(int32_t));
    growable_array_init(&statues, sizeof(statue));
    // The - 1 leaves out the terminating zero of the string literal.
    byte_buffer pixel(one_pixel, one_pixel + sizeof one_pixel - 1);
    for (const char *t : {"tree.ppm", "crate.ppm", "shout.PPM"}) write_data(t, pixel);
    unsigned char rgb[3] = {10, 20, 30};
    byte_buffer png;
    ASSERT_EQ(png_write_rgb(rgb, 1, 1, &png), 1);
    write_data("skin.png", png);
    km_model km = {};
    // The 24 floats are three vertices of eight floats, 32 bytes each, and the indices 0, 1, 2
    // join them into one triangle.
    km_mesh mesh = {32, {1, 1, 1, 1}, {0, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 0, 0, 1, 1, 0, 1, 0, 0, 1}, {0, 1, 2}};
    km.meshes.push_back(mesh);
    byte_buffer km_bytes;
    ASSERT_EQ(km_write(&km, &km_bytes), 1);
    write_data("props/rock.km", km_bytes);
  }
  void TearDown() override {
    growable_array_free(&statues);
    growable_array_free(&billboards);
    growable_array_free(&billboard_sort_keys);
  }
  static statue *statue_at(int32_t i) { return (statue *)growable_array_get(&statues, i); }
  static billboard *billboard_at(int32_t i) { return (billboard *)growable_array_get(&billboards, i); }
  static std::string exported() { return test_read_file(test_xdg_data + "/Tarvex/tiny/track.pov"); }
  // The mesh2 block of the statues' model as the model writer gives it.
  static std::string rock_mesh2() {
    // The expected mesh text comes from the same writer that the export is compared against, so
    // the test fixes where the mesh stands and how it is named, not the text of the mesh itself.
    model *m = model_get("@props/rock.km");
    vfile *f = vfile_open("@mesh.pov", "wb");
    if (!m || !f) return "(no mesh)";
    model_write_pov_mesh2(m, f);
    vfile_close(f);
    return test_read_file(test_xdg_data + "/Tarvex/mesh.pov");
  }
  // Two statues of one model with a ppm and a png skin, a statue without a model, a
  // billboard with a texture and one without.
  static void build_track(bool skewed_statue) {
    ASSERT_EQ(statue_add(4, 0, 8, 0, "@props/rock.km", "@crate.ppm", nullptr), 0);
    ASSERT_EQ(statue_add(12, 0, 4, 0, "@props/rock.km", "@skin.png", nullptr), 1);
    ASSERT_EQ(statue_add(8, 0, 8, 0, nullptr, "@crate.ppm", nullptr), 2);
    ASSERT_EQ(billboard_add(0, 0, 0, 1, 1, nullptr), 0);
    ASSERT_EQ(billboard_add(6, 0.5f, 10, 3, 0.5f, "@tree.ppm"), 1);
    // These checks separate a file that did not load from a fault in the export, since objects
    // lacking a model or texture are expected to be missing from the text.
    ASSERT_NE(statue_at(0)->model, nullptr);
    ASSERT_NE(statue_at(0)->texture, 0u);
    ASSERT_NE(statue_at(1)->texture, 0u);
    ASSERT_NE(billboard_at(1)->texture, 0u);
    if (!skewed_statue) return;
    // Rows 1 2 3 / 4 5 6 / 7 8 9: the matrix must come out column by column.
    for (int k = 0; k < 9; k++) statue_at(0)->orientation[k] = (float)(k + 1);
    // Set after the add, so the exported 2.5 must come from the statue and not from the ground
    // height 2.
    statue_at(0)->y = 2.5f;
  }
};

TEST_F(PovExport, TinyTrack) {
  build_track(true);
  // Statue 1 keeps the orientation it was given when added, so its matrix line is formatted from
  // the stored values, in the order 0 3 6, 1 4 7, 2 5 8.
  const float *o1 = statue_at(1)->orientation;
  char matrix[256];
  snprintf(matrix, sizeof matrix, "\t\tmatrix <%f,%f,%f,%f,%f,%f,%f,%f,%f,0,0,0>\n", o1[0], o1[3], o1[6], o1[1],
           o1[4], o1[7], o1[2], o1[5], o1[8]);
  pov_export_track();
  // Both statues share one model, so _rock is declared once and used twice. The statue without a
  // model and the billboard without a texture do not appear. For the ground, scaling z by -1 and
  // moving it by 1 turns the unit range round, after which it is stretched to 16 x 7.75 x 16 and
  // lifted by 1.5.
  std::string want = "#declare _rock = " + rock_mesh2() +
                     "#declare statues = union {\n"
                     "\tobject {\n\t\t_rock\n"
                     "\t\ttexture { uv_mapping pigment { image_map { ppm \"crate.ppm\"} } scale <1,-1,1> }\n"
                     "\t\tmatrix <1.000000,4.000000,7.000000,2.000000,5.000000,8.000000,3.000000,6.000000,"
                     "9.000000,0,0,0>\n"
                     "\t\ttranslate <4.000000,2.500000,8.000000>\n"
                     "\t}\n"
                     "\tobject {\n\t\t_rock\n"
                     "\t\ttexture { uv_mapping pigment { image_map { png \"skin.png\"} } scale <1,-1,1> }\n" +
                     std::string(matrix) +
                     "\t\ttranslate <12.000000,2.000000,4.000000>\n"
                     "\t}\n"
                     "}\n"
                     "#declare billboards = union {\n"
                     "object {\n\ttree()\n\ttranslate <6.000000,2.500000,10.000000>\n}\n"
                     "}\n"
                     "#declare ground = height_field {\n\tpng \"terrain.png\"\n"
                     "\tscale <1, 1, -1>\n\ttranslate <0, 0, 1>\n\tscale <16.000000,7.750000,16.000000>\n"
                     "\ttranslate <0,1.500000,0>\n}\n";
  EXPECT_EQ(exported(), want);
}

TEST_F(PovExport, WithoutStatuesOnlyBillboardsAndGround) {
  ASSERT_EQ(billboard_add(6, 0.5f, 10, 3, 0.5f, "@tree.ppm"), 0);
  pov_export_track();
  std::string text = exported();
  // rfind with position 0 can match at the very start alone, so this asks whether the text begins
  // with the billboards, with no model or statue declaration before them.
  EXPECT_EQ(text.rfind("#declare billboards = union {\n", 0), 0u) << text;
  EXPECT_EQ(text.find("statues"), std::string::npos);
  EXPECT_EQ(text.find("mesh2"), std::string::npos);
}

TEST_F(PovExport, PpmEndingIsCaseSensitive) {
  ASSERT_EQ(statue_add(4, 0, 8, 0, "@props/rock.km", "@shout.PPM", nullptr), 0);
  ASSERT_NE(statue_at(0)->texture, 0u);
  pov_export_track();
  // The file holds PPM data and its texture loads, yet the upper-case ending is written with the
  // png keyword.
  EXPECT_NE(exported().find("image_map { png \"shout.PPM\"}"), std::string::npos) << exported();
}

TEST_F(PovExport, NoTrackFolderWritesNothing) {
  track_dir = nullptr;
  pov_export_track();
  // glibc prints a null string as "(null)", so this is where a path formatted from the missing
  // folder would lead.
  EXPECT_FALSE(test_file_exists(test_xdg_data + "/Tarvex/(null)/track.pov"));
}

TEST_F(PovExport, PovRayParsesASceneUsingIt) {
  if (system("command -v povray >/dev/null 2>&1") != 0) GTEST_SKIP() << "povray is not installed";
  // The statues keep their own orientation here. The matrix 1 to 9 of the other test has
  // determinant 0 and cannot be inverted, which a ray tracer needs.
  build_track(false);
  pov_export_track();
  std::string dir = test_xdg_data + "/Tarvex/tiny";
  // A 3 x 3 height map for the "terrain.png" that the exported ground refers to; the export itself
  // writes just the name.
  std::vector<uint16_t> samples = {0, 1000, 2000, 3000, 65535, 5000, 6000, 7000, 8000};
  byte_buffer png;
  ASSERT_EQ(png_write_gray16(samples.data(), 3, 3, &png), 1);
  test_write_file(dir + "/terrain.png", std::string(png.begin(), png.end()));
  // The tree macro has to stand before the include, because the exported billboards call tree() as
  // they are parsed.
  test_write_file(dir + "/scene.pov",
                  "#version 3.7;\n"
                  "#macro tree() box { <-0.5, 0, -0.1>, <0.5, 2, 0.1> pigment { rgb 1 } } #end\n"
                  "#include \"track.pov\"\n"
                  "camera { location <8, 20, -10> look_at <8, 2, 8> }\n"
                  "light_source { <0, 50, 0> color rgb 1 }\n"
                  "object { statues }\n"
                  "object { billboards }\n"
                  "object { ground pigment { rgb 0.5 } }\n");
  // The cd lets the scene find track.pov and terrain.png by their bare names, and +L adds the
  // folder holding crate.ppm and skin.png. env -i drops the caller's environment apart from PATH,
  // and HOME points into the test folder. -D turns the preview off, so no display is needed.
  std::string command = "cd '" + dir + "' && env -i HOME='" + test_home + "' PATH=\"$PATH\" povray +Iscene.pov " +
                        "+O'" + dir + "/scene.png' +W16 +H16 -D +L'" + test_qz_home + "' >'" + dir +
                        "/povray.log' 2>&1";
  int status = system(command.c_str());
  // The exit status has a meaning only after a normal exit, so a shell ended by a signal is caught
  // first.
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 0) << test_read_file(dir + "/povray.log");
  EXPECT_TRUE(test_file_exists(dir + "/scene.png"));
}
