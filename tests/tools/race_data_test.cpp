// The data races need, read back through the game's own loaders: the straight test
// track loads cleanly with its gate and timing, every place's straight path at full
// throttle passes the first lap's gates and nothing else, and a constant-radius ride
// round its circle laps again and again; the ground tiles throw roost by material and
// a tile type without roost lines finds "@roost.png"; every texture the robot roster
// names opens; and the builder prints the digest the loader computes for the track.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "data/image.h"
#include "data/terrain.h"
#include "data/texture.h"
#include "data/track.h"
#include "data/vfile.h"
#include "platform/vemo.h"
#include "test_support.h"

class RaceData : public testing::Test {
 protected:
  void SetUp() override {
    if (!test_file_exists(TARVEX_DATA_DIR "/tracks.vrk")) GTEST_SKIP() << "build the gamedata target";
    // Before any data call: the data index is built once, from the folders of that moment.
    setenv("QZ_HOME", TARVEX_DATA_DIR, 1);
    ground = (terrain *)calloc(1, sizeof(terrain));
    terrain_reset(ground);
    track_terrain = ground;
  }
  void TearDown() override {
    if (!ground) return;
    if (track_dir) track_unload();
    track_dir = nullptr;
    free(ground);
  }
  int load(const char *folder) {
    track_dir = folder;
    return track_load();
  }
  terrain *ground = nullptr;
};

// The gate of pass n: the lap-sequence entry of n, wrapped into the normal lap.
static const checkpoint *gate_of_pass(int n) {
  int entry = n < first_lap_gates ? n : first_lap_gates + (n - first_lap_gates) % lap_gates;
  return &checkpoints[lap_sequence[entry] % lap_entry_no_section];
}

static int through(const checkpoint *g, float x, float z) {
  float dx = x - g->centre[0], dz = z - g->centre[2];
  return dx * dx + dz * dz <= g->radius * g->radius && dx * g->direction[0] + dz * g->direction[2] >= 0;
}

// A rider's gate passes along a path, as the game's gate step counts them: the next
// gate or one of the two after it; a skipped gate counts as a fault.
struct pass_counter {
  int passes;   // gates passed
  int skipped;  // passes that jumped over a gate
  void step(float x, float z) {
    for (int i = 0; i <= 2; i++)
      if (through(gate_of_pass(passes + i), x, z)) {
        skipped += i;
        passes += i + 1;
        return;
      }
  }
};

static int completed_laps(int passes) {
  return passes < first_lap_gates ? 0 : (passes - first_lap_gates) / lap_gates + 1;
}

TEST_F(RaceData, TheStraightLoadsCleanlyWithItsGateAndTiming) {
  std::string log = test_home + "/log.txt";
  vemo_log(("VEMO_LOGFILE=" + log).c_str());
  ASSERT_EQ(load("straight"), 1);
  std::istringstream lines(test_read_file(log));
  for (std::string line; std::getline(lines, line);)
    EXPECT_TRUE(line.find("Warning") == std::string::npos && line.find("Can't") == std::string::npos &&
                line.find("tileinfo warning") == std::string::npos)
        << line;
  vfile *desc = vfile_open("@straight/desc", "rb");
  ASSERT_NE(desc, nullptr);
  char title[1024] = "";
  vfile_gets(desc, title, sizeof title);
  vfile_close(desc);
  title[strcspn(title, "\r\n")] = 0;
  EXPECT_STREQ(title, "Straight Test");

  EXPECT_LE(ground->size_bits, 8);
  float low = ground->heights[0], high = low;
  for (int32_t k = 0; k < ground->grid_size * ground->grid_size; k++)
    low = fminf(low, ground->heights[k]), high = fmaxf(high, ground->heights[k]);
  EXPECT_LT(high - low, 0.01f);

  ASSERT_GE(starting_gate_count, 8);
  for (int k = 0; k < starting_gate_count; k++) EXPECT_GE(starting_gate_statues[k], 0);
  ASSERT_GT(checkpoint_count, 0);
  EXPECT_EQ(first_lap_gates, 2);
  EXPECT_EQ(first_lap_sections, 1);  // the holeshot gate ends no section
  EXPECT_EQ(lap_gates, 8);
  EXPECT_EQ(lap_sections, 8);
}

