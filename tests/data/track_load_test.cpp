// track_load and track_unload over small fixture tracks: the order in which the track
// objects come (roost's slots, starting-gate pieces, the files' own), the hooks of the
// subsystems above, what a track without timing or without terrain leaves, and track
// names that try to leave the data folders.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "data/track.h"
#include "data/track_objects.h"
#include "terrain_fixture.h"

// Writes small track folders, loads them by setting track_dir and calling track_load, then checks
// the global arrays and counts the load fills. Recording hooks append a line to one shared list,
// so a test can compare which were called, in what order and with what values. A test that loads a
// second track unloads the first before it, and the fixture unloads once more at the end.
static std::vector<std::string> hook_calls;

static void record_loading_screen(const char *message) { hook_calls.push_back(std::string("loading ") + message); }
// The argument is the sections of the first lap and of a normal lap added together.
static void record_lines_create(int32_t sections) { hook_calls.push_back("lines " + std::to_string(sections)); }
static void record_lines_free(void) { hook_calls.push_back("lines free"); }
// The editor starts on the finished track: its statue grid is built.
static void record_editor_init(void) { hook_calls.push_back("editor " + std::to_string(statue_grid[27].count)); }
static void record_editor_free(void) { hook_calls.push_back("editor free"); }

class TrackLoad : public testing::Test {
 protected:
  // The list of calls is static and outlives a test, so it is emptied first. The hooks are filled
  // by position and must follow the order of the struct's fields.
  void SetUp() override {
    hook_calls.clear();
    track_hooks = {record_loading_screen, record_lines_create, record_lines_free, record_editor_init,
                   record_editor_free};
    write_texture("map.ppm");
    test_write_file(test_qz_home + "/box.shp", "1\n0 1 0 2 0.8 1000 10\n");
  }
  // The unload comes before the hooks are cleared, so its calls still reach the recorders. It also
  // runs after tests that have already unloaded, so a second unload must do no damage.
  void TearDown() override {
    track_unload();
    track_hooks = {};
    track_dir = nullptr;
  }
  static const billboard *billboard_at(int32_t i) { return (const billboard *)growable_array_get(&billboards, i); }
  static const statue *statue_at(int32_t i) { return (const statue *)growable_array_get(&statues, i); }
};

