// Track objects on a small sloping ground: billboards and their tints, statues with
// their maps and shapes, flaggers, lighting and flares, the track files they come
// from and the editor's writers, whose files must read back as they were.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "data/console.h"
#include "data/model.h"
#include "data/terrain.h"
#include "data/texture.h"
#include "data/track_objects.h"
#include "platform/gl_extensions.h"
#include "test_support.h"

// Builds objects through the add functions and the file loaders, then reads back the global
// arrays, structs and saved text they leave behind. Because those objects are global, SetUp gives
// each test a fixed terrain, new arrays and small asset files, and TearDown releases what was
// added. Loader tests write a text file under test_qz_home, load it by a name starting with '@'
// and count or compare the records; the save tests then empty the arrays and load the written file
// again. A statue owns its shape instance, so statues must go through empty_objects or TearDown,
// not by just resetting the count.
static const char one_pixel[] = "P3\n1 1\n255\n200 100 50\n";
static const char triangle_model[] =
    "KM1\n32 1 1 1 1 3 1\n0 0 0 0 1 0 0 0\n1 0 0 0 1 0 1 0\n0 0 1 0 1 0 0 1\n0 1 2\n";

// Static because track_terrain keeps pointing at it between tests; SetUp fills in its fields again
// each time.
static terrain ground;
// Height x / 4 + z / 8 on 3 x 3 samples 8 ft apart: the sampler is exact on it.
static float slope_heights[9] = {0, 2, 4, 1, 3, 5, 2, 4, 6};

static void write_data(const std::string &name, const std::string &bytes) {
  test_write_file(test_qz_home + "/" + name, bytes);
}

// A texture id without a name gives "", since building a std::string from a null pointer is
// undefined. Tests can therefore expect "" for a texture that did not load.
static std::string name_of(uint32_t id) {
  const char *name = texture_name(id);
  return name ? name : "";
}

// Every console line printed since the mark was taken.
static std::vector<std::string> console_since(int mark) {
  std::vector<std::string> lines;
  // The lines form a ring: after the last slot the index wraps to 0. Exactly console_line_count
  // lines after the mark would bring write_index back to it and look like none, so take the mark
  // shortly before the call under test.
  for (int i = mark; i != console_lines.write_index; i = (i + 1) % console_line_count)
    lines.push_back(console_lines.lines[i]);
  return lines;
}

// Compares whole lines, so the expected text must carry a trailing newline where the message has
// one: the lighting error does, the missing shape warning does not.
static bool printed(int mark, const std::string &line) {
  for (const std::string &l : console_since(mark))
    if (l == line) return true;
  return false;
}

// Fixture around the global object arrays. The static accessors give typed pointers into array
// storage, which stay good only until the array grows, so fetch them again after an add.
class TrackObjects : public testing::Test {
 protected:
  void SetUp() override {
    // x runs fastest in the samples: neighbours differ by 2, which is 8 / 4, and rows by 1, which
    // is 8 / 8. The extent of 16 is the two cells between three samples, 2 * 8.
    ground.heights = slope_heights;
    ground.grid_size = 3;
    ground.cell_size = 8;
    ground.extent = 16;
    track_terrain = &ground;
    // lens_flares is not set up here; the lighting tests expect lighting_load to have given it
    // storage.
    growable_array_init(&billboards, sizeof(billboard));
    growable_array_init(&billboard_sort_keys, sizeof(int32_t));
    growable_array_init(&statues, sizeof(statue));
    growable_array_init(&flaggers, sizeof(flagger));
    // The savers start at these indices. Zero makes each object count as coming from the file
    // until a test raises them.
    first_file_billboard = first_file_statue = 0;
    // Tests expect these names to load. rock.png gets PPM bytes as well, so its extension does not
    // match its content. The sky-* files are the faces a lighting file gets when it does not name
    // its own.
    for (const char *t : {"tree.ppm", "bush.ppm", "rock.png", "s1.ppm", "s2.ppm", "s3.ppm", "s4.ppm", "s5.ppm",
                          "b1.ppm", "b2.ppm", "b3.ppm", "b4.ppm", "fa.ppm", "fb.ppm", "f.ppm", "n.ppm",
                          "sky-n.ppm", "sky-e.ppm", "sky-s.ppm", "sky-w.ppm", "sky-u.ppm", "sky-env.ppm"})
      write_data(t, one_pixel);
    write_data("rock.km", triangle_model);
    write_data("box.shp", "1\n0 1 0 2 0.8 1000 10\n");
  }
  void TearDown() override {
    // Shapes go first, while the statues that point to them are still readable. A statue without a
    // shape holds null, which free accepts.
    for (int32_t i = 0; i < statues.count; i++) free(statue_at(i)->shape);
    growable_array_free(&statues);
    growable_array_free(&billboards);
    growable_array_free(&billboard_sort_keys);
    growable_array_free(&flaggers);
    growable_array_free(&lens_flares);
  }
  static billboard *billboard_at(int32_t i) { return (billboard *)growable_array_get(&billboards, i); }
  static statue *statue_at(int32_t i) { return (statue *)growable_array_get(&statues, i); }
  static flagger *flagger_at(int32_t i) { return (flagger *)growable_array_get(&flaggers, i); }
  static lens_flare *flare_at(int32_t i) { return (lens_flare *)growable_array_get(&lens_flares, i); }
  // Lets a test load again into empty arrays while keeping their storage. Shapes must be freed
  // before the count drops to 0, or the pointers to them would be lost. The flagger starter and
  // board are not touched here; flaggers_load sets them anew.
  static void empty_objects() {
    for (int32_t i = 0; i < statues.count; i++) free(statue_at(i)->shape);
    statues.count = billboards.count = billboard_sort_keys.count = flaggers.count = 0;
  }
};

