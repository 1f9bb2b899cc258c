// The SDL driver through SDL's disk writer, which takes the queued fragments in real
// time like a device: the capture holds exactly the bytes of a direct mix of the
// same scene, on stereo and mono devices; the options' format is clamped to one that
// works; a device that stops taking fragments is reset and closing still ends.
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>

#include "audio_capture.h"
#include "platform/vemo.h"
#include "platform/vemo_audio_drivers.h"

TEST(AudioSdl, FormatFromOptions) {
  struct {
    int rate, mixahead, want_rate, want_samples, want_queued;
  } cases[] = {
      {22050, 125, 22050, 344, 8},   {44100, 125, 44100, 689, 8},      {10, 125, 8000, 125, 8},
      {0, 125, 8000, 125, 8},        {-22050, 125, 8000, 125, 8},      {INT_MAX, 125, 192000, 3000, 8},
      {22050, 10, 22050, 344, 1},    {22050, 0, 22050, 344, 1},        {22050, -50, 22050, 344, 1},
      {22050, 1000, 22050, 344, 32}, {22050, INT_MAX, 22050, 344, 32},
  };
  for (const auto &c : cases) {
    vemo_waveout_format f = vemo_waveout_format_for(c.rate, c.mixahead);
    EXPECT_EQ(f.rate, c.want_rate) << c.rate;
    EXPECT_EQ(f.samples, c.want_samples) << c.rate;
    EXPECT_EQ(f.queued, c.want_queued) << c.mixahead;
  }
}

// A looping voice of uneven shape, so that no shifted copy of it matches by chance.
static std::vector<uint8_t> scene_samples(void) {
  std::vector<uint8_t> s(701);
  for (size_t i = 0; i < s.size(); i++) s[i] = (uint8_t)(128 + (int)(i % 50) * 2 - (i % 100 < 50 ? 90 : 10));
  return s;
}

// Plays the scene through the open SDL driver for a while, closes it and expects the
// disk capture to contain the first 16 fragments of the same scene mixed directly.
static void expect_capture_matches(void *handle, const std::string &disk, int stereo, int rate,
                                   int32_t play_us = 800000) {
  std::vector<uint8_t> samples = scene_samples();
  vemo_sound *played = vemo_sound_create(handle, (int32_t)samples.size(), samples.data(), 0);
  ASSERT_NE(played, nullptr);
  vemo_sound_set_loop(played, 1);
  vemo_sound_set_pan(played, -0x3000);
  vemo_sound_set_volume(played, 0x6000);
  vemo_sound_play(played);
  vemo_sleep(play_us / 1000000, play_us % 1000000);
  vemo_sound_free(played);
  vemo_audio_close(handle);

  test_mixer direct(stereo, rate, rate / 64);
  vemo_sound *expected = direct.sound(samples);
  vemo_mixer_set_pan(expected, -0x3000);
  vemo_mixer_set_volume(expected, 0x6000);
  vemo_mixer_play(expected);
  std::string mix;
  for (int i = 0; i < 16; i++) {
    std::vector<uint8_t> fragment = direct.mix();
    mix.append(fragment.begin(), fragment.end());
  }
  vemo_mixer_sound_free(expected);

  std::string capture = test_read_file(disk);
  ASSERT_GT(capture.size(), mix.size());
  size_t found = capture.find(mix);
  EXPECT_NE(found, std::string::npos) << "capture of " << capture.size() << " bytes lacks the mix";
  // Before the voice started the device played silence (or nothing).
  EXPECT_EQ(capture.substr(0, found), std::string(found, (char)128));
}

TEST(AudioSdl, PlaysTheMixIntoTheDisk) {
  std::string disk = test_sdl_disk();
  test_no_openal_device();
  test_log_start();
  void *handle = vemo_audio_open(nullptr);
  ASSERT_NE(handle, nullptr) << "SDL's disk audio did not open";
  EXPECT_EQ(vemo_audio_driver_active, &vemo_waveout_driver);
  EXPECT_EQ(vemo_waveout_driver.open(nullptr), nullptr);
  EXPECT_EQ(vemo_audio_update(handle), 1);
  EXPECT_EQ(vemo_audio_read_back(handle), nullptr);
  expect_capture_matches(handle, disk, 1, 22050);
  vemo_waveout_driver.close(nullptr);
  for (const char *line : {"Opening waveOut audio...\n", "Found a disk\n", "Waveout rate: 22050\n",
                           "Waveout channels: 16\n", "Waveout mixahead: 125\n", "Audio thread begin\n",
                           "Audio opened!\n", "Audio already open\n", "Closing audio\n", "Audio thread end\n",
                           "Can't close audio, not open\n"})
    EXPECT_TRUE(test_log_has(line)) << line;
  EXPECT_FALSE(test_log_has("Timeout"));
}

TEST(AudioSdl, MonoDeviceGetsAMonoMix) {
  std::string disk = test_sdl_disk();
  setenv("SDL_AUDIO_CHANNELS", "1", 1);
  setenv("VEMO_OPTIONS", "[dsnd:off]", 1);
  void *handle = vemo_audio_open(nullptr);
  ASSERT_NE(handle, nullptr) << "SDL's disk audio did not open";
  expect_capture_matches(handle, disk, 0, 22050);
}

TEST(AudioSdl, ClampedRateStillPlays) {
  std::string disk = test_sdl_disk();
  setenv("VEMO_OPTIONS", "[dsnd:off][sound-rate:0][sound-mixahead:1000]", 1);
  test_log_start();
  void *handle = vemo_audio_open(nullptr);
  ASSERT_NE(handle, nullptr) << "SDL's disk audio did not open";
  EXPECT_TRUE(test_log_has("Waveout rate: 8000\n"));
  EXPECT_TRUE(test_log_has("Waveout mixahead: 500\n"));
  // The voice starts behind the 32 fragments (0.5 s) queued at open.
  expect_capture_matches(handle, disk, 1, 8000, 1400000);
}

TEST(AudioSdl, StuckDeviceIsResetAndCloseEnds) {
  // The disk writer sleeps 2 s after each buffer, so the queue stops draining.
  test_sdl_disk();
  setenv("SDL_DISKAUDIODELAY", "2000", 1);
  setenv("VEMO_OPTIONS", "[dsnd:off]", 1);
  test_log_start();
  void *handle = vemo_audio_open(nullptr);
  ASSERT_NE(handle, nullptr) << "SDL's disk audio did not open";
  vemo_sleep(1, 600000);
  EXPECT_TRUE(test_log_has("Audio thread: Timeout on fragment "));
  uint64_t start = vemo_clock_ms();
  vemo_audio_close(handle);
  EXPECT_LT(vemo_clock_ms() - start, 4000u);
  EXPECT_TRUE(test_log_has("Audio thread end\n"));
}
