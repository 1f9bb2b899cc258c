// The tracks the builder ships in "tracks.vrk", read back through the game's own track
// loader: the builder makes the same bytes on every run and prints the digest the
// loader computes; every file of Ostvane parses, with a 40-place starting gate and a
// lap of 3000 to 4000 ft; the practice oval loads from the other file forms. A
// top-down picture of Ostvane is left in the build tree to be looked at.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "data/terrain.h"
#include "data/texture.h"
#include "data/track.h"
#include "data/track_objects.h"
#include "data/vfile.h"
#include "databuild.h"
#include "test_support.h"

static const std::string built_tracks = TARVEX_DATA_DIR "/tracks.vrk";

class Tracks : public testing::Test {
 protected:
  void SetUp() override {
    if (!test_file_exists(built_tracks)) GTEST_SKIP() << "build the gamedata target";
    setenv("QZ_HOME", TARVEX_DATA_DIR, 1);
    ground = (terrain *)calloc(1, sizeof(terrain));
    terrain_reset(ground);
    track_terrain = ground;
  }
  void TearDown() override {
    if (!ground) return;
    if (track_dir) track_unload();
    free(ground);
  }
  int load(const char *folder) {
    track_dir = folder;
    return track_load();
  }
  terrain *ground = nullptr;
};