// --- billboards -----------------------------------------------------------------

TEST_F(TrackObjects, BillboardTintComesFromTheTextureName) {
  // Names that do not start with '@' are paths; these lie in the working folder.
  ASSERT_EQ(chdir(test_qz_home.c_str()), 0);
  // Both files exist under their full names, so a name whose start only resembles a tint can be
  // seen to load as a whole.
  write_data("#ff80#a.ppm", one_pixel);
  write_data("#ff8000xa.ppm", one_pixel);
  // A tint is eight characters: '#', six hexadecimal digits in either case, '#'. "#FFa0C0#" gives
  // ff = 255, a0 = 160, c0 = 192, and the fourth byte stays 255. The rest is the texture name;
  // without a valid tint the whole string is the name and the colour is white.
  const struct {
    const char *name, *loaded;
    uint8_t tint[4];
  } cases[] = {
      {"#ff8000#@tree.ppm", "@tree.ppm", {255, 128, 0, 255}},
      {"#FFa0C0#@tree.ppm", "@tree.ppm", {255, 160, 192, 255}},
      {"#ff80#a.ppm", "#ff80#a.ppm", {255, 255, 255, 255}},       // only four digits: the whole name
      {"#ff8000xa.ppm", "#ff8000xa.ppm", {255, 255, 255, 255}},   // 8th character not '#'
      {"#ff80g0#@tree.ppm", "", {255, 255, 255, 255}},            // not hexadecimal: no such file
      {"#ff8000#", "", {255, 128, 0, 255}},                       // a tint and no name
      {"@tree.ppm", "@tree.ppm", {255, 255, 255, 255}},
      {nullptr, "", {255, 255, 255, 255}},
  };
  for (const auto &c : cases) {
    int i = billboard_add(4, 0.5f, 8, 3, 0.25f, c.name);
    ASSERT_GE(i, 0);
    // Fetched after the add, because growing the array may move its items.
    const billboard *b = billboard_at(i);
    EXPECT_EQ(name_of(b->texture), c.loaded) << (c.name ? c.name : "null");
    EXPECT_EQ(memcmp(b->tint, c.tint, 4), 0) << (c.name ? c.name : "null");
  }
}

TEST_F(TrackObjects, BillboardStandsOnTheGround) {
  // A null texture name still makes a billboard, here at index 0, so the next one gets index 1.
  EXPECT_EQ(billboard_add(0, 0, 0, 1, 1, nullptr), 0);
  EXPECT_EQ(billboard_add(4, 0.5f, 8, 3, 0.25f, "@tree.ppm"), 1);
  const billboard *b = billboard_at(1);
  EXPECT_FLOAT_EQ(b->x, 4);
  // The ground gives 4 / 4 + 8 / 8 = 2 and the offset adds 0.5, so y is 2.5. The offset is also
  // kept on its own, which the saver needs.
  EXPECT_FLOAT_EQ(b->y, 4.0f / 4 + 8.0f / 8 + 0.5f);
  EXPECT_FLOAT_EQ(b->z, 8);
  EXPECT_FLOAT_EQ(b->height, 3);
  EXPECT_FLOAT_EQ(b->height_offset, 0.5f);
  EXPECT_FLOAT_EQ(b->width_factor, 0.25f);
  EXPECT_EQ(b->sort_key, 0);
  // Each billboard brings two sort keys, so two billboards make four, and they start at 0.
  ASSERT_EQ(billboard_sort_keys.count, 4);
  for (int k = 0; k < 4; k++) EXPECT_EQ(((int32_t *)billboard_sort_keys.data)[k], 0);
}

TEST_F(TrackObjects, BillboardThatCannotBeHeldIsNotGivenAnIndex) {
  billboard_add(0, 0, 0, 1, 1, nullptr);
  // An array at its largest cannot grow: it stands for a failed reallocation.
  growable_array kept = billboards;
  // With count equal to capacity the add has to grow the array. The value is 2^30, and twice that
  // no longer fits an int32_t.
  billboards.count = billboards.capacity = INT32_MAX / 2 + 1;
  int i = billboard_add(1, 0, 1, 1, 1, "@tree.ppm");
  // The real array is put back before any check, so that TearDown frees true storage even when an
  // expectation fails.
  billboards = kept;
  EXPECT_EQ(i, -1);
  EXPECT_EQ(billboards.count, 1);
}

TEST_F(TrackObjects, BillboardsFileEndsAtTheFirstRecordThatDoesNotRead) {
  const struct {
    const char *bytes;
    int added;
  } cases[] = {
      {"[ 1 0.5 2 ] 3 0.25 @tree.ppm\n[4 0 4] 1 1 #102030#@tree.ppm\n", 2},
      {"[ 1 0 2 ] 3 1 @tree.ppm\n[ 1e999 0 0 ] 1 1 @tree.ppm\n[ 5 0 5 ] 1 1 @tree.ppm\n", 1},
      {"[ 1 0 2 ] 3 1 @tree.ppm\n[ 1 0 2 ] -1e999 1 @tree.ppm\n[ 5 0 5 ] 1 1 @tree.ppm\n", 1},
      {"[ 1 0 2 ] 3 1 @tree.ppm\n[ 1 0 ] 3 1 @tree.ppm\n[ 5 0 5 ] 1 1 @tree.ppm\n", 1},
      {"[ 1 0 2 ] 3 1\n", 0},
      {"", 0},
  };
  // A good record follows three of the bad ones and is not counted, which shows that loading stops
  // there instead of skipping ahead. 1e999 is beyond a float and counts as unreadable; "[4 0 4]"
  // shows that brackets need no spaces around them.
  for (const auto &c : cases) {
    write_data("trk/billboards", c.bytes);
    empty_objects();
    EXPECT_EQ(billboards_load("@trk/billboards"), c.added) << c.bytes;
    // The return value has to match what is really in the array, so a record that fails halfway
    // must not leave a billboard behind.
    EXPECT_EQ(billboards.count, c.added) << c.bytes;
  }
  EXPECT_EQ(billboards_load("@trk/missing"), 0);
}

