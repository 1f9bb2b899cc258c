// Bikes in racing slots over the flat test ground, and demo files written from their
// packed frames, for the demo tests.
#pragma once

#include <string>
#include <vector>

#include "bike_rig_fixture.h"
#include "data/vfile.h"
#include "sim/demo.h"
#include "sim/engine_voice.h"
#include "sim/rider_frame.h"
#include "sim/series.h"
#include "test_support.h"

struct DemoRig : BikeRig {
  const char *installed[1] = {"flat"};
  std::string path = test_home + "/race.qzdemo";

  void SetUp() override {
    BikeRig::SetUp();
    track_terrain->height_min = track_terrain->height_max = 0;
    track_folders = installed;
    track_folder_count = 1;
    demo_play_path = path.c_str();
    for (int s = 0; s < bike_slot_count; s++) bike_kind[s] = 1;
  }
  void TearDown() override {
    vfile_close(demo_play_file);
    demo_play_file = nullptr;
    for (int s = 0; s < bike_slot_count; s++) {
      if (bike_table[s] && bike_table[s] != b) bike_free(bike_table[s]);
      bike_table[s] = nullptr;
    }
    BikeRig::TearDown();
  }
  bike *seat(int slot, int kind) {
    bike *rider = bike_create("crf250(2009)", slot, "1", nullptr, nullptr, nullptr, nullptr);
    bike_table[slot] = rider;
    bike_kind[slot] = kind;
    return rider;
  }
  // A version-5 frame of b standing at x along the ground.
  std::string frame_at(float x) {
    place(0, 0);
    bike_translate(b, x - 100, 0, 0);
    uint8_t f[rider_frame_size_v5];
    rider_frame_pack(b, f);
    return std::string((const char *)f, sizeof f);
  }
  static std::string header(int version, int riders) {
    std::string text = "QZ0" + std::to_string(version) + " " + std::to_string(riders) + " 0 3 1700\nflat\n";
    for (int r = 0; r < riders; r++) text += "crf250(2009)\n" + std::to_string(r) + "\n";
    return text;
  }
  // A version-5 demo whose rider r stands at 4 (r + 1) + tick / 32 ft in tick set `tick`.
  static float demo_x(int rider, int tick) { return 4.0f * (rider + 1) + tick / 32.0f; }
  std::string demo_text(int riders, int ticks) {
    std::string text = header(5, riders);
    for (int t = 0; t < ticks; t++)
      for (int r = 0; r < riders; r++) text += frame_at(demo_x(r, t));
    return text;
  }
  void play(const std::string &text) {
    test_write_file(path, text);
    ASSERT_EQ(demo_playback_open(), 1);
  }
  static float x_of(const bike *rider) { return (float)dBodyGetPosition(bike_main_body(rider))[0]; }
};
