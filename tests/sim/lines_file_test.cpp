// The lines file of a track: what is read from files whole, cut short, too long or
// for another track shape, how old counters are scaled down, and that what is
// saved reads back.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "data/console.h"
#include "data/track.h"
#include "data/util.h"
#include "data/vfile.h"
#include "sim/lines.h"
#include "test_support.h"

namespace {

// Drives the racing-line database through text files in a temporary data folder: a test writes or
// saves "lines_novice", loads it, then inspects rows, slots and the id counter. SetUp builds an
// empty three-row database for one first-lap section and two lap sections, and points the track
// folder, the log and learning at values the tests rely on. These are globals shared with the code
// under test, so TearDown frees the database and resets the track and log settings. A file holds a
// header with its row count, then per row an entry count and the entries, with their points after
// the counters.
struct LinesFile : testing::Test {
  std::string folder;
  std::string log_path;

  void SetUp() override {
    log_path = test_home + "/lines.log";
    setenv("VEMO_LOGFILE", log_path.c_str(), 1);
    track_dir = "linestrack";
    folder = test_xdg_data + "/Tarvex/linestrack/";
    first_lap_sections = 1;
    lap_sections = 2;
    lines_create(3);
    lines_learn = 1;
  }
  void TearDown() override {
    lines_free();
    track_dir = nullptr;
    first_lap_sections = lap_sections = 0;
    log_verbose = 0;
  }
  // Load level 0 reads this same name, so text written here is what lines_load(0) parses.
  void write(const std::string &text) { test_write_file(folder + "lines_novice", text); }
  int row_lines(int32_t row) const {
    int n = 0;
    for (const line_slot &slot : lines_db[row]) n += slot.point_count > 0;
    return n;
  }
};

// One entry of `points` points whose first point has x = tag.
std::string entry(int points, int tag, const std::string &counters = "10 20 0 1000000 1000000 0 0 0") {
  std::string text = std::to_string(points) + " " + counters + "\n";
  for (int i = 0; i < points; i++) text += "[" + std::to_string(tag) + " 1 " + std::to_string(-i) + "] 30 0.5\n";
  return text;
}

TEST_F(LinesFile, SavedLinesReadBack) {
  // Slot 4 is used on purpose: the slot index is not stored, so the line comes back in slot 0.
  line_slot *slot = &lines_db[1][4];
  slot->points = static_cast<line_point *>(xmalloc(2 * sizeof(line_point)));
  // These fractions are exact in binary and fit six decimals, so the text loses nothing.
  slot->points[0] = line_point{{1.5f, 2.25f, -3}, -12.5f, 0.125f};
  slot->points[1] = line_point{{2, 2, -7}, 20, -0.25f};
  slot->point_count = 2;
  slot->section_ticks = 300;
  slot->two_section_ticks = 700;
  slot->uses = 3;
  slot->best_section_ticks = 290;
  slot->best_two_section_ticks = 650;
  slot->section_sum = 910;
  slot->two_section_sum = 2100;
  slot->failures = 1;
  // The id is not written to the file; loading hands out a new one, hence 1 below instead of 9.
  slot->line_id = 9;
  lines_save("lines_novice");
  EXPECT_EQ(test_read_file(folder + "lines_novice"),
            "ct03 3\n0\n1\n2 300 700 3 290 650 910 2100 1\n[1.500000 2.250000 -3.000000] -12.500000 0.125000\n"
            "[2.000000 2.000000 -7.000000] 20.000000 -0.250000\n0\n");
  // Without this the checks could pass on the line still in memory.
  lines_db_empty();
  lines_load(0);
  ASSERT_EQ(row_lines(1), 1);
  const line_slot &read = lines_db[1][0];  // entries fill the row from its first slot
  EXPECT_EQ(read.point_count, 2);
  EXPECT_EQ(read.section_ticks, 300);
  EXPECT_EQ(read.two_section_ticks, 700);
  EXPECT_EQ(read.uses, 3);
  EXPECT_EQ(read.best_section_ticks, 290);
  EXPECT_EQ(read.best_two_section_ticks, 650);
  EXPECT_EQ(read.section_sum, 910);
  EXPECT_EQ(read.two_section_sum, 2100);
  EXPECT_EQ(read.failures, 1);
  EXPECT_EQ(read.line_id, 1);
  EXPECT_FLOAT_EQ(read.points[0].position[1], 2.25f);
  EXPECT_FLOAT_EQ(read.points[0].speed, -12.5f);
  EXPECT_FLOAT_EQ(read.points[1].lean, -0.25f);
}

TEST_F(LinesFile, NoLearnSavesNothing) {
  lines_learn = 0;
  lines_save("lines_novice");
  EXPECT_FALSE(test_file_exists(folder + "lines_novice"));
}

TEST_F(LinesFile, FileForOtherSectionsIsIgnored) {
  // Row counts one above and one below the database's three, another format tag, and no header at
  // all; the rows that follow are well formed, so only the header can cause the refusal.
  for (const char *header : {"ct03 4\n", "ct03 2\n", "ct02 3\n", ""}) {
    write(std::string(header) + "1\n" + entry(2, 1) + "1\n" + entry(2, 2) + "1\n" + entry(2, 3) + "0\n");
    lines_load(0);
    for (int32_t row = 0; row < 3; row++) EXPECT_EQ(row_lines(row), 0) << header;
  }
}

TEST_F(LinesFile, RowWithMoreThan45EntriesKeepsTheFirstAndTheRowsAfter) {
  log_verbose = 1;
  std::string text = "ct03 3\n50\n";
  // Entries cycle through 1, 2 and 3 points, so skipping the five surplus ones works only if their
  // own point counts are honoured; a slip would show up in the tags of rows 1 and 2.
  for (int i = 0; i < 50; i++) text += entry(1 + i % 3, i);
  text += "1\n" + entry(3, 777) + "2\n" + entry(1, 888) + entry(1, 889);
  write(text);
  lines_load(0);
  EXPECT_EQ(row_lines(0), lines_row_slots);
  EXPECT_FLOAT_EQ(lines_db[0][44].points[0].position[0], 44);
  ASSERT_EQ(row_lines(1), 1);
  EXPECT_FLOAT_EQ(lines_db[1][0].points[0].position[0], 777);
  ASSERT_EQ(row_lines(2), 2);
  EXPECT_FLOAT_EQ(lines_db[2][1].points[0].position[0], 889);
  // 45 kept in row 0, plus 1 and 2 in the later rows: skipped entries use up no id.
  EXPECT_EQ(line_id_counter, 48);
  std::string log = test_read_file(log_path);
  // The log reports the count stated in the file, not the 45 kept.
  EXPECT_NE(log.find("0: 50\n"), std::string::npos);
  EXPECT_NE(log.find("2: 2\n"), std::string::npos);
}

// Each file ends inside row 0's second entry; the first entry stays, the broken
// one leaves its slot empty (and nothing allocated behind).
TEST_F(LinesFile, EntryWithAPointThatDoesNotReadIsDropped) {
  const char *tails[] = {
      "3 10 20 0 1000000 1000000 0 0 0\n[1 2 3] 4 5\n[1 2 3] 4 5\n",  // a point short
      "3 10 20 0 1000000 1000000 0 0 0\n[1 2 3] 4 5\n[1 2 x] 4 5\n",  // a point that is not one
      "1000000000 10 20 0 1000000 1000000 0 0 0\n[1 2 3] 4 5\n",       // a count the file cannot back
      "2 10 20 0 1000000\n",                                            // counters cut short
  };
  for (const char *tail : tails) {
    // Clears the line left by the previous case, so the one counted below comes from this load.
    lines_db_empty();
    write("ct03 3\n2\n" + entry(2, 5) + tail);
    lines_load(0);
    EXPECT_EQ(row_lines(0), 1) << tail;
    EXPECT_EQ(lines_db[0][1].points, nullptr) << tail;
    EXPECT_EQ(lines_db[0][1].line_id, 0) << tail;
  }
}

// Scaling keeps the average per use: 200000 uses become 50000 and a sum of 100000000 becomes
// 25000000, still 500 each, while 10 failures drop to 2. Dividing 1000000 failures by 16 would
// leave 3 uses at none, so one is kept with the averages 300 / 3 = 100 and 900 / 3 = 300. In the
// third case the average of 200000000 is itself too large and ends at 100000000. Negative counts
// become 0.
TEST_F(LinesFile, OverflowingCountersAreScaledDown) {
  struct {
    const char *counters;  // uses, bests, section sum, two-section sum, failures
    int32_t uses, section_sum, two_section_sum, failures;
  } cases[] = {
      {"200000 1000000 1000000 100000000 300000000 10", 50000, 25000000, 75000000, 2},
      {"3 1000000 1000000 300 900 1000000", 1, 100, 300, 62500},
      {"10 1000000 1000000 2000000000 2000000000 0", 1, 100000000, 100000000, 0},
      {"-4 1000000 1000000 0 0 -3", 0, 0, 0, 0},
  };
  for (const auto &c : cases) {
    lines_db_empty();
    write("ct03 3\n1\n" + entry(1, 0, std::string("10 20 ") + c.counters) + "0\n0\n");
    lines_load(0);
    const line_slot &slot = lines_db[0][0];
    ASSERT_EQ(slot.point_count, 1) << c.counters;
    EXPECT_EQ(slot.uses, c.uses) << c.counters;
    EXPECT_EQ(slot.section_sum, c.section_sum) << c.counters;
    EXPECT_EQ(slot.two_section_sum, c.two_section_sum) << c.counters;
    EXPECT_EQ(slot.failures, c.failures) << c.counters;
  }
}

TEST_F(LinesFile, ReaderToleratesWhiteSpace) {
  // The second point has no space after its bracket, and the file ends without a newline.
  write("ct03    3\n\n 1 \t 2 10 20 0 1000000 1000000 0 0 0 [ 1 2 3 ] 4 5\n[6 7 8]9 10 0 0");
  lines_load(0);
  ASSERT_EQ(row_lines(0), 1);
  EXPECT_FLOAT_EQ(lines_db[0][0].points[1].speed, 9);
}

TEST_F(LinesFile, ReadEntryWithoutSlotSkipsIt) {
  // No header or row counts here, because the entry reader is called directly on the open file.
  write(entry(3, 1) + entry(1, 2));
  vfile *f = vfile_open("@linestrack/lines_novice", "rb");
  ASSERT_NE(f, nullptr);
  // With a null slot the entry's three points are still consumed, leaving the file at the next
  // entry; the last call returns 0 at the end of the file.
  EXPECT_EQ(lines_read_entry(f, nullptr), 1);
  EXPECT_EQ(lines_read_entry(f, &lines_db[2][0]), 1);
  EXPECT_FLOAT_EQ(lines_db[2][0].points[0].position[0], 2);
  EXPECT_EQ(lines_read_entry(f, &lines_db[2][1]), 0);
  vfile_close(f);
}

}  // namespace