TEST_F(TrackObjects, SaveThenReloadReproducesBillboards) {
  // These four stand below first_file_billboard and must not reach the saved file, since they are
  // made by other code than the billboards loader.
  for (int k = 0; k < 3; k++) billboard_add(0, 0, 0, 1, 1, nullptr);  // as the roost slots
  billboard_add(2, 0, 2, 1, 1, "@fa.ppm");                            // as a flagger's billboard
  first_file_billboard = billboards.count;
  billboard_add(1.5f, 2, 3.25f, 4, 0.5f, "#ff8000#@tree.ppm");
  billboard_add(10, 0, -2, 1, 1, "@bush.ppm");
  billboard_add(3, 0, 3, 1, 1, "@missing.ppm");  // a texture without a name is left out
  billboard_add(5, -1, 6, 2.5f, 2, "#ffffff#@tree.ppm");
  // Copies, not pointers, because the array is emptied and refilled before the comparison. The
  // entry whose texture is missing is skipped, just as the writer skips it, so the indices match
  // after the reload.
  std::vector<billboard> saved;
  for (int32_t i = first_file_billboard; i < billboards.count; i++)
    if (billboard_at(i)->texture) saved.push_back(*billboard_at(i));
  ASSERT_EQ(billboards_save("@trk/billboards"), 1);
  // The second number is the height offset, not y: the first billboard stands at 1.5 / 4 + 3.25 /
  // 8 + 2 = 2.78125 but is written as 2.0. Writing y would add the ground height again on each
  // load. A white tint is the default, so "#ffffff#" is dropped from the last name.
  EXPECT_EQ(test_read_file(test_xdg_data + "/Tarvex/trk/billboards"),
            "[1.500000 2.000000 3.250000] 4.000000 0.500000 #ff8000#@tree.ppm\n"
            "[10.000000 0.000000 -2.000000] 1.000000 1.000000 @bush.ppm\n"
            "[5.000000 -1.000000 6.000000] 2.500000 2.000000 @tree.ppm\n");
  empty_objects();
  ASSERT_EQ(billboards_load("@trk/billboards"), 3);
  for (int32_t i = 0; i < 3; i++) {
    const billboard *b = billboard_at(i), &s = saved[i];
    // Exact equality works because values such as 1.5 and 3.25 survive six decimals unchanged and
    // y is worked out again from the same ground.
    EXPECT_EQ(b->x, s.x);
    EXPECT_EQ(b->y, s.y);
    EXPECT_EQ(b->z, s.z);
    EXPECT_EQ(b->height, s.height);
    EXPECT_EQ(b->height_offset, s.height_offset);
    EXPECT_EQ(b->width_factor, s.width_factor);
    EXPECT_EQ(b->texture, s.texture);
    EXPECT_EQ(memcmp(b->tint, s.tint, 4), 0);
  }
}

TEST_F(TrackObjects, WritersReportAFileThatCannotBeOpened) {
  // A path below a regular file cannot be opened, so both writers fail whatever rights the test
  // runs with.
  test_write_file(test_qz_home + "/plain", "a file, not a folder");
  std::string blocked = test_qz_home + "/plain/";
  int mark = console_lines.write_index;
  EXPECT_EQ(billboards_save((blocked + "billboards").c_str()), 0);
  EXPECT_EQ(statues_save((blocked + "statues").c_str()), 0);
  // Comparing the whole list shows that each writer prints one line and names just the last part
  // of the path.
  EXPECT_EQ(console_since(mark), (std::vector<std::string>{"Can't open 'billboards'\n", "Can't open 'statues'\n"}));
}

// --- names ----------------------------------------------------------------------

TEST_F(TrackObjects, NamesThatLeaveTheDataFoldersAreRefused) {
  // The files outside do exist, so a texture id of 0 or a null model comes from the refusal and
  // not from an absent file.
  test_write_file(test_home + "/outside.ppm", one_pixel);
  test_write_file(test_home + "/outside.km", triangle_model);
  test_write_file(test_home + "/outside.shp", "1\n0 0 0 1 1 1 1\n");
  std::string cwd = test_home + "/work/";
  test_write_file(cwd + "inside.ppm", one_pixel);
  ASSERT_EQ(chdir(cwd.c_str()), 0);
  // The same target is tried relative, through "./", with the '!' and '@' prefixes and as an
  // absolute path, since a prefix must not hide a climb out of the folder.
  const std::vector<std::string> stems = {"../outside",           "./../outside", "!../outside",
                                          test_home + "/outside", "@../outside",  "@/" + test_home + "/outside"};
  for (const std::string &stem : stems) {
    std::string texture = stem + ".ppm", model = stem + ".km", shape = stem + ".shp";
    EXPECT_FALSE(track_object_name_allowed(texture.c_str())) << texture;
    EXPECT_EQ(track_texture_get(texture.c_str()), 0u) << texture;
    // A refused texture does not refuse the object: the billboard is still added and has an index,
    // just with texture 0.
    int b = billboard_add(0, 0, 0, 1, 1, texture.c_str());
    EXPECT_EQ(billboard_at(b)->texture, 0u) << texture;
    int mark = console_lines.write_index;
    // The statue likewise exists with its model, texture and shape unset. A refused shape prints
    // the same warning as a missing one.
    const statue *s = statue_at(statue_add(1, 0, 1, 0, model.c_str(), texture.c_str(), shape.c_str()));
    EXPECT_EQ(s->model, nullptr) << model;
    EXPECT_EQ(s->texture, 0u) << texture;
    EXPECT_EQ(s->shape, nullptr) << shape;
    EXPECT_TRUE(printed(mark, "Warning: missing shape file " + shape)) << shape;
  }
  // The same files under names that stay inside are read.
  EXPECT_NE(track_texture_get("inside.ppm"), 0u);
  // '!' is a prefix and not part of the file name: this finds the same inside.ppm in the working
  // folder.
  EXPECT_NE(track_texture_get("!inside.ppm"), 0u);
}