// Runs the builder into folder, its standard output into a file; the exit status.
static int run_databuild(const std::string &folder, const std::string &output) {
  std::string program = TARVEX_BIN_DIR "/databuild";
  char *argv[] = {program.data(), (char *)folder.c_str(), nullptr};
  char *envp[] = {(char *)"TZ=UTC", (char *)"LC_ALL=C", nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid;
  int started = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, envp) == 0;
  posix_spawn_file_actions_destroy(&actions);
  int status;
  if (!started || waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

static std::string hex_of(const unsigned char *bytes, int count) {
  std::string hex;
  char pair[3];
  for (int k = 0; k < count; k++) snprintf(pair, sizeof pair, "%02x", bytes[k]), hex += pair;
  return hex;
}

TEST_F(Tracks, TheBuilderMakesTheSameBytesAndPrintsTheLoadersDigests) {
  std::string built = test_read_file(built_tracks), printed;
  for (const char *run : {"/first", "/second"}) {
    std::string folder = test_home + run;
    ASSERT_EQ(run_databuild(folder, folder + ".txt"), 0);
    EXPECT_EQ(test_read_file(folder + "/tracks.vrk"), built) << run;
    printed = test_read_file(folder + ".txt");
  }
  for (const char *folder : {"ostvane", "oval"}) {
    ASSERT_EQ(load(folder), 1) << folder;
    std::string line = std::string("track ") + folder + ": digest " + hex_of(track_digest, track_digest_size);
    EXPECT_NE(printed.find(line), std::string::npos) << line << "\n" << printed;
    track_unload();
  }
}

// The light the game shades the ground with, from the loaded lighting.
static terrain_light loaded_light(void) {
  terrain_light light;
  memcpy(light.sun_vector, track_lighting.sun_vector, sizeof light.sun_vector);
  memcpy(light.sun_color, track_lighting.sun_color, sizeof light.sun_color);
  memcpy(light.ambient, track_lighting.ambient, sizeof light.ambient);
  return light;
}

static int shading_matches_the_light(const terrain *t) {
  terrain_light light = loaded_light();
  for (int j = 0; j < t->grid_size; j++)
    for (int i = 0; i < t->grid_size; i++) {
      unsigned char rgb[3];
      terrain_shade_vertex(t, &light, i, j, rgb);
      if (memcmp(rgb, t->shading + ((size_t)j * t->grid_size + i) * 3, 3)) return 0;
    }
  return 1;
}

static std::string first_line(const char *name) {
  char line[1024] = "";
  vfile *f = vfile_open(name, "rb");
  if (!f) return "";
  vfile_gets(f, line, sizeof line);
  vfile_close(f);
  line[strcspn(line, "\r\n")] = 0;
  return line;
}

TEST_F(Tracks, EveryFileOfOstvaneParses) {
  ASSERT_EQ(load("ostvane"), 1);
  EXPECT_EQ(first_line("@ostvane/desc"), "Ostvane");
  // Ground: a 2048 ft valley; the tile names carry the transitions' corner masks.
  EXPECT_EQ(ground->size_bits, 9);
  EXPECT_FLOAT_EQ(ground->extent, 2048);
  ASSERT_EQ(ground->tile_count, 31);
  for (int type = 0; type < ground->tile_count; type++) {
    const char *name = texture_name(ground->tile_textures[type]);
    ASSERT_NE(name, nullptr) << type;
    int word = ground->tile_words[type];
    if (type >= 3)
      EXPECT_TRUE((word & 15) != 0 && (word & 15) != 15 && (word >> 16) != ((word >> 8) & 255)) << name;
  }
  EXPECT_EQ(ground->roost_types[0][0].kind, 1);  // dirt throws its clods
  EXPECT_STREQ(texture_name(ground->roost_types[0][0].texture), "@ground/roost.png");
  EXPECT_TRUE(shading_matches_the_light(ground));
  EXPECT_GT(ground->decals.count, 0);
  // Timing: forty gate pieces, each a statue with the gate's shape; a holeshot gate
  // that counts on the first lap only.
  ASSERT_EQ(starting_gate_count, 40);
  for (int k = 0; k < starting_gate_count; k++) {
    const statue *s = (const statue *)growable_array_get(&statues, starting_gate_statues[k]);
    ASSERT_NE(s, nullptr);
    ASSERT_NE(s->shape, nullptr);
    EXPECT_STREQ(shape_name(s->shape), "@startgate.shp");
    EXPECT_NE(s->model, nullptr);
  }
  ASSERT_GT(checkpoint_count, 10);
  EXPECT_EQ(first_lap_gates, lap_gates + 1);
  EXPECT_GE(lap_sequence[0], lap_entry_no_section);
  EXPECT_EQ(first_lap_sections, lap_sections);
  // Objects: hay bales with models and shapes, banners and trees, the starter, the lap
  // board and a marshal at every big jump, the sky, fog and the sun's flare.
  EXPECT_GT(statues.count - first_file_statue, 50);
  for (int32_t k = first_file_statue; k < statues.count; k++) {
    const statue *s = (const statue *)growable_array_get(&statues, k);
    EXPECT_TRUE(s->model && s->shape && s->texture) << k;
  }
  EXPECT_GT(billboards.count - first_file_billboard, 100);
  EXPECT_GE(flagger_starter.billboard, 0);
  EXPECT_GE(flagger_board.billboard, 0);
  EXPECT_EQ(flaggers.count, 4);
  for (uint32_t id : sky_textures) EXPECT_NE(id, 0u);
  EXPECT_GT(fog_density, 0);
  EXPECT_EQ(lens_flares.count, 1);
}

TEST_F(Tracks, OstvaneLapIsThreeToFourThousandFeet) {
  ASSERT_EQ(load("ostvane"), 1);
  float lap = 0;
  for (int k = 0; k < lap_gates; k++) {
    const checkpoint *a = &checkpoints[lap_sequence[first_lap_gates + k] % lap_entry_no_section];
    const checkpoint *b =
        &checkpoints[lap_sequence[first_lap_gates + (k + 1) % lap_gates] % lap_entry_no_section];
    lap += hypotf(b->centre[0] - a->centre[0], b->centre[2] - a->centre[2]);
  }
  EXPECT_GE(lap, 3000);
  EXPECT_LE(lap, 4000);
}

TEST_F(Tracks, TheSeriesRacesOstvane) {
  vfile *f = vfile_open("@series/ostvane.series", "rb");
  ASSERT_NE(f, nullptr);
  char title[1024], word[1024];
  int riders = 0, number, events = 0;
  EXPECT_EQ(vfile_scanf(f, " \"%1023[^\"]\" %d %1023s", title, &riders, word), 3);
  for (int k = 0; k < riders; k++) EXPECT_EQ(vfile_scanf(f, "%d", &number), 1);
  EXPECT_EQ(vfile_scanf(f, "%d \"%1023[^\"]\" \"%1023[^\"]\"", &events, title, word), 3);
  vfile_close(f);
  EXPECT_LT(riders + 1, 40);
  EXPECT_GT(events, 0);
  EXPECT_STREQ(word, "ostvane");
}

TEST_F(Tracks, TheOvalLoadsFromTheOtherFileForms) {
  ASSERT_EQ(load("oval"), 1);
  EXPECT_EQ(ground->size_bits, 7);
  EXPECT_EQ(ground->tile_count, 31);  // from texturelist
  EXPECT_EQ(starting_gate_count, 0);
  EXPECT_EQ(checkpoint_count, 3);
  EXPECT_EQ(statues.count, 0);
  EXPECT_EQ(sky_textures[0], 0u);  // no lighting file
  // shading.ppm holds full-scale colours, halved on load: at most 127.
  unsigned char top = 0;
  for (int32_t k = 0; k < ground->grid_size * ground->grid_size * 3; k++)
    top = std::max(top, ground->shading[k]);
  EXPECT_LE(top, 127);
  EXPECT_GT(top, 64);
}

// The picture: ground colour by tile material under the baked shading, the gate places
// white, checkpoints red, hay bales yellow, trees dark green, banners and flaggers blue.
static void dot(std::vector<unsigned char> *rgb, int side, float scale, float x, float z, int radius,
                const unsigned char colour[3]) {
  int cx = (int)(x * scale), cz = (int)(z * scale);
  for (int j = cz - radius; j <= cz + radius; j++)
    for (int i = cx - radius; i <= cx + radius; i++)
      if (i >= 0 && j >= 0 && i < side && j < side) memcpy(&(*rgb)[((size_t)j * side + i) * 3], colour, 3);
}

static void tile_colour(const terrain *t, int type, float rgb[3]) {
  static const float colours[3][3] = {{0.55f, 0.40f, 0.27f}, {0.80f, 0.68f, 0.50f}, {0.30f, 0.50f, 0.20f}};
  int word = t->tile_words[type], a = word >> 16 & 255, b = word >> 8 & 255, bits = 0;
  for (int k = 0; k < 4; k++) bits += word >> k & 1;
  for (int k = 0; k < 3; k++) rgb[k] = colours[a % 3][k] + (colours[b % 3][k] - colours[a % 3][k]) * bits / 4;
}

TEST_F(Tracks, OstvaneTopDownPicture) {
  ASSERT_EQ(load("ostvane"), 1);
  int side = ground->grid_size - 1;
  float scale = side / ground->extent;
  std::vector<unsigned char> rgb((size_t)side * side * 3);
  for (int j = 0; j < side; j++)
    for (int i = 0; i < side; i++) {
      float colour[3];
      tile_colour(ground, ground->tilemap[(j / 2) * (side / 2) + i / 2], colour);
      const unsigned char *light = ground->shading + ((size_t)j * ground->grid_size + i) * 3;
      for (int k = 0; k < 3; k++) {
        float v = colour[k] * light[k] / 128.0f * 255;
        rgb[((size_t)j * side + i) * 3 + k] = (unsigned char)(v > 255 ? 255 : v);
      }
    }
  static const unsigned char white[3] = {255, 255, 255}, red[3] = {230, 20, 20}, yellow[3] = {255, 230, 0};
  static const unsigned char tree[3] = {10, 60, 20}, blue[3] = {40, 90, 255};
  for (int32_t k = first_file_billboard; k < billboards.count; k++) {
    const billboard *b = (const billboard *)growable_array_get(&billboards, k);
    dot(&rgb, side, scale, b->x, b->z, b->height > 20 ? 2 : 1, b->height > 20 ? tree : blue);
  }
  for (int32_t k = 0; k < statues.count; k++) {
    const statue *s = (const statue *)growable_array_get(&statues, k);
    dot(&rgb, side, scale, s->x, s->z, 0, k < starting_gate_count ? white : yellow);
  }
  for (int k = 0; k < checkpoint_count; k++) {
    const checkpoint *c = &checkpoints[k];
    float r = c->radius, dx = c->direction[0] / r, dz = c->direction[2] / r;
    for (float t = -r; t <= r; t += 0.5f)
      dot(&rgb, side, scale, c->centre[0] - dz * t, c->centre[2] + dx * t, 0, red);
  }
  byte_buffer png;
  ASSERT_EQ(png_write_rgb(rgb.data(), side, side, &png), 1);
  test_write_file(TARVEX_BIN_DIR "/../ostvane_top.png", std::string(png.begin(), png.end()));
  EXPECT_TRUE(test_file_exists(TARVEX_BIN_DIR "/../ostvane_top.png"));
}
