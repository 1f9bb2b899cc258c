// The "timing_gates" file: which files give a track timing, the limits on starting
// gates, checkpoints and lap entries, how entries are brought into range, and the
// editor's writer, whose file loads back to the same timing.
#include <gtest/gtest.h>

#include <cmath>

#include "data/track.h"
#include "data/track_objects.h"
#include "data/vfile.h"
#include "terrain_fixture.h"

// Feeds timing files to timing_gates_parse, first straight into a timing_gates_file, then through
// track_load and timing_gates_save on whole tracks. The small text builders repeat one record n
// times so that a test can step just over a limit. A file gives a track timing only if it has
// checkpoints, first-lap and normal-lap entries, and normal-lap entries that count as sections;
// the parser still reports what it read when it says no. The whole-track tests work on globals, so
// track_dir must be set before loading and the track unloaded afterwards.
static std::string repeat(const std::string &item, int n) {
  std::string out;
  for (int i = 0; i < n; i++) out += item;
  return out;
}

static std::string gates(int n) { return "startinggate:\n" + repeat("[ 1 2 3 ] 0.5\n", n); }
// A checkpoint record is a radius, a centre and a direction.
static std::string checkpoint_list(int n) { return "checkpoints:\n" + repeat("5 [ 10 0 20 ] [ 0 0 5 ]\n", n); }
static std::string lap(const char *keyword, int n, const char *entry = "0 ") {
  return std::string(keyword) + "\n" + repeat(entry, n) + "\n";
}
// Three first-lap and two normal-lap entries, all for gate 0 and all counted as sections, which is
// where the repeated 3, 2, 3, 2 in the cases below comes from.
static const std::string laps = lap("firstlap:", 3) + lap("normallap:", 2);

static int parse(const std::string &text, timing_gates_file *out) {
  test_write_file(track_path("gates", "timing_gates"), text);
  vfile *f = vfile_open("@gates/timing_gates", "rb");
  // -1 differs from both answers of the parser, so a file that does not open cannot pass for one
  // without timing.
  if (!f) return -1;
  int stands = timing_gates_parse(f, out);
  vfile_close(f);
  return stands;
}

TEST(TimingGates, WhatGivesATrackTiming) {
  const struct {
    const char *what;
    std::string text;
    // Counts stop at 40 starting gates and 256 for the other lists. One entry too many in an
    // earlier list stands where the next keyword belongs and spoils the file, but a 257th
    // normal-lap entry has no keyword after it, so that file still gives timing. "100001 " names
    // gate 1 with the no-section flag, which leaves two entries but no section.
    int stands, starting_gates, checkpoints, first_lap_gates, lap_gates, first_lap_sections, lap_sections;
  } cases[] = {
      {"checkpoints first", checkpoint_list(3) + laps, 1, 0, 3, 3, 2, 3, 2},
      {"starting gates", gates(2) + checkpoint_list(3) + laps, 1, 2, 3, 3, 2, 3, 2},
      {"40 starting gates", gates(40) + checkpoint_list(1) + laps, 1, 40, 1, 3, 2, 3, 2},
      // The 41st place's "[" is read where "checkpoints:" belongs.
      {"41 starting gates", gates(41) + checkpoint_list(1) + laps, 0, 40, 0, 0, 0, 0, 0},
      {"256 checkpoints", checkpoint_list(256) + laps, 1, 0, 256, 3, 2, 3, 2},
      {"257 checkpoints", checkpoint_list(257) + laps, 0, 0, 256, 0, 0, 0, 0},
      {"256 first-lap entries", checkpoint_list(1) + lap("firstlap:", 256) + lap("normallap:", 1), 1, 0, 1, 256,
       1, 256, 1},
      {"257 first-lap entries", checkpoint_list(1) + lap("firstlap:", 257) + lap("normallap:", 1), 0, 0, 1, 256,
       0, 256, 0},
      {"257 normal-lap entries", checkpoint_list(1) + lap("firstlap:", 1) + lap("normallap:", 257), 1, 0, 1, 1,
       256, 1, 256},
      {"no normal lap", checkpoint_list(2) + lap("firstlap:", 2), 0, 0, 2, 2, 0, 2, 0},
      {"no first lap", checkpoint_list(2) + lap("normallap:", 2), 0, 0, 2, 0, 2, 0, 2},
      {"no section in a normal lap", checkpoint_list(2) + lap("firstlap:", 1) + lap("normallap:", 2, "100001 "),
       0, 0, 2, 1, 2, 1, 0},
      {"no checkpoints", "checkpoints:\n" + laps, 0, 0, 0, 3, 2, 3, 2},
      {"misspelt keyword", "checkpoint:\n5 [ 0 0 0 ] [ 0 0 5 ]\n" + laps, 0, 0, 0, 0, 0, 0, 0},
      {"starting gates only", gates(1), 0, 1, 0, 0, 0, 0, 0},
      {"empty file", "", 0, 0, 0, 0, 0, 0, 0},
      // A number beyond a float ends its list; that record is not kept.
      {"infinite radius", checkpoint_list(1) + "1e999 [ 0 0 0 ] [ 0 0 5 ]\n" + laps, 1, 0, 1, 3, 2, 3, 2},
      {"infinite starting place", "startinggate:\n[ 1 2 3 ] 0.5\n[ 1e999 2 3 ] 0\n" + checkpoint_list(1) + laps, 1,
       1, 1, 3, 2, 3, 2},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    // Left unset on purpose of the check: the zeros expected for an empty file have to be written
    // by the parser.
    timing_gates_file file;
    EXPECT_EQ(parse(c.text, &file), c.stands);
    EXPECT_EQ(file.starting_gate_count, c.starting_gates);
    EXPECT_EQ(file.checkpoint_count, c.checkpoints);
    EXPECT_EQ(file.first_lap_gates, c.first_lap_gates);
    EXPECT_EQ(file.lap_gates, c.lap_gates);
    EXPECT_EQ(file.first_lap_sections, c.first_lap_sections);
    EXPECT_EQ(file.lap_sections, c.lap_sections);
  }
}