// --- statues ---------------------------------------------------------------------

TEST_F(TrackObjects, StatueSitsOnTheGroundAndIsSeatedAgainWhenMoved) {
  int i = statue_add(6, 1, 4, 0.5f, "@rock.km", "@rock.png", nullptr);
  ASSERT_EQ(i, 0);
  statue *s = statue_at(i);
  EXPECT_NE(s->model, nullptr);
  EXPECT_EQ(name_of(s->texture), "@rock.png");
  EXPECT_EQ(s->shape, nullptr);
  EXPECT_EQ(s->last_touched_tick, 0);
  // 6 / 4 + 4 / 8 = 2 for the ground plus the offset of 1 gives 3.
  EXPECT_FLOAT_EQ(s->y, 6.0f / 4 + 4.0f / 8 + 1);
  float basis[9];
  terrain_orient_basis(basis, 6, 4, 0.5f);
  // Exact comparison is possible because the expected basis comes from the same function with the
  // same arguments.
  for (int k = 0; k < 9; k++) EXPECT_EQ(s->orientation[k], basis[k]);
  // Writing these fields moves nothing by itself; y and the orientation are stale until
  // statue_reground works them out from x, z, heading and height_offset. Here y becomes 2.5 + 1.5
  // + 1 = 5.
  s->x = 10;
  s->z = 12;
  s->heading = 2;
  statue_reground(s);
  EXPECT_FLOAT_EQ(s->y, 10.0f / 4 + 12.0f / 8 + 1);
  terrain_orient_basis(basis, 10, 12, 2);
  for (int k = 0; k < 9; k++) EXPECT_EQ(s->orientation[k], basis[k]);
}

TEST_F(TrackObjects, StatueMapsAreFoundBesideTheTextureOrElseTheModel) {
  // The map name is the texture's with "_norm" or "_spec" before the extension, and a "-repeat"
  // ending stays last: c-repeat.png looks for c_norm-repeat.png, so c-repeat_norm.png is ignored.
  // A .png is taken before a .ppm. When nothing lies beside the texture, the model's name is tried
  // in the same way, and a name without '.' yields no map.
  const struct {
    const char *texture, *model;
    std::vector<const char *> files;
    const char *normal, *specular;
  } cases[] = {
      {"@a.png", "@am.km", {"a_norm.png"}, "@a_norm.png", ""},
      {"@b.png", "@bm.km", {"b_norm.png", "b_norm.ppm", "b_spec.ppm"}, "@b_norm.png", "@b_spec.ppm"},
      {"@c-repeat.png", "@cm.km", {"c_norm-repeat.ppm", "c-repeat_norm.png", "c_norm-repeat.png"},
       "@c_norm-repeat.png", ""},
      {"@d-repeat.seq", "@dm.km", {"d_norm.png", "dm_norm.ppm"}, "@dm_norm.ppm", ""},  // no repeat map
      {"@e.ppm", "@em.km", {"em_norm.png", "em_spec.ppm"}, "@em_norm.png", "@em_spec.ppm"},
      {"@f", "@fm.km", {"fm_spec.png"}, "", "@fm_spec.png"},  // a texture name without '.'
      {"@g.png", "@gm", {"gm_norm.png"}, "", ""},              // a model name without '.'
  };
  // Each case has its own file stems, so maps written for an earlier one cannot be picked up. The
  // textures and models themselves are not written: the search works from the names alone.
  for (const auto &c : cases) {
    for (const char *file : c.files) write_data(file, one_pixel);
    const statue *s = statue_at(statue_add(1, 0, 1, 0, c.model, c.texture, nullptr));
    EXPECT_EQ(name_of(s->normal_map), c.normal) << c.texture;
    EXPECT_EQ(name_of(s->specular_map), c.specular) << c.texture;
  }
}

TEST_F(TrackObjects, TextureUnitsDecideWhichMapsAShaderDriverGets) {
  write_data("s.png", one_pixel);
  write_data("s_norm.ppm", one_pixel);
  write_data("s_spec.ppm", one_pixel);
  // With shaders on, the second texture unit allows a normal map and the third a specular map.
  // With shaders off the unit count does not matter and both are loaded.
  const struct {
    int shaders, units;
    bool normal, specular;
  } cases[] = {
      {0, 1, true, true}, {1, 1, false, false}, {1, 2, true, false}, {1, 3, true, true}, {1, 4, true, true},
  };
  for (const auto &c : cases) {
    gl_use_shaders = c.shaders;
    gl_texture_units = c.units;
    const statue *s = statue_at(statue_add(1, 0, 1, 0, "@rock.km", "@s.png", nullptr));
    EXPECT_EQ(s->normal_map != 0, c.normal) << c.shaders << " " << c.units;
    EXPECT_EQ(s->specular_map != 0, c.specular) << c.shaders << " " << c.units;
  }
  // These are globals outside the fixture's care, so they are put back by hand; otherwise later
  // tests would run as if shaders were on.
  gl_use_shaders = 0;
  gl_texture_units = 1;
}

