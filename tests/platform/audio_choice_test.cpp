// Which driver vemo_audio_open takes: OpenAL first while "dsnd" is on, the SDL device
// when OpenAL is off or fails and "waveout" is on, and none at all, cleanly, when no
// device opens, so the game runs silent.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

#include "audio_capture.h"
#include "platform/vemo.h"
#include "platform/vemo_audio_drivers.h"

TEST(AudioChoice, DriverByOptionsAndDevices) {
  struct {
    const char *name;
    const char *options;
    int openal, sdl;  // whether each back end has a device
    const vemo_audio_driver *chosen;
  } cases[] = {
      {"both", "", 1, 1, &vemo_dsound_driver},
      {"dsnd off", "[dsnd:off]", 1, 1, &vemo_waveout_driver},
      {"no OpenAL", "", 0, 1, &vemo_waveout_driver},
      {"only OpenAL", "", 1, 0, &vemo_dsound_driver},
      {"waveout off", "[waveout:off]", 0, 1, nullptr},
      {"nothing", "", 0, 0, nullptr},
  };
  for (const auto &c : cases) {
    // Options are read once per process, so each case runs in a child of its own.
    pid_t pid = fork();
    if (pid == 0) {
      setenv("VEMO_OPTIONS", c.options, 1);
      if (c.openal)
        test_openal_wave();
      else
        test_no_openal_device();
      if (c.sdl)
        test_sdl_disk();
      else
        test_no_sdl_device();
      void *handle = vemo_audio_open(nullptr);
      int ok = vemo_audio_driver_active == c.chosen && (handle != nullptr) == (c.chosen != nullptr);
      if (handle) {
        // A second open while one is open gives nothing and leaves the first in place.
        ok = ok && vemo_audio_open(nullptr) == nullptr && vemo_audio_driver_active == c.chosen;
        vemo_audio_close(handle);
      }
      _exit(ok && vemo_audio_driver_active == nullptr ? 0 : 1);
    }
    int status = -1;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << c.name;
  }
}

TEST(AudioChoice, SilentWithoutAnyDevice) {
  test_no_openal_device();
  test_no_sdl_device();
  test_log_start();
  void *handle = vemo_audio_open(nullptr);
  EXPECT_EQ(handle, nullptr);
  EXPECT_EQ(vemo_audio_driver_active, nullptr);
  EXPECT_TRUE(test_log_has("Opening waveOut audio...\n"));
  EXPECT_TRUE(test_log_has("No audio device\n"));
  // The game's sound calls then do nothing.
  std::vector<uint8_t> silence(32768, 128);
  vemo_sound *engine = vemo_sound_create(handle, 32768, silence.data(), 0);
  EXPECT_EQ(engine, nullptr);
  vemo_sound_set_loop(engine, 1);
  vemo_sound_set_volume(engine, 0);
  EXPECT_EQ(vemo_sound_play(engine), 0);
  EXPECT_EQ(vemo_sound_write(engine, 100, silence.data(), 0), 0);
  vemo_sound_free(engine);
}