TEST(TimingGates, RecordsAndEntriesAreRead) {
  timing_gates_file file;
  // Line breaks carry no meaning: records may share a line with each other or with their keyword.
  ASSERT_EQ(parse("startinggate: [1.5 2 -3] 0.25 [4 5 6] 1\n"
                  "checkpoints:\n2.5 [ 10 1 20 ] [ 0 0 2.5 ]\n4 [30 2 40] [4 0 0]\n"
                  "3 [0 0 0] [0 0 3] 1 [0 0 0] [1 0 0]\n"
                  "4 [0 0 0] [4 0 0]\n"
                  "firstlap: 3 100004 5 7 -2 200003 199999\n"
                  "normallap: 0 100001 2147483647 -2147483648\n",
                  &file),
            1);
  EXPECT_EQ(file.starting_gate_count, 2);
  EXPECT_EQ(file.starting_gate_pos[0][0], 1.5f);
  EXPECT_EQ(file.starting_gate_pos[0][2], -3.0f);
  EXPECT_EQ(file.starting_gate_heading[0], 0.25f);
  EXPECT_EQ(file.starting_gate_heading[1], 1.0f);
  ASSERT_EQ(file.checkpoint_count, 5);
  const checkpoint &c = file.checkpoints[1];
  EXPECT_EQ(c.radius, 4.0f);
  EXPECT_EQ(c.centre[0], 30.0f);
  EXPECT_EQ(c.centre[1], 2.0f);
  EXPECT_EQ(c.centre[2], 40.0f);
  // The direction is kept as written, with length 4, not scaled to 1.
  EXPECT_EQ(c.direction[0], 4.0f);
  EXPECT_EQ(c.direction[2], 0.0f);
  EXPECT_EQ(c.highlight, 0);
  // Indices are capped at the last of the 5 gates, negatives name gate 0, and the
  // no-section flag survives; sections count the entries as written.
  const int32_t expected[] = {3, 100004, 4, 4, 0, 100003, 100004, 0, 100001, 100004, 0};
  // Both laps share one array: the 7 first-lap entries come first and the normal lap starts at
  // index 7. In the first lap 3, 5, 7 and -2 are below 100000 and make 4 sections. 199999 splits
  // into the flag and 99999, which is capped to 4, giving 100004.
  EXPECT_EQ(file.first_lap_gates, 7);
  EXPECT_EQ(file.first_lap_sections, 4);
  EXPECT_EQ(file.lap_gates, 4);
  EXPECT_EQ(file.lap_sections, 2);
  for (int i = 0; i < 11; i++) EXPECT_EQ(file.lap_sequence[i], expected[i]) << i;
}