TEST_F(TrackObjects, StatueShapesAreOwnInstancesOrNone) {
  // "null" means no shape and prints nothing, while a named file that is missing prints a warning.
  // Both statues are still added, so four records give four statues.
  write_data("trk/statues",
             "[ 1 0 1 ] 0 @rock.km @rock.png @box.shp\n"
             "[ 2 0 2 ] 0 @rock.km @rock.png null\n"
             "[ 3 0 3 ] 0 @rock.km @rock.png @nothere.shp\n"
             "[ 4 0 4 ] 0 @rock.km @rock.png @box.shp\n");
  int mark = console_lines.write_index;
  ASSERT_EQ(statues_load("@trk/statues"), 4);
  EXPECT_EQ(console_since(mark), std::vector<std::string>{"Warning: missing shape file @nothere.shp"});
  const statue *a = statue_at(0), *b = statue_at(3);
  ASSERT_NE(a->shape, nullptr);
  ASSERT_NE(b->shape, nullptr);
  // Instances must differ because each statue's shape is freed separately; sharing one would free
  // it twice. What both point to as master is shared.
  EXPECT_NE(a->shape, b->shape);
  EXPECT_EQ(a->shape->master, b->shape->master);
  EXPECT_EQ(statue_at(1)->shape, nullptr);
  EXPECT_EQ(statue_at(2)->shape, nullptr);
  EXPECT_EQ(statue_at(0)->model, statue_at(1)->model);
}

TEST_F(TrackObjects, StatuesFileEndsAtTheFirstRecordThatDoesNotRead) {
  const char *good = "[ 1 0 1 ] 0.5 @rock.km @rock.png null\n";
  const struct {
    std::string bytes;
    // A bad heading, a bad x, an absent shape name and a fourth number in the brackets each end
    // the file. The record without a shape stands last: with another behind it, that record's "["
    // would stand where the name belongs.
    int added;
  } cases[] = {
      {std::string(good) + good, 2},
      {std::string(good) + "[ 1 0 1 ] 1e999 @rock.km @rock.png null\n" + good, 1},
      {std::string(good) + "[ -1e999 0 1 ] 0 @rock.km @rock.png null\n" + good, 1},
      {std::string(good) + "[ 1 0 1 ] 0 @rock.km @rock.png\n", 1},
      {std::string(good) + "[ 1 0 1 0 ] 0 @rock.km @rock.png null\n" + good, 1},
  };
  for (const auto &c : cases) {
    write_data("trk/statues", c.bytes);
    empty_objects();
    EXPECT_EQ(statues_load("@trk/statues"), c.added) << c.bytes;
  }
  EXPECT_EQ(statues_load("@trk/missing"), 0);
}

TEST_F(TrackObjects, SaveThenReloadReproducesStatues) {
  // It lies below first_file_statue, so the saver must leave it out and the two saved statues come
  // back as 0 and 1.
  statue_add(8, 0, 8, 1, "@rock.km", "@rock.png", "@box.shp");  // as a starting-gate piece
  first_file_statue = statues.count;
  statue_add(6, 1, 4, 0.5f, "@rock.km", "@rock.png", "@box.shp");
  statue_add(2, 0, 2, -1.25f, "@nomodel.km", "@rock.png", nullptr);
  statue_add(3, 0, 3, 0, "@rock.km", "@missing.png", nullptr);  // a texture without a name is left out
  std::vector<statue> saved = {*statue_at(1), *statue_at(2)};
  // The instances go with the statues; their masters stay in the cache.
  const shape *masters[2] = {saved[0].shape->master, nullptr};
  ASSERT_EQ(statues_save("@trk/statues"), 1);
  // A model that did not load is written as NULL and a statue without a shape as null; read back,
  // both give null pointers again. As with billboards, the second number is the height offset, not
  // y.
  EXPECT_EQ(test_read_file(test_xdg_data + "/Tarvex/trk/statues"),
            "[6.000000 1.000000 4.000000] 0.500000 @rock.km @rock.png @box.shp\n"
            "[2.000000 0.000000 2.000000] -1.250000 NULL @rock.png null\n");
  // After this the shape pointers in the saved copies refer to freed memory. The comparison below
  // therefore uses the masters taken beforehand.
  empty_objects();
  ASSERT_EQ(statues_load("@trk/statues"), 2);
  for (int32_t i = 0; i < 2; i++) {
    const statue *s = statue_at(i), &was = saved[i];
    EXPECT_EQ(s->x, was.x);
    EXPECT_EQ(s->y, was.y);
    EXPECT_EQ(s->z, was.z);
    EXPECT_EQ(s->height_offset, was.height_offset);
    EXPECT_EQ(s->heading, was.heading);
    EXPECT_EQ(s->model, was.model);
    EXPECT_EQ(s->texture, was.texture);
    EXPECT_EQ(s->shape ? s->shape->master : nullptr, masters[i]);
    for (int k = 0; k < 9; k++) EXPECT_EQ(s->orientation[k], was.orientation[k]);
  }
}

// --- flaggers --------------------------------------------------------------------