TEST_F(TrackLoad, ObjectsComeInTheirOrder) {
  write_track("full");
  test_write_file(track_path("full", "timing_gates"),
                  "startinggate:\n[ 100 0 200 ] 0\n[ 120 0 200 ] 1.5707964\n"
                  "checkpoints:\n5 [ 10 0 20 ] [ 0 0 5 ]\n5 [ 30 0 40 ] [ 5 0 0 ]\n5 [ 50 0 60 ] [ 0 0 -5 ]\n"
                  "firstlap: 0 1 2\nnormallap: 100000 1 2\n");
  // The third line is broken and yields no billboard, hence the two expected beyond the roost
  // slots.
  test_write_file(track_path("full", "billboards"), "[ 1 0 2 ] 3 1 @map.ppm\n[ 5 0 6 ] 3 1 @map.ppm\n[ oops\n");
  test_write_file(track_path("full", "statues"), "[ 256 0 256 ] 0 NULL @map.ppm @box.shp\n");
  test_write_file(track_path("full", "map.png"), ppm_bytes(2, 2, std::string(12, '\x40')));
  track_dir = "full";
  ASSERT_EQ(track_load(), 1);
  EXPECT_STREQ(track_dir, "full");

  ASSERT_EQ(billboards.count, roost_render_slots + 2);
  EXPECT_EQ(billboard_sort_keys.count, 2 * billboards.count);
  // Two samples of the roost slots, which have no texture yet and unit size; the file's own
  // billboards start right behind them.
  for (int32_t i : {0, 1999}) {
    EXPECT_EQ(billboard_at(i)->texture, 0u);
    EXPECT_EQ(billboard_at(i)->height, 1.0f);
    EXPECT_EQ(billboard_at(i)->width_factor, 1.0f);
  }
  EXPECT_EQ(first_file_billboard, roost_render_slots);
  EXPECT_NE(billboard_at(roost_render_slots)->texture, 0u);

  ASSERT_EQ(starting_gate_count, 2);
  EXPECT_EQ(starting_gate_statues[0], 0);
  EXPECT_EQ(starting_gate_statues[1], 1);
  EXPECT_EQ(starting_gate_pos[1][0], 120.0f);
  EXPECT_EQ(starting_gate_heading[1], 1.5707964f);
  EXPECT_NEAR(statue_at(1)->x, 117, 1e-4);  // 3 feet ahead along heading pi/2
  EXPECT_NEAR(statue_at(1)->z, 200, 1e-4);
  // The two gate pieces take statues 0 and 1, so the file's statue has index 2, the value the grid
  // cells hold below.
  EXPECT_EQ(first_file_statue, 2);
  ASSERT_EQ(statues.count, 3);
  EXPECT_NE(statue_at(2)->shape, nullptr);

  // The file's statue stands in the middle of the 512-foot terrain, in four cells.
  for (int cell : {27, 28, 35, 36}) {
    // With eight cells to a row, 27 is row 3, column 3 and 36 is row 4, column 4: at 256 the
    // statue sits on the border between 3 and 4 both ways. The assertion also guards the read of
    // the first element.
    ASSERT_EQ(statue_grid[cell].count, 1) << cell;
    EXPECT_EQ(((int32_t *)statue_grid[cell].data)[0], 2);
  }
  EXPECT_EQ(statue_grid[0].count, 0);

  EXPECT_EQ(checkpoint_count, 3);
  EXPECT_EQ(first_lap_gates, 3);
  EXPECT_EQ(lap_gates, 3);
  // Entry 100000 in the normal lap counts as a gate but not as a section: 3 gates, 2 sections.
  // With the first lap's 3 sections this gives the 5 passed to the lines hook.
  EXPECT_EQ(first_lap_sections, 3);
  EXPECT_EQ(lap_sections, 2);
  // Both laps share one array, the first lap's gates in front, so index 3 is the first entry of
  // the normal lap.
  EXPECT_EQ(lap_sequence[3], 100000);
  EXPECT_NE(map_texture, 0u);
  EXPECT_EQ(hook_calls, (std::vector<std::string>{"loading Loading track...", "lines 5", "editor 1"}));

  hook_calls.clear();
  track_unload();
  // The reverse of the loading order: the editor, started last, is freed first.
  EXPECT_EQ(hook_calls, (std::vector<std::string>{"editor free", "lines free"}));
  EXPECT_EQ(checkpoints, nullptr);
  EXPECT_EQ(lap_sequence, nullptr);
  EXPECT_EQ(checkpoint_count, 0);
  EXPECT_EQ(statues.data, nullptr);
  EXPECT_EQ(billboards.count, 0);
  EXPECT_EQ(billboard_sort_keys.capacity, 0);
  EXPECT_EQ(flaggers.data, nullptr);
  EXPECT_EQ(statue_grid[27].data, nullptr);
  EXPECT_EQ(track_terrain->heights, nullptr);
  EXPECT_EQ(starting_gate_count, 2);  // kept until the next load
}

TEST_F(TrackLoad, RacingLinesAreSizedBySections) {
  // Entries 100000 and 100001 add no section, so the second case has 2 + 2 = 4. The third lacks
  // its normal lap and so counts as having no timing at all.
  const struct {
    const char *laps;
    const char *call;  // null: the track has no timing
  } cases[] = {
      {"firstlap: 0\nnormallap: 0\n", "lines 2"},
      {"firstlap: 0 100001 1\nnormallap: 1 0 100000\n", "lines 4"},
      {"firstlap: 0 1\n", nullptr},
  };
  write_track("laps");
  for (const auto &c : cases) {
    SCOPED_TRACE(c.laps);
    test_write_file(track_path("laps", "timing_gates"),
                    std::string("checkpoints:\n5 [ 10 0 20 ] [ 0 0 5 ]\n5 [ 30 0 40 ] [ 5 0 0 ]\n") + c.laps);
    // Drops what the unload of the previous pass recorded.
    hook_calls.clear();
    track_dir = "laps";
    ASSERT_EQ(track_load(), 1);
    std::vector<std::string> expected = {"loading Loading track..."};
    if (c.call) expected.push_back(c.call);
    expected.push_back("editor 0");
    EXPECT_EQ(hook_calls, expected);
    // An incomplete timing file loses its checkpoints too, although both were well formed; the
    // track itself still loads.
    EXPECT_EQ(checkpoint_count, c.call ? 2 : 0);
    EXPECT_EQ(checkpoints == nullptr, c.call == nullptr);
    track_unload();
  }
}

