// The readback driver through the driver table: one stereo fragment of the requested
// size per read back, the same bytes as a direct mix of the same scene, and formats
// that would divide by zero refused.
#include <gtest/gtest.h>

#include <cstdlib>

#include "audio_capture.h"
#include "platform/vemo.h"
#include "platform/vemo_audio_drivers.h"

// A readback handle is treated here as a mixer whose leading pointer is the output buffer, so the
// tests can look at its bytes and fields directly. The main test drives one scene twice, through
// the driver's vemo_sound calls and through vemo_mixer calls on a separate mixer, and compares the
// output after every tick. The active driver is global state: a test that opens one has to close
// it, or the next open returns null.
TEST(AudioReadback, FragmentsMatchADirectMix) {
  test_log_start();
  void *handle = vemo_audio_open_readback(nullptr, 88320, 690);
  ASSERT_NE(handle, nullptr);
  EXPECT_EQ(vemo_audio_driver_active, &vemo_readback_driver);
  EXPECT_TRUE(test_log_has("Opening readback audio...\n"));
  EXPECT_TRUE(test_log_has("Audio opened!\n"));
  EXPECT_EQ(vemo_audio_open_readback(nullptr, 88320, 690), nullptr);  // one driver at a time
  EXPECT_EQ(vemo_audio_open(nullptr), nullptr);
  uint8_t *output = *(uint8_t **)handle;

  // The game's engine sound: 32768 samples streamed into a looping voice made at rate 0,
  // its rate, volume and pan changed every tick; mixed directly alongside.
  test_mixer direct(1, 88320, 690);
  std::vector<uint8_t> silence(32768, 128);
  vemo_sound *played = vemo_sound_create(handle, 32768, silence.data(), 0);
  vemo_sound *expected = vemo_mixer_sound_create(&direct.mixer, 32768, silence.data(), 0);
  ASSERT_NE(played, nullptr);
  std::vector<uint8_t> wave(9000);
  // Two levels 37 samples wide with a small ramp on top: values run from 28 to 240, so the cast to
  // a byte never wraps.
  for (size_t i = 0; i < wave.size(); i++) wave[i] = (uint8_t)(128 + 100 * ((i / 37) % 2 ? 1 : -1) + i % 13);
  vemo_sound_set_loop(played, 1);
  vemo_sound_play(played);
  vemo_mixer_set_loop(expected, 1);
  vemo_mixer_play(expected);
  for (int tick = 0; tick < 40; tick++) {
    // Over the 40 ticks the rate climbs from 30000 to 69000, the volume falls from 32767 to 13267
    // and the pan crosses from -28672 to 31232, so both sides and the centre are passed.
    int32_t rate = 30000 + 1000 * tick, volume = 0x7FFF - 500 * tick, pan = -0x7000 + 0x600 * tick;
    int32_t offset = vemo_sound_position(played) + 4410;
    ASSERT_EQ(offset, vemo_mixer_position(expected) + 4410);
    vemo_sound_write(played, 1500, wave.data() + tick * 100, offset);
    vemo_mixer_write(expected, 1500, wave.data() + tick * 100, offset);
    vemo_sound_set_rate(played, rate);
    vemo_mixer_set_rate(expected, rate);
    vemo_sound_set_volume(played, volume);
    vemo_mixer_set_volume(expected, volume);
    vemo_sound_set_pan(played, pan);
    vemo_mixer_set_pan(expected, pan);
    uint8_t *fragment = vemo_audio_read_back(handle);
    // Each read back returns the same buffer, so a fragment must be compared or copied before the
    // next call overwrites it.
    ASSERT_EQ(fragment, output);
    // 690 frames of two 8-bit channels make 1380 bytes.
    ASSERT_EQ(std::vector<uint8_t>(fragment, fragment + 1380), direct.mix()) << tick;
  }
  EXPECT_EQ(vemo_audio_update(handle), 1);
  vemo_sound_free(played);
  vemo_mixer_sound_free(expected);
  vemo_audio_close(handle);
  EXPECT_EQ(vemo_audio_driver_active, nullptr);
}

TEST(AudioReadback, RefusesFormatsWithoutSamples) {
  test_log_start();
  struct {
    int32_t rate, samples;
  } cases[] = {{0, 690}, {88320, 0}, {-1, 690}, {88320, -5}};
  for (const auto &c : cases) {
    EXPECT_EQ(vemo_audio_open_readback(nullptr, c.rate, c.samples), nullptr) << c.rate << " " << c.samples;
    // A refused open must leave no driver active, or the cases after it would fail for the wrong
    // reason.
    EXPECT_EQ(vemo_audio_driver_active, nullptr);
  }
  EXPECT_TRUE(test_log_has("Bad readback format 0/690\n"));
}

TEST(AudioReadback, BudgetFromSoundChannels) {
  setenv("VEMO_OPTIONS", "[sound-channels:3]", 1);
  void *handle = vemo_audio_open_readback(nullptr, 22050, 100);
  ASSERT_NE(handle, nullptr);
  EXPECT_EQ(((vemo_mixer *)handle)->budget, 3);
  EXPECT_EQ(((vemo_mixer *)handle)->stereo, 1);
  vemo_audio_close(handle);
}

// Null handles are accepted throughout: creating and reading back give null, playing and the
// position give 0, and freeing or closing has no effect on the active driver.
TEST(AudioReadback, SoundCallsWithoutADriverDoNothing) {
  uint8_t sample = 128;
  EXPECT_EQ(vemo_sound_create(nullptr, 1, &sample, 0), nullptr);
  EXPECT_EQ(vemo_audio_read_back(nullptr), nullptr);
  EXPECT_EQ(vemo_sound_play(nullptr), 0);
  EXPECT_EQ(vemo_sound_position(nullptr), 0);
  vemo_sound_free(nullptr);
  vemo_audio_close(nullptr);
  EXPECT_EQ(vemo_audio_driver_active, nullptr);
}