static const char flaggers_file[] =
    "[ 1 0.5 2 ] [ 5 0 6 ] 3 0.5 2\n"
    "@s1.ppm @s2.ppm @s3.ppm @s4.ppm @s5.ppm\n"
    "[ 8 1 8 ] 4 1 @b1.ppm @b2.ppm @b3.ppm @b4.ppm\n"
    "[ 2 0 2 ] 2 1 2 -5 99 -1 @fa.ppm @fb.ppm\n"
    "[ 3 0 3 ] 2 1 0 1 9 10 @fb.ppm @fa.ppm\n";

TEST_F(TrackObjects, FlaggersFileMakesStarterBoardAndFlaggers) {
  // The starter comes first: start, end, height, width factor, walk time and five textures. Then
  // the board: place, height, width factor and four textures. The flaggers follow, each with
  // place, height, width factor, four checkpoints and two textures.
  write_data("trk/flaggers", flaggers_file);
  flaggers_load("@trk/flaggers", 10);
  // Billboards are added in file order, so the starter is 0, the board 1 and the flaggers 2 and 3.
  // The structs hold these indices, not pointers, so a growing array does not upset them.
  EXPECT_EQ(flagger_starter.billboard, 0);
  const billboard *starter = billboard_at(0);
  EXPECT_FLOAT_EQ(starter->y, 1.0f / 4 + 2.0f / 8 + 0.5f);
  EXPECT_FLOAT_EQ(starter->height, 3);
  EXPECT_FLOAT_EQ(starter->width_factor, 0.5f);
  const char *stages[] = {"@s1.ppm", "@s2.ppm", "@s3.ppm", "@s4.ppm", "@s5.ppm"};
  for (int k = 0; k < 5; k++) EXPECT_EQ(name_of(flagger_starter.textures[k]), stages[k]);
  // The billboard starts out showing the first of its textures; flaggers start with texture_a in
  // the same way.
  EXPECT_EQ(starter->texture, flagger_starter.textures[0]);
  EXPECT_EQ(flagger_starter.start[0], 1);
  EXPECT_EQ(flagger_starter.start[1], 0.5f);
  EXPECT_EQ(flagger_starter.start[2], 2);
  EXPECT_EQ(flagger_starter.end[0], 5);
  EXPECT_EQ(flagger_starter.end[2], 6);
  EXPECT_EQ(flagger_starter.walk_time, 2);
  EXPECT_EQ(flagger_board.billboard, 1);
  EXPECT_FLOAT_EQ(billboard_at(1)->y, 8.0f / 4 + 8.0f / 8 + 1);
  const char *boards[] = {"@b1.ppm", "@b2.ppm", "@b3.ppm", "@b4.ppm"};
  for (int k = 0; k < 4; k++) EXPECT_EQ(name_of(flagger_board.textures[k]), boards[k]);
  ASSERT_EQ(flaggers.count, 2);
  const flagger *a = flagger_at(0), *b = flagger_at(1);
  EXPECT_EQ(a->billboard, 2);
  EXPECT_EQ(b->billboard, 3);
  EXPECT_EQ(name_of(a->texture_a), "@fa.ppm");
  EXPECT_EQ(name_of(a->texture_b), "@fb.ppm");
  EXPECT_EQ(billboard_at(3)->texture, b->texture_a);
  // The second argument of the load is the number of checkpoints, 10 here, so entries are brought
  // into -1 to 9: -5 becomes -1 and 99 becomes 9. The second flagger's 10 becomes 9 too.
  EXPECT_EQ(std::vector<int32_t>(a->checkpoints, a->checkpoints + 4), (std::vector<int32_t>{2, -1, 9, -1}));
  EXPECT_EQ(std::vector<int32_t>(b->checkpoints, b->checkpoints + 4), (std::vector<int32_t>{0, 1, 9, 9}));
}

TEST_F(TrackObjects, FlaggersOfATrackWithoutTimingHaveNoCheckpoints) {
  write_data("trk/flaggers", flaggers_file);
  // With 0 checkpoints the last index is -1, which is also the lower limit, so the entries of both
  // flaggers end up as -1.
  flaggers_load("@trk/flaggers", 0);
  ASSERT_EQ(flaggers.count, 2);
  for (int32_t i = 0; i < 2; i++)
    for (int32_t c : flagger_at(i)->checkpoints) EXPECT_EQ(c, -1);
}

