// The OpenAL driver through OpenAL Soft's wave writer, which mixes in real time like a
// device: each speaker gets the gain of the decibel law for the sound's volume and
// pan, a playing sound hears what is written into it, and only a sound made with rate
// 0 can change its rate.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "audio_capture.h"
#include "platform/vemo.h"
#include "platform/vemo_audio_drivers.h"

TEST(AudioOpenal, DecibelTable) {
  struct {
    int32_t level, db;
  } cases[] = {{0x7FFF, 0}, {0x4000, -602}, {1, -9876}, {0, -10000}, {-1, -10000}, {0x8000, 0}, {0x3FFF, -603}};
  for (const auto &c : cases) EXPECT_EQ(vemo_dsound_db(c.level), c.db) << c.level;
}

TEST(AudioOpenal, GainsOfVolumeAndPan) {
  struct {
    int32_t volume, pan;
    float left, right;
  } cases[] = {
      {0x7FFF, 0, 0.4993f, 0.4993f},        // centred: 6 dB below a sound panned aside
      {0x7FFF, -0x7FFF, 1.0f, 0.0f},        // fully left: the right speaker is silent
      {0x7FFF, 0x7FFF, 0.0f, 1.0f},
      {0x7FFF, -0x4000, 0.7499f, 0.3744f},  // -250 overall, the right 603 further down
      {0, 0x1234, 0.0f, 0.0f},
  };
  for (const auto &c : cases) {
    vemo_dsound_gains g = vemo_dsound_gains_for(c.volume, c.pan);
    EXPECT_NEAR(g.left, c.left, 1e-3) << c.volume << " " << c.pan;
    EXPECT_NEAR(g.right, c.right, 1e-3) << c.volume << " " << c.pan;
  }
}

namespace {

// A square wave of period 40 at ±amplitude, 2205 samples (0.1 s at 22050 Hz).
std::vector<uint8_t> square(int amplitude) {
  std::vector<uint8_t> s(2205);
  for (size_t i = 0; i < s.size(); i++) s[i] = (uint8_t)(128 + (i % 40 < 20 ? amplitude : -amplitude));
  return s;
}

struct level_run {
  int left, right;  // magnitudes of the frames
  size_t start, frames;
};

// The stretches of at least min_frames frames whose two magnitudes stay the same
// (a square wave through fixed gains), silence left out.
std::vector<level_run> steady_runs(const std::vector<int16_t> &pcm, size_t min_frames) {
  std::vector<level_run> runs;
  size_t frames = pcm.size() / 2, start = 0;
  for (size_t i = 1; i <= frames; i++) {
    if (i < frames && std::abs(pcm[2 * i]) == std::abs(pcm[2 * start]) &&
        std::abs(pcm[2 * i + 1]) == std::abs(pcm[2 * start + 1]))
      continue;
    int l = std::abs(pcm[2 * start]), r = std::abs(pcm[2 * start + 1]);
    if (i - start >= min_frames && (l > 0 || r > 0)) runs.push_back({l, r, start, i - start});
    start = i;
  }
  return runs;
}

// Sign changes of one channel over a window: two per period of a square wave.
int sign_changes(const std::vector<int16_t> &pcm, int channel, size_t from, size_t frames) {
  int changes = 0;
  for (size_t i = from + 1; i < from + frames; i++)
    changes += (pcm[2 * i + channel] < 0) != (pcm[2 * (i - 1) + channel] < 0);
  return changes;
}

void expect_level(const level_run &run, vemo_dsound_gains g, int amplitude, const char *what) {
  double full = amplitude / 128.0 * 32768.0;
  EXPECT_NEAR(run.left, g.left * full, 0.01 * full + 2) << what;
  EXPECT_NEAR(run.right, g.right * full, 0.01 * full + 2) << what;
}

}  // namespace

