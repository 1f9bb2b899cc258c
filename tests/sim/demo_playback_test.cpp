// Opening a demo for playback: which headers are taken and what they set, the rider
// lines and race numbers, the track a demo may name, the header length, and the state a
// refused file leaves behind.
#include "sim/demo.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "data/util.h"
#include "data/vfile.h"
#include "sim/race_globals.h"
#include "sim/series.h"
#include "test_support.h"

namespace {

// Plain names of installed tracks; "../flat" is listed only to show the name check.
const char *installed[] = {"flat", "oval", "../flat"};

struct DemoOpen : testing::Test {
  std::string path = test_home + "/race.qzdemo";
  void SetUp() override {
    track_folders = installed;
    track_folder_count = 3;
    demo_play_path = path.c_str();
    race_laps = 1000;
    race_start_tick = race_time_limit = -5;
  }
  void TearDown() override {
    vfile_close(demo_play_file);
    demo_play_file = nullptr;
  }
  int open(const std::string &text) {
    test_write_file(path, text);
    return demo_playback_open();
  }
  void expect_refused(void) {
    EXPECT_EQ(demo_play_file, nullptr);
    EXPECT_EQ(demo_play_riders, 0);
    EXPECT_EQ(demo_play_track, nullptr);
    EXPECT_EQ(demo_riders[0].bike_name, nullptr);
  }
};

const std::string rider = "crf250(2009)|@rider_body-alt1.png|@crf250-alt2.png|@wheels-alt1.png|@rider_head-alt3.png\n"
                          "42\n";

TEST_F(DemoOpen, HeadersTakenAndRefused) {
  struct Case {
    const char *header;
    int ok, version, riders, time_limit, laps, start_tick;
  } cases[] = {
      {"QZ05 1 7680 3 1700\n", 1, 5, 1, 7680, 3, 1700},
      {"QZ04 1 0 5 1664\n", 1, 4, 1, 0, 5, 1664},
      // Only version, riders and time limit: the gate drops at 14 s, the laps stay
      // what the race was started with.
      {"QZ05 1 7680\n", 1, 5, 1, 7680, 1000, 1792},
      {"QZ05 1 0 2\n", 1, 5, 1, 0, 2, 1792},
      {"QZ5 1 0 2 100\n", 1, 5, 1, 0, 2, 100},
      {"QZ06 1 0 2 100\n", 0},
      {"QZ03 1 0 2 100\n", 0},
      {"QZ05 1\n", 0},
      {"QZ05 -1 0 2 100\n", 0},
      {"XY05 1 0 2 100\n", 0},
      {"", 0},
  };
  for (const Case &c : cases) {
    SetUp();
    int ok = open(std::string(c.header) + "flat\n" + rider);
    EXPECT_EQ(ok, c.ok) << c.header;
    if (!c.ok) {
      expect_refused();
      EXPECT_EQ(race_start_tick, -5) << "a refused demo sets nothing of the race";
      continue;
    }
    EXPECT_NE(demo_play_file, nullptr);
    EXPECT_EQ(demo_play_version, c.version) << c.header;
    EXPECT_EQ(demo_play_riders, c.riders) << c.header;
    EXPECT_EQ(race_time_limit, c.time_limit) << c.header;
    EXPECT_EQ(race_laps, c.laps) << c.header;
    EXPECT_EQ(race_start_tick, c.start_tick) << c.header;
    EXPECT_EQ(demo_play_header_len, (int)(strlen(c.header) + 5 + rider.size())) << c.header;
    TearDown();
  }
}

TEST_F(DemoOpen, RiderLines) {
  ASSERT_EQ(open("QZ05 4 0 3 1700\nflat\n" + rider + "kx125\n7\n" + "yz125||@yz125-alt1.png\n12345\n" +
                 "cr125|@a.png|@b.png|@c.png|@d.png|@extra.png\n\n"),
            1);
  EXPECT_STREQ(demo_play_track, "flat");
  EXPECT_STREQ(demo_riders[0].bike_name, "crf250(2009)");
  EXPECT_STREQ(demo_riders[0].gear_texture, "@rider_body-alt1.png");
  EXPECT_STREQ(demo_riders[0].graphics_texture, "@crf250-alt2.png");
  EXPECT_STREQ(demo_riders[0].wheel_texture, "@wheels-alt1.png");
  EXPECT_STREQ(demo_riders[0].helmet_texture, "@rider_head-alt3.png");
  EXPECT_STREQ(demo_riders[0].number, "42");
  // No "|": a bike name and the bike's own looks.
  EXPECT_STREQ(demo_riders[1].bike_name, "kx125");
  EXPECT_EQ(demo_riders[1].gear_texture, nullptr);
  EXPECT_EQ(demo_riders[1].graphics_texture, nullptr);
  EXPECT_EQ(demo_riders[1].wheel_texture, nullptr);
  EXPECT_EQ(demo_riders[1].helmet_texture, nullptr);
  EXPECT_STREQ(demo_riders[1].number, "7");
  // An empty field is the default too; a race number keeps three characters.
  EXPECT_EQ(demo_riders[2].gear_texture, nullptr);
  EXPECT_STREQ(demo_riders[2].graphics_texture, "@yz125-alt1.png");
  EXPECT_EQ(demo_riders[2].helmet_texture, nullptr);
  EXPECT_STREQ(demo_riders[2].number, "123");
  EXPECT_STREQ(demo_riders[3].helmet_texture, "@d.png");
  EXPECT_STREQ(demo_riders[3].number, "");
  // Names are interned: one pointer per text.
  EXPECT_EQ(demo_riders[0].bike_name, str_intern("crf250(2009)"));
}

TEST_F(DemoOpen, CutShortOrOverlongLinesRefuse) {
  std::string header = "QZ05 2 0 3 1700\nflat\n";
  const std::string cases[] = {
      header + rider,                             // second rider missing
      header + rider + "kx125\n",                 // race number missing
      header + rider + "kx125\n7",                // race number without newline
      "QZ05 1 0 3 1700\nflat",                    // track without newline
      "QZ05 1 0 3 1700\n" + std::string(1500, 'f') + "\n" + rider,
      header + rider + std::string(1030, 'k') + "\n7\n",
  };
  for (const std::string &text : cases) {
    SetUp();
    EXPECT_EQ(open(text), 0) << text.substr(0, 40);
    expect_refused();
  }
}

// Only installed tracks, by their plain folder names.
TEST_F(DemoOpen, TrackMustBeInstalled) {
  struct Case {
    const char *track;
    int ok;
  } cases[] = {{"flat", 1}, {"oval", 1}, {"Flat", 0}, {"ostvane", 0}, {"../flat", 0}, {"", 0}, {"/flat", 0}};
  for (const Case &c : cases) {
    SetUp();
    EXPECT_EQ(open(std::string("QZ05 1 0 3 1700\n") + c.track + "\n" + rider), c.ok) << c.track;
    TearDown();
  }
}

// Before the tracks are discovered a folder counts when it holds a terrain, plain or
// gzip-compressed, as the track loader would find it.
TEST_F(DemoOpen, WithoutATrackListATerrainMustExist) {
  track_folder_count = 0;
  track_folders = nullptr;
  test_write_file(test_qz_home + "/hills/terrain.hf", "terrain");
  test_write_file(test_qz_home + "/dunes/terrain.hf.gz", test_gzip("terrain"));
  test_write_file(test_qz_home + "/empty/desc", "Empty\n");
  struct Case {
    const char *track;
    int ok;
  } cases[] = {{"hills", 1}, {"dunes", 1}, {"empty", 0}, {"nowhere", 0}, {"../hills", 0}};
  for (const Case &c : cases) {
    SetUp();
    track_folder_count = 0;
    EXPECT_EQ(open(std::string("QZ05 1 0 3 1700\n") + c.track + "\n" + rider), c.ok) << c.track;
    TearDown();
  }
}

// A header may count more riders than there are racing slots: the looks of the first
// 40 are kept, the rest only keep the frames in step.
TEST_F(DemoOpen, LooksOfAtMostFortyRiders) {
  std::string text = "QZ05 45 0 3 1700\nflat\n";
  for (int r = 0; r < 45; r++) text += "kx125|@n" + std::to_string(r) + ".png\n" + std::to_string(r) + "\n";
  ASSERT_EQ(open(text), 1);
  EXPECT_EQ(demo_play_riders, 45);
  EXPECT_EQ(demo_play_header_len, (int)text.size());
  EXPECT_STREQ(demo_riders[39].gear_texture, "@n39.png");
  EXPECT_STREQ(demo_riders[39].number, "39");
}

TEST_F(DemoOpen, MissingFileAndDefaultPaths) {
  demo_play_path = nullptr;
  EXPECT_EQ(demo_playback_open(), 0);
  expect_refused();
  test_write_file(test_xdg_data + "/Tarvex/demos/default.qzdemo", "QZ05 1 0 3 1700\nflat\n" + rider);
  EXPECT_EQ(demo_playback_open(), 1);
  // A second open replaces the first.
  EXPECT_EQ(demo_playback_open(), 1);
  EXPECT_EQ(demo_play_riders, 1);
}

}  // namespace