TEST_F(TrackObjects, FlaggersFileKeepsWhatWasReadBeforeAnItemThatDoesNotScan) {
  const struct {
    std::string bytes;
    // -1 means the item was not made. A starter needs its numbers up to the walk time, but with
    // those read it keeps its billboard even if texture names run out. A flagger with a bad
    // coordinate or checkpoint adds neither itself nor a billboard, so the last case ends with
    // starter, board and one flagger: 3 billboards.
    int starter, board, flaggers, billboards;
  } cases[] = {
      {"", -1, -1, 0, 0},
      {"[ 1 0 2 ] [ 5 0 6 ] 3 0.5 1e999\n@s1.ppm @s2.ppm @s3.ppm @s4.ppm @s5.ppm\n", -1, -1, 0, 0},
      {"[ 1 0 2 ] [ 5 0 6 ] 3 0.5\n@s1.ppm @s2.ppm @s3.ppm @s4.ppm @s5.ppm\n", -1, -1, 0, 0},
      {"[ 1 0 2 ] [ 5 0 6 ] 3 0.5 2 @s1.ppm @s2.ppm\n", 0, -1, 0, 1},
      {"[ 1 0 2 ] [ 5 0 6 ] 3 0.5 2 @s1.ppm @s2.ppm @s3.ppm @s4.ppm @s5.ppm [ 8 ] 4 1 @b1.ppm\n", 0, -1, 0, 1},
      {"[ 1 0 2 ] [ 5 0 6 ] 3 0.5 2 @s1.ppm @s2.ppm @s3.ppm @s4.ppm @s5.ppm [ 8 1 8 ] 4 1 @b1.ppm @b2.ppm "
       "@b3.ppm @b4.ppm [ 2 0 2 ] 2 1 2 x 9 -1 @fa.ppm @fb.ppm\n",
       0, 1, 0, 2},
      {"[ 1 0 2 ] [ 5 0 6 ] 3 0.5 2 @s1.ppm @s2.ppm @s3.ppm @s4.ppm @s5.ppm [ 8 1 8 ] 4 1 @b1.ppm @b2.ppm "
       "@b3.ppm @b4.ppm [ 2 0 2 ] 2 1 2 1 1 1 @fa.ppm @fb.ppm [ 2 nan 2 ] 2 1 2 1 1 1 @fa.ppm @fb.ppm\n",
       0, 1, 1, 3},
  };
  for (const auto &c : cases) {
    write_data("trk/flaggers", c.bytes);
    empty_objects();
    flaggers_load("@trk/flaggers", 10);
    EXPECT_EQ(flagger_starter.billboard, c.starter) << c.bytes;
    EXPECT_EQ(flagger_board.billboard, c.board) << c.bytes;
    EXPECT_EQ(flaggers.count, c.flaggers) << c.bytes;
    EXPECT_EQ(billboards.count, c.billboards) << c.bytes;
  }
  write_data("trk/flaggers", flaggers_file);
  // Loads a full file first, so that the values checked below must have been reset by the second
  // load and are not just leftovers of a fresh start.
  flaggers_load("@trk/flaggers", 10);
  flaggers_load("@trk/missing", 10);  // a missing file leaves the starter and board unset
  EXPECT_EQ(flagger_starter.billboard, -1);
  EXPECT_EQ(flagger_starter.walk_time, 1);
  EXPECT_EQ(flagger_starter.textures[0], 0u);
  EXPECT_EQ(flagger_board.billboard, -1);
  EXPECT_EQ(flagger_board.textures[3], 0u);
}

// --- lighting --------------------------------------------------------------------

static void expect_triple(const float *v, float x, float y, float z, const char *what) {
  EXPECT_FLOAT_EQ(v[0], x) << what;
  EXPECT_FLOAT_EQ(v[1], y) << what;
  EXPECT_FLOAT_EQ(v[2], z) << what;
}

TEST_F(TrackObjects, TrackWithoutLightingHasDefaultsAndNoSkyFogOrFlares) {
  // This first load sets a sky, fog and a flare, so the defaults after the second show that a
  // missing file clears them.
  write_data("trk/lighting", "sky_n @n.ppm\nfog [ 1 0 0 ] 0.5\nflare_point [ 1 2 3 ]\n");
  lighting_load("@trk/lighting");
  lighting_load("@trk/missing");
  float d = 1 / sqrtf(3);
  expect_triple(track_lighting.sun_vector, d, d, d, "sun_vector");
  expect_triple(track_lighting.sun_color, 1, 1, 1, "sun_color");
  expect_triple(track_lighting.ambient, 0.5f, 0.5f, 0.5f, "ambient");
  expect_triple(track_lighting.global_ambient, 0.2f, 0.2f, 0.2f, "global_ambient");
  // A missing file gives no sky at all, unlike a file that merely has no sky lines, which gets the
  // sky-* defaults.
  for (uint32_t id : sky_textures) EXPECT_EQ(id, 0u);
  EXPECT_EQ(fog_density, 0);
  EXPECT_NE(lens_flares.data, nullptr);
  EXPECT_EQ(lens_flares.count, 0);
}

TEST_F(TrackObjects, LightingKeywords) {
  // Blank lines, leading blanks, tabs and carriage returns are all accepted between and around the
  // values.
  write_data("trk/lighting",
             "sun_vector [ 0 2 0 ]\n"
             "\n"
             "  \tsun_color\t[ 0.9 0.8 0.7 ]\r\n"
             "ambient [ 0.1 1e999 0.3 ]\n"  // the values up to one that does not read are taken
             "global_ambient [ 0.3 ]\n"
             "sky_s @n.ppm\r\n"
             "sky_env \t @f.ppm\n"
             "fog [ 0.5 0.6 ] 0.01\n"  // not all four values: no fog
             "\t\n");
  lighting_load("@trk/lighting");
  // The direction is scaled to length 1: (0, 2, 0) has length 2 and becomes (0, 1, 0).
  expect_triple(track_lighting.sun_vector, 0, 1, 0, "sun_vector");
  expect_triple(track_lighting.sun_color, 0.9f, 0.8f, 0.7f, "sun_color");
  // Reading stops at 1e999, so the 0.3 behind it is not taken and the last two values stay at
  // their default 0.5.
  expect_triple(track_lighting.ambient, 0.1f, 0.5f, 0.5f, "ambient");
  expect_triple(track_lighting.global_ambient, 0.3f, 0.2f, 0.2f, "global_ambient");
  // Order of the sky array: north, east, south, west, up, environment. Faces without a line in the
  // file keep their default texture.
  const char *faces[] = {"@sky-n.ppm", "@sky-e.ppm", "@n.ppm", "@sky-w.ppm", "@sky-u.ppm", "@f.ppm"};
  for (int k = 0; k < sky_texture_count; k++) EXPECT_EQ(name_of(sky_textures[k]), faces[k]) << k;
  EXPECT_EQ(fog_density, 0);
}