TEST(AudioOpenal, SpeakersFollowVolumePanAndWrites) {
  std::string wave = test_openal_wave();
  test_no_sdl_device();
  void *handle = vemo_audio_open(nullptr);
  ASSERT_NE(handle, nullptr) << "OpenAL Soft's wave writer did not open";
  ASSERT_EQ(vemo_audio_driver_active, &vemo_dsound_driver);
  EXPECT_EQ(vemo_audio_read_back(handle), nullptr);
  EXPECT_EQ(vemo_audio_update(handle), 1);

  std::vector<uint8_t> loud = square(100), soft = square(50);
  vemo_sound *s = vemo_sound_create(handle, 2205, loud.data(), 0);
  ASSERT_NE(s, nullptr);
  vemo_sound_set_loop(s, 1);
  vemo_sound_set_pan(s, -0x4000);
  ASSERT_EQ(vemo_sound_play(s), 1);
  vemo_sleep(0, 300000);
  int32_t position = vemo_sound_position(s);
  EXPECT_GE(position, 0);
  EXPECT_LT(position, 2205);
  vemo_sound_set_pan(s, 0x6000);
  vemo_sleep(0, 300000);
  // Written while it plays, over the whole loop, from wherever it is.
  vemo_sound_write(s, 2205, soft.data(), 0);
  vemo_sleep(0, 300000);
  vemo_sound *clone = vemo_sound_clone(s);  // shares the written samples
  ASSERT_NE(clone, nullptr);
  vemo_sound_free(s);
  vemo_sound_set_loop(clone, 1);
  vemo_sound_set_pan(clone, 0);
  vemo_sound_play(clone);
  vemo_sleep(0, 300000);
  vemo_sound_free(clone);
  vemo_audio_close(handle);
  EXPECT_EQ(vemo_audio_driver_active, nullptr);

  std::vector<int16_t> pcm = test_wave_samples(test_read_file(wave));
  std::vector<level_run> runs = steady_runs(pcm, 2000);
  ASSERT_EQ(runs.size(), 4u) << "captured " << pcm.size() / 2 << " frames";
  expect_level(runs[0], vemo_dsound_gains_for(0x7FFF, -0x4000), 100, "left of centre");
  expect_level(runs[1], vemo_dsound_gains_for(0x7FFF, 0x6000), 100, "right of centre");
  expect_level(runs[2], vemo_dsound_gains_for(0x7FFF, 0x6000), 50, "written");
  expect_level(runs[3], vemo_dsound_gains_for(0x7FFF, 0), 50, "clone, centred");

  // The first stretch against the sound itself, sample by sample from its first frame.
  vemo_dsound_gains g = vemo_dsound_gains_for(0x7FFF, -0x4000);
  size_t start = 0;
  while (start < pcm.size() / 2 && pcm[2 * start] == 0) start++;
  ASSERT_LT(start + 4410, pcm.size() / 2);
  for (size_t k = 0; k < 4410; k++) {
    double x = (loud[k % 2205] - 128) / 128.0 * 32768.0;
    ASSERT_NEAR(pcm[2 * (start + k)], g.left * x, 0.01 * 32768) << k;
    ASSERT_NEAR(pcm[2 * (start + k) + 1], g.right * x, 0.01 * 32768) << k;
  }
}

TEST(AudioOpenal, OnlyRateZeroSoundsChangeRate) {
  std::string wave = test_openal_wave();
  void *handle = vemo_audio_open(nullptr);
  ASSERT_NE(handle, nullptr) << "OpenAL Soft's wave writer did not open";
  std::vector<uint8_t> samples = square(100);
  // Fully left: made with rate 0, so it plays at 22050 until set to twice that.
  vemo_sound *free_rate = vemo_sound_create(handle, 2205, samples.data(), 0);
  // Fully right: made at 22050, so setting its rate does nothing.
  vemo_sound *fixed_rate = vemo_sound_create(handle, 2205, samples.data(), 22050);
  ASSERT_TRUE(free_rate && fixed_rate);
  vemo_sound_set_pan(free_rate, -0x7FFF);
  vemo_sound_set_pan(fixed_rate, 0x7FFF);
  for (vemo_sound *s : {free_rate, fixed_rate}) {
    vemo_sound_set_loop(s, 1);
    vemo_sound_set_rate(s, 44100);
    vemo_sound_play(s);
  }
  vemo_sleep(0, 400000);
  vemo_sound_free(free_rate);
  vemo_sound_free(fixed_rate);
  vemo_audio_close(handle);

  std::vector<int16_t> pcm = test_wave_samples(test_read_file(wave));
  size_t from = 0, frames = 4000;
  while (from < pcm.size() / 2 && pcm[2 * from] == 0) from++;
  from += 100;
  // Period 40 at 22050 Hz is a sign change every 20 frames; twice the rate, every 10.
  ASSERT_LT(from + frames, pcm.size() / 2);
  EXPECT_NEAR(sign_changes(pcm, 0, from, frames), 400, 4);
  EXPECT_NEAR(sign_changes(pcm, 1, from, frames), 200, 4);
}