// From every place straight ahead, in half-foot steps to the end of the strip: the
// first lap is completed with no gate skipped, and nothing more is passed.
TEST_F(RaceData, FullThrottleWithNoSteeringFinishesTheFirstLapFromEveryPlace) {
  ASSERT_EQ(load("straight"), 1);
  ASSERT_GE(starting_gate_count, 8);
  for (int k = 0; k < starting_gate_count; k++) {
    SCOPED_TRACE(k);
    float x = starting_gate_pos[k][0], z = starting_gate_pos[k][2], h = starting_gate_heading[k];
    float dx = -sinf(h), dz = -cosf(h), start_height = terrain_height_at(ground, x, z);
    pass_counter counter = {0, 0};
    float finish = -1;
    for (float s = 0; s < 850; s += 0.5f) {
      float px = x + dx * s, pz = z + dz * s;
      counter.step(px, pz);
      if (finish < 0 && completed_laps(counter.passes) == 1) finish = s;
      ASSERT_LT(fabsf(terrain_height_at(ground, px, pz) - start_height), 0.01f) << s;
    }
    EXPECT_EQ(counter.passes, first_lap_gates);
    EXPECT_EQ(counter.skipped, 0);
    EXPECT_GT(finish, 400);  // a long straight to the line
  }
}

// Round the circle the normal lap's gates stand on, from the lap line: every gate in
// turn, lap after lap, also a little inside or outside the centre line.
TEST_F(RaceData, AConstantRadiusRoundTheCircleLapsAgain) {
  ASSERT_EQ(load("straight"), 1);
  ASSERT_GT(lap_gates, 2);
  float centre[2] = {0, 0};
  for (int k = 0; k < lap_gates; k++) {
    const checkpoint *g = gate_of_pass(first_lap_gates + k);
    centre[0] += g->centre[0] / lap_gates, centre[1] += g->centre[2] / lap_gates;
  }
  const checkpoint *line = gate_of_pass(first_lap_gates - 1);
  float r0 = hypotf(line->centre[0] - centre[0], line->centre[2] - centre[1]);
  EXPECT_NEAR(r0, 150, 1);
  float start = atan2f(line->centre[2] - centre[1], line->centre[0] - centre[0]);
  // The lap line's direction says which way round the circle runs.
  float way = (line->centre[0] - centre[0]) * line->direction[2] -
              (line->centre[2] - centre[1]) * line->direction[0];
  ASSERT_NE(way, 0);
  for (float r : {r0 - 12, r0, r0 + 12}) {
    SCOPED_TRACE(r);
    pass_counter counter = {first_lap_gates, 0};
    for (float a = 0.01f; a < 3 * 2 * (float)M_PI + 0.05f; a += 0.5f / r) {
      float angle = start + (way > 0 ? a : -a);
      counter.step(centre[0] + r * cosf(angle), centre[1] + r * sinf(angle));
    }
    EXPECT_EQ(completed_laps(counter.passes), 4);
    EXPECT_EQ(counter.skipped, 0);
  }
}

// The type whose texture has the name, or -1.
static int tile_type_named(const terrain *t, const char *name) {
  for (int type = 0; type < t->tile_count; type++) {
    const char *texture = texture_name(t->tile_textures[type]);
    if (texture && !strcmp(texture, name)) return type;
  }
  return -1;
}