TEST_F(TrackObjects, LightingStopsAtAnUnknownKeyword) {
  write_data("trk/lighting",
             "sun_color [ 0.1 0.2 0.3 ]\nsky_n @n.ppm\nsky_x @f.ppm\nambient [ 0 0 0 ]\nsky_e @n.ppm\n");
  int mark = console_lines.write_index;
  lighting_load("@trk/lighting");
  EXPECT_TRUE(printed(mark, "Error reading lighting: Unknown identifier 'sky_x'\n"));
  expect_triple(track_lighting.sun_color, 0.1f, 0.2f, 0.3f, "sun_color");
  // Lines after the unknown keyword have no effect, so ambient and the east face keep their
  // defaults, while the colour and the north face read before it stay.
  expect_triple(track_lighting.ambient, 0.5f, 0.5f, 0.5f, "ambient");
  EXPECT_EQ(name_of(sky_textures[sky_north]), "@n.ppm");
  EXPECT_EQ(name_of(sky_textures[sky_east]), "@sky-e.ppm");
  EXPECT_EQ(name_of(sky_textures[sky_environment]), "@sky-env.ppm");
}

TEST_F(TrackObjects, SunVectorOfNoLengthKeepsTheDefaultDirection) {
  write_data("trk/lighting", "sun_vector [ 0 0 0 ]\n");
  lighting_load("@trk/lighting");
  float d = 1 / sqrtf(3);
  expect_triple(track_lighting.sun_vector, d, d, d, "sun_vector");
  // 3e38 fits a float but its square does not, so the length must be found without squaring in
  // float range. Each part is then 3e38 / (3e38 * sqrt 2), about 0.707.
  write_data("trk/lighting", "sun_vector [ 3e38 3e38 0 ]\n");
  lighting_load("@trk/lighting");
  expect_triple(track_lighting.sun_vector, 1 / sqrtf(2), 1 / sqrtf(2), 0, "sun_vector");
}

TEST_F(TrackObjects, FogColourStaysUntilAnotherFileGivesOne) {
  write_data("trk/lighting", "fog [ 0.5 0.6 0.7 ] 0.01\n");
  lighting_load("@trk/lighting");
  EXPECT_FLOAT_EQ(fog_density, 0.01f);
  // The file gives three colour values; the fourth is 1.
  const float given[4] = {0.5f, 0.6f, 0.7f, 1};
  for (int k = 0; k < 4; k++) EXPECT_FLOAT_EQ(fog_colour[k], given[k]);
  write_data("trk/lighting", "fog [ 0.1 0.1 inf ] 0.5\n");
  lighting_load("@trk/lighting");
  // "inf" does not read, so this fog line is incomplete. The density drops to 0 on each load, but
  // the colour changes only with a full line.
  EXPECT_EQ(fog_density, 0);
  for (int k = 0; k < 4; k++) EXPECT_FLOAT_EQ(fog_colour[k], given[k]);
}

TEST_F(TrackObjects, LensFlaresCollectTheirElements) {
  // Elements are gathered until a flare_point or flare_vector line, which takes those before it
  // and starts the next collection from nothing. A refused element uses no slot, so the first
  // flare has two.
  std::string text =
      "flare_element [ 0.1 0.2 ] [ 1 0.5 0.25 ] 2 @f.ppm\n"
      "flare_element [ 1 2 ] [ 3 4 5 ] 6 @n.ppm\n"
      "flare_element [ 1 2 ] [ 3 4 5 ] 1e999 @n.ppm\n"  // refused
      "flare_element [ 1 2 ] [ 3 4 ]\n"                 // refused
      "flare_point [ 10 20 30 ]\n";
  for (int k = 0; k < 9; k++) text += "flare_element [ 0 0 ] [ 1 1 1 ] 0.5 @f.ppm\n";  // the ninth is ignored
  text += "flare_vector [ 0 1 ]\n";
  text += "flare_element [ 0 0 ] [ 1 1 1 ] 1 @f.ppm\n";  // after the last flare: belongs to none
  write_data("trk/lighting", text);
  lighting_load("@trk/lighting");
  ASSERT_EQ(lens_flares.count, 2);
  const lens_flare *a = flare_at(0), *b = flare_at(1);
  EXPECT_EQ(a->kind, lens_flare_point);
  expect_triple(a->anchor, 10, 20, 30, "point anchor");
  ASSERT_EQ(a->element_count, 2);
  EXPECT_FLOAT_EQ(a->elements[0].placement[0], 0.1f);
  EXPECT_FLOAT_EQ(a->elements[0].placement[1], 0.2f);
  expect_triple(a->elements[0].colour, 1, 0.5f, 0.25f, "element colour");
  EXPECT_FLOAT_EQ(a->elements[0].size, 2);
  EXPECT_EQ(name_of(a->elements[0].texture), "@f.ppm");
  EXPECT_EQ(name_of(a->elements[1].texture), "@n.ppm");
  // Slots beyond element_count hold defaults: white, size 1 and no texture.
  expect_triple(a->elements[2].colour, 1, 1, 1, "unused element");
  EXPECT_FLOAT_EQ(a->elements[2].size, 1);
  EXPECT_EQ(a->elements[2].texture, 0u);
  EXPECT_EQ(a->visibility, 0);
  EXPECT_EQ(a->screen[0], 0);
  EXPECT_EQ(b->kind, lens_flare_vector);
  // Two of three numbers were given, and the missing one is 0.
  expect_triple(b->anchor, 0, 1, 0, "vector anchor");
  // Eight is the limit. The count also shows that the first flare's two elements were not carried
  // over.
  EXPECT_EQ(b->element_count, 8);
  EXPECT_FLOAT_EQ(b->elements[7].size, 0.5f);
}