TEST_F(TrackLoad, NothingOfTheTrackBeforeRemains) {
  write_track("gated");
  test_write_file(track_path("gated", "timing_gates"),
                  "startinggate:\n[ 100 0 200 ] 0\ncheckpoints:\n5 [ 10 0 20 ] [ 0 0 5 ]\nfirstlap: 0\nnormallap: 0\n");
  write_track("bare");
  track_dir = "gated";
  ASSERT_EQ(track_load(), 1);
  ASSERT_EQ(starting_gate_count, 1);
  track_unload();
  track_dir = "bare";
  ASSERT_EQ(track_load(), 1);
  // Unloading keeps this count, so it is the second load that has to reset it, even though the new
  // track has no timing file.
  EXPECT_EQ(starting_gate_count, 0);
  EXPECT_EQ(checkpoint_count, 0);
  EXPECT_EQ(statues.count, 0);
  // Without gate pieces in front, the file's statues would begin at index 0.
  EXPECT_EQ(first_file_statue, 0);
  EXPECT_EQ(map_texture, 0u);
  EXPECT_EQ(billboards.count, roost_render_slots);
}

TEST_F(TrackLoad, TrackWithoutTerrainIsNotLoaded) {
  write_track("broken");
  test_write_file(track_path("broken", "terrain.hf"), "7 2 0\n");
  track_dir = "broken";
  EXPECT_EQ(track_load(), 0);
  EXPECT_EQ(track_dir, nullptr);
  EXPECT_TRUE(console_has("Bad height field parameters"));
  // The load fails before the lines and the editor are created, and its cleanup must not call
  // their free hooks either.
  EXPECT_EQ(hook_calls, (std::vector<std::string>{"loading Loading track..."}));
  EXPECT_NE(billboards.data, nullptr);  // made before the terrain, freed by the unload
  EXPECT_EQ(billboards.count, 0);
}

TEST_F(TrackLoad, NamesLeavingTheDataFoldersAreRefused) {
  write_track("inner");
  std::string absolute = test_qz_home + "/inner";
  const char *names[] = {"", "..", "../inner", "x/../inner", "inner/..", "x\\..\\inner", "/inner",
                         "\\inner", absolute.c_str()};
  for (const char *name : names) {
    SCOPED_TRACE(name);
    // Emptied on each pass, or the warning of an earlier name would satisfy the check for this
    // one.
    memset(&console_lines, 0, sizeof console_lines);
    hook_calls.clear();
    track_dir = name;
    EXPECT_EQ(track_load(), 0);
    EXPECT_EQ(track_dir, nullptr);
    EXPECT_TRUE(console_has("Bad track name"));
    // The name is checked before the loading screen is shown, so a refusal calls no hook.
    EXPECT_TRUE(hook_calls.empty());
    EXPECT_EQ(track_terrain->heights, nullptr);
  }
  track_dir = nullptr;
  EXPECT_EQ(track_load(), 0);
  // The plain name loads, which shows that the refusals above came from the form of the names and
  // not from a track that could not be read.
  track_dir = "inner";
  EXPECT_EQ(track_load(), 1);
}

TEST_F(TrackLoad, UnloadWithoutATrackIsHarmless) {
  track_unload();
  EXPECT_EQ(statues.data, nullptr);
  // The terrain is reached through a pointer even here, so track_terrain must point at an object
  // when no track has been loaded.
  EXPECT_EQ(track_terrain->heights, nullptr);
}
