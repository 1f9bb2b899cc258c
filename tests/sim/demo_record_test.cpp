// Recording a demo: which riders are recorded offline and online, the header and rider
// lines, the frames of each tick (a second late online), reading the recording back,
// the time-trial lap file and the rename with an older demo kept.
#include <gtest/gtest.h>

#include <cstring>

#include "data/track.h"
#include "demo_fixture.h"
#include "sim/net_race_state.h"

namespace {

// Fixes the race state that ends up in the header line, so each test can spell out the expected
// text: laps 3, time limit 7680 and start tick 1700 give "7680 3 1700" after the version and the
// rider count.
struct DemoRecord : DemoRig {
  std::string recording = test_xdg_data + "/Tarvex/demos/default.qzdemo";
  void SetUp() override {
    DemoRig::SetUp();
    track_dir = "flat";
    race_time_limit = 7680;
    race_laps = 3;
    race_start_tick = 1700;
    race_current_tick = 0;
  }
  // The recording and the network state are globals that outlive a test, so both are put back
  // here; a socket left at 3 would make the next test record as if online. This runs before the
  // base class frees the bikes.
  void TearDown() override {
    demo_record_close();
    net_socket = -1;
    net_race_slot = net_client_slot = net_no_slot;
    DemoRig::TearDown();
  }
  // The two header lines expected for a rider. A missing texture name becomes an empty field with
  // its separator kept, which playback reads back as the bike's default.
  static std::string looks(const bike *rider) {
    auto name = [](const char *text) { return std::string(text ? text : ""); };
    return name(bike_name(rider)) + "|" + name(bike_gear_texture_name(rider)) + "|" +
           name(bike_graphics_texture_name(rider)) + "|" + name(bike_wheel_texture_name(rider)) + "|" +
           name(bike_helmet_texture_name(rider)) + "\n" + bike_number(rider) + "\n";
  }
  // Packs the pose the bike has at the moment of the call, so take it before moving the bike on.
  static std::string packed(const bike *rider) {
    uint8_t f[rider_frame_size_v5];
    rider_frame_pack(rider, f);
    return std::string((const char *)f, sizeof f);
  }
};

TEST_F(DemoRecord, OfflineRecordsTheSimulatedRidersAndPlaysBack) {
  bike *human = seat(0, 0), *played = seat(1, 1), *robot = seat(3, 2);
  bike_translate(robot, 20, 0, 0);
  (void)played;
  demo_record_open();
  ASSERT_NE(demo_record_file, nullptr);
  // Two riders, not three: the bike in slot 1 is of kind 1, played back from a demo, and is left
  // out.
  std::string header = "QZ05 2 7680 3 1700\nflat\n" + looks(human) + looks(robot);
  std::string first = packed(human) + packed(robot);
  demo_record_frame();
  bike_translate(human, 1, 0, 0);
  std::string second = packed(human) + packed(robot);
  demo_record_frame();
  // Flushed every tick: the file is whole while the race goes on.
  EXPECT_EQ(test_read_file(recording), header + first + second);
  demo_record_close();
  EXPECT_EQ(demo_record_file, nullptr);

  // With no path given, playback opens the default demo, which is the file just recorded.
  demo_play_path = nullptr;
  ASSERT_EQ(demo_playback_open(), 1);
  EXPECT_EQ(demo_play_riders, 2);
  EXPECT_EQ(demo_play_header_len, (int)header.size());
  EXPECT_STREQ(demo_play_track, "flat");
  // Riders are numbered by their place in the recording, not by slot: rider 1 is the robot from
  // slot 3.
  EXPECT_STREQ(demo_riders[1].bike_name, "crf250(2009)");
  EXPECT_STREQ(demo_riders[1].number, "1");
  EXPECT_EQ(race_start_tick, 1700);
  EXPECT_EQ(race_time_limit, 7680);
}

// Watching an online race the own bike is left out; the looks come from the server's
// rider tables, and a name that would break the line format is left to the default.
TEST_F(DemoRecord, OnlineWatchingRecordsTheOthersASecondLate) {
  seat(0, 0);
  bike *remote = seat(1, 1);
  net_socket = 3;
  net_client_slot = 0;
  net_race_slot = net_no_slot;
  net_rider_info[net_rider_gear][1] = "@rider_body-alt2.png";
  // The "|" in this name would split the field, so the header expects it empty; the wheel texture
  // was never set and is empty too, hence the three separators in a row.
  net_rider_info[net_rider_bike_graphics][1] = "@crf|250.png";
  net_rider_info[net_rider_helmet][1] = "@rider_head-alt1.png";
  demo_record_open();
  ASSERT_NE(demo_record_file, nullptr);
  std::string header = "QZ05 1 7680 3 1700\nflat\ncrf250(2009)|@rider_body-alt2.png|||@rider_head-alt1.png\n1\n";
  // Ticks 0 to 126 must add nothing to the file, as the frame due lies 127 ticks back, before tick
  // 0.
  for (race_current_tick = 0; race_current_tick < 127; race_current_tick++) demo_record_frame();

  rider_frame_history_clear();
  rider_frame_entry &a = rider_frame_history[1].entries[0], &b = rider_frame_history[1].entries[1];
  a.tick = 70;
  std::memcpy(a.frame, frame_at(30).data(), 39);
  b.tick = 80;
  std::memcpy(b.frame, frame_at(40).data(), 39);
  rider_frame_history[1].newest = 1;
  // The frame written at tick 200 is that of 200 - 127 = 73, between the history entries at 70 and
  // 80.
  race_current_tick = 200;
  demo_record_frame();
  uint8_t want[rider_frame_size_v5];
  rider_frame_at(1, want, 73);
  EXPECT_EQ(test_read_file(recording), header + std::string((const char *)want, 39));
  (void)remote;
}

TEST_F(DemoRecord, OnlineRacingRecordsEveryRider) {
  seat(0, 0);
  seat(1, 1);
  seat(2, 2);
  net_socket = 3;
  // Having a race slot is what separates this from watching: the own bike in slot 0 now counts as
  // well, giving three riders.
  net_client_slot = net_race_slot = 0;
  demo_record_open();
  ASSERT_NE(demo_record_file, nullptr);
  demo_record_close();
  EXPECT_EQ(test_read_file(recording).substr(0, 19), "QZ05 3 7680 3 1700\n");
}

TEST_F(DemoRecord, TimeTrialRecordsTheLapAndTheRenameTakesTheRaceRecording) {
  seat(0, 0);
  // The lap goes to the track's own folder, so this earlier race recording stays untouched until
  // the rename moves it. The existing best.qzdemo is kept under the first free backup number: 1 is
  // taken, so it becomes 2.
  test_write_file(recording, "the race\n");
  test_write_file(test_xdg_data + "/Tarvex/demos/best.qzdemo", "older\n");
  test_write_file(test_xdg_data + "/Tarvex/demos/best.qzdemo.~1~", "oldest\n");
  time_trial_mode = 1;
  demo_record_open();
  ASSERT_NE(demo_record_file, nullptr);
  // The name is set while recording and acted on at close, which then empties it so that it serves
  // only once.
  strcpy(demo_name, "best.qzdemo");
  demo_record_close();
  time_trial_mode = 0;
  EXPECT_EQ(test_read_file(test_xdg_data + "/Tarvex/flat/lastlap.qzdemo").substr(0, 5), "QZ05 ");
  EXPECT_EQ(test_read_file(test_xdg_data + "/Tarvex/demos/best.qzdemo"), "the race\n");
  EXPECT_EQ(test_read_file(test_xdg_data + "/Tarvex/demos/best.qzdemo.~1~"), "oldest\n");
  EXPECT_EQ(test_read_file(test_xdg_data + "/Tarvex/demos/best.qzdemo.~2~"), "older\n");
  EXPECT_FALSE(test_file_exists(recording));
  EXPECT_EQ(demo_name[0], '\0');
}

TEST_F(DemoRecord, RenameOutsideTheDemosFolderIsRefused) {
  seat(0, 0);
  demo_record_open();
  strcpy(demo_name, "../escaped.qzdemo");
  demo_record_close();
  EXPECT_TRUE(test_file_exists(recording));
  EXPECT_FALSE(test_file_exists(test_xdg_data + "/Tarvex/escaped.qzdemo"));
}

TEST_F(DemoRecord, NoRecordingWhenTheFileCannotBeMade) {
  seat(0, 0);
  // In every data folder a file stands where the folder would be.
  test_write_file(test_xdg_data + "/Tarvex/demos", "");
  test_write_file(test_qz_home + "/demos", "");
  demo_record_open();
  EXPECT_EQ(demo_record_file, nullptr);
  // With no file open, recording a frame and closing must both do nothing.
  demo_record_frame();
  demo_record_close();
  time_trial_mode = 1;
  // The lap file's path contains the track folder, so without a track there is nowhere to record.
  track_dir = nullptr;
  demo_record_open();
  EXPECT_EQ(demo_record_file, nullptr);
  time_trial_mode = 0;
}

}  // namespace