// Unloads the track and clears track_dir after each test, so that the next one does not begin with
// this one's timing.
class TimingGatesTrack : public testing::Test {
 protected:
  void TearDown() override {
    track_unload();
    track_dir = nullptr;
  }
  static std::string saved(const char *track) {
    return test_read_file(test_xdg_data + "/Tarvex/" + track + "/timing_gates");
  }
};

TEST_F(TimingGatesTrack, SavedFileLoadsBackTheSameTiming) {
  write_track("saver");
  test_write_file(track_path("saver", "timing_gates"),
                  "startinggate:\n[ 100 0.5 200 ] 0\n"
                  "checkpoints:\n5 [ 10 0 20 ] [ 0 0 5 ]\n6 [ 30 1 40 ] [ 6 0 0 ]\n"
                  "firstlap: 0 100001 9\nnormallap: 1 -3\n");
  track_dir = "saver";
  ASSERT_EQ(track_load(), 1);
  // The starting gate becomes a statue, and this array holds its index among the statues.
  EXPECT_EQ(starting_gate_statues[0], 0);
  const statue *piece = (const statue *)growable_array_get(&statues, 0);
  EXPECT_FLOAT_EQ(piece->x, 100);
  EXPECT_FLOAT_EQ(piece->z, 197);  // 3 feet ahead along heading 0
  EXPECT_EQ(piece->height_offset, 0.5f);
  // The writer must give back the place as read, z 200, and not the statue's 197; otherwise the
  // gate would creep 3 feet with each save. With two checkpoints the last index is 1, so the 9 is
  // saved as 1 and the -3 as 0.
  ASSERT_EQ(timing_gates_save(), 1);
  // Entries are written as stored, flags included.
  EXPECT_EQ(saved("saver"),
            "startinggate:\n[100.000000 0.500000 200.000000] 0.000000\n"
            "checkpoints:\n5.000000 [10.000000 0.000000 20.000000] [0.000000 0.000000 5.000000]\n"
            "6.000000 [30.000000 1.000000 40.000000] [6.000000 0.000000 0.000000]\n"
            "firstlap:\n0 100001 1 \nnormallap:\n1 0 \n");
  // Unloading first makes sure the values below come from the saved file and not from memory.
  track_unload();
  ASSERT_EQ(track_load(), 1);  // the home folder's copy comes first
  EXPECT_EQ(starting_gate_count, 1);
  ASSERT_EQ(checkpoint_count, 2);
  EXPECT_EQ(checkpoints[1].radius, 6.0f);
  ASSERT_EQ(first_lap_gates, 3);
  ASSERT_EQ(lap_gates, 2);
  // 100001 carries the flag, so two of the three first-lap entries are sections.
  EXPECT_EQ(first_lap_sections, 2);
  EXPECT_EQ(lap_sections, 2);
  const int32_t expected[] = {0, 100001, 1, 1, 0};
  for (int i = 0; i < 5; i++) EXPECT_EQ(lap_sequence[i], expected[i]) << i;
}

TEST_F(TimingGatesTrack, TrackWithoutTimingSavesNoSections) {
  write_track("plain");
  track_dir = "plain";
  ASSERT_EQ(track_load(), 1);
  // Having no timing is not a failure: the save succeeds and leaves an empty file, without even
  // the keywords.
  ASSERT_EQ(timing_gates_save(), 1);
  EXPECT_EQ(saved("plain"), "");
}

TEST_F(TimingGatesTrack, SaveWithoutAnOpenableFileFails) {
  // The cast gives the list one element type, which a bare nullptr beside string literals would
  // not. No folder, a climb out and an absolute path must each be refused.
  for (const char *dir : {(const char *)nullptr, "../outside", "/absolute"}) {
    // Cleared in each round, so that the message found below cannot be one from the round before.
    memset(&console_lines, 0, sizeof console_lines);
    track_dir = dir;
    EXPECT_EQ(timing_gates_save(), 0) << (dir ? dir : "null");
    EXPECT_TRUE(console_has("Can't open 'timing_gates'"));
  }
  // This is where "../outside" would have led from the save folder.
  EXPECT_FALSE(test_file_exists(test_xdg_data + "/outside/timing_gates"));
}