// Dirt throws brown clods, hard-pack fewer, grass only a few, greener; every tile type
// of the tracks with a tileinfo throws exactly one kind of roost, with our texture.
TEST_F(RaceData, GroundTilesThrowRoostByMaterial) {
  for (const char *folder : {"ostvane", "straight"}) {
    SCOPED_TRACE(folder);
    ASSERT_EQ(load(folder), 1);
    for (int type = 0; type < ground->tile_count; type++) {
      EXPECT_EQ(ground->roost_types[type][0].kind, 1) << type;
      EXPECT_EQ(ground->roost_types[type][1].kind, 0) << type;
      EXPECT_STREQ(texture_name(ground->roost_types[type][0].texture), "@ground/roost.png");
    }
    int dirt = tile_type_named(ground, "@ground/dirt.png");
    int hard = tile_type_named(ground, "@ground/hardpack.png");
    int grass = tile_type_named(ground, "@ground/grass.png");
    ASSERT_TRUE(dirt >= 0 && hard >= 0 && grass >= 0);
    const roost_type *d = &ground->roost_types[dirt][0], *h = &ground->roost_types[hard][0];
    const roost_type *g = &ground->roost_types[grass][0];
    EXPECT_GT(d->count, h->count);
    EXPECT_GT(h->count, g->count);
    EXPECT_GE(g->count, 1);
    EXPECT_TRUE(d->r > d->g && d->g > d->b) << "brown";
    EXPECT_TRUE(g->g > g->r && g->r > g->b) << "green-brown";
    track_unload();
  }
  track_dir = nullptr;
}

// The older tile list gives each type a roost line with every default, so the
// default texture must be there.
TEST_F(RaceData, DefaultRoostTextureIsASoftRoundParticle) {
  ASSERT_EQ(load("oval"), 1);
  EXPECT_EQ(ground->roost_types[0][0].kind, 1);
  EXPECT_NE(ground->roost_types[0][0].texture, 0u);
  EXPECT_STREQ(texture_name(ground->roost_types[0][0].texture), "@roost.png");
  unsigned char *pixels = nullptr;
  int width, height, channels;
  ASSERT_EQ(pngfile_read("@roost.png", &pixels, &width, &height, &channels), 1);
  EXPECT_EQ(channels, 4);
  ASSERT_EQ(width, height);
  auto alpha = [&](int x, int y) { return pixels[((size_t)y * width + x) * 4 + 3]; };
  EXPECT_EQ(alpha(0, 0), 0);
  EXPECT_EQ(alpha(width - 1, height - 1), 0);
  EXPECT_GT(alpha(width / 2, height / 2), 240);
  for (int x = width / 2 + 1; x < width; x++)
    EXPECT_LE(alpha(x, height / 2), alpha(x - 1, height / 2)) << x;
  EXPECT_GT(alpha(width * 3 / 4, height / 2), 0);  // soft: it fades, no hard edge
  EXPECT_LT(alpha(width * 3 / 4, height / 2), 224);
  free(pixels);
}

// Riding gear and helmet 1 to 3, wheels 1 and 2, and graphics 1 and 2 of every bike
// the roster puts robots on.
TEST_F(RaceData, EveryTextureTheRobotRosterNamesOpens) {
  std::vector<std::string> names;
  auto add = [&](const char *stem, int variants) {
    for (int k = 1; k <= variants; k++)
      names.push_back(std::string("@") + stem + "-alt" + std::to_string(k) + ".png");
  };
  add("rider_body", 3);
  add("rider_head", 3);
  for (const char *stem :
       {"wheels", "kx125", "yz125", "cr125", "rm125", "crf250", "kx250f", "rmz250", "yz250f"})
    add(stem, 2);
  for (const std::string &name : names) {
    vfile *f = vfile_open(name.c_str(), "rb");
    EXPECT_NE(f, nullptr) << name;
    if (f) vfile_close(f);
  }
}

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

TEST_F(RaceData, TheBuilderPrintsTheStraightTracksDigestAndTheSameBaseArchive) {
  std::string folder = test_home + "/built";
  ASSERT_EQ(run_databuild(folder, folder + ".txt"), 0);
  EXPECT_EQ(test_read_file(folder + "/base.vrk"), test_read_file(TARVEX_DATA_DIR "/base.vrk"));
  ASSERT_EQ(load("straight"), 1);
  std::string line = "track straight: digest ";
  char pair[3];
  for (unsigned char b : track_digest) snprintf(pair, sizeof pair, "%02x", b), line += pair;
  std::string printed = test_read_file(folder + ".txt");
  EXPECT_NE(printed.find(line), std::string::npos) << line << "\n" << printed;
}
