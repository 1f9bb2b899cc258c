// Helpers of the audio tests: a mixer over its own buffers, and the back ends pointed
// at files instead of a sound device (SDL's disk writer, OpenAL Soft's wave writer).
#pragma once

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/vemo_mixer.h"
#include "test_support.h"

struct test_mixer {
  vemo_mixer mixer;
  std::vector<uint8_t> out;
  std::vector<int32_t> left, right;
  test_mixer(int stereo, int rate, int samples, int budget = 16)
      : out((size_t)samples * (stereo ? 2 : 1)), left((size_t)samples), right((size_t)samples) {
    vemo_mixer_init(&mixer, out.data(), left.data(), right.data(), stereo, rate, samples, budget);
  }
  std::vector<uint8_t> mix() {
    vemo_mixer_mix_fragment(&mixer);
    return out;
  }
  vemo_sound *sound(const std::vector<uint8_t> &samples, int loop = 1, int rate = 0) {
    vemo_sound *s = vemo_mixer_sound_create(&mixer, (int32_t)samples.size(), samples.data(), rate);
    vemo_mixer_set_loop(s, loop);
    return s;
  }
};

// SDL plays into this raw file, in real time, instead of a device.
inline std::string test_sdl_disk(void) {
  std::string path = test_home + "/sdl-disk.raw";
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", path.c_str(), 1);
  return path;
}

// OpenAL Soft writes 16-bit stereo at 22050 Hz into this wave file, in real time.
inline std::string test_openal_wave(void) {
  std::string wave = test_home + "/openal.wav";
  std::string conf = test_home + "/alsoft.conf";
  test_write_file(conf, "[general]\nchannels = stereo\nsample-type = int16\nfrequency = 22050\n"
                        "dither = false\noutput-limiter = false\n[wave]\nfile = " + wave + "\n");
  setenv("ALSOFT_CONF", conf.c_str(), 1);
  setenv("ALSOFT_DRIVERS", "wave", 1);
  return wave;
}

inline void test_no_sdl_device(void) { setenv("SDL_AUDIODRIVER", "no-such-driver", 1); }
inline void test_no_openal_device(void) {
  setenv("ALSOFT_CONF", (test_home + "/none.conf").c_str(), 1);
  setenv("ALSOFT_DRIVERS", "no-such-driver", 1);
}

// The log goes to a file of the test's own; its text so far.
inline std::string test_log_path(void) { return test_home + "/audio.log"; }
inline void test_log_start(void) { setenv("VEMO_LOGFILE", test_log_path().c_str(), 1); }
inline bool test_log_has(const std::string &text) {
  return test_read_file(test_log_path()).find(text) != std::string::npos;
}

// The interleaved 16-bit frames of a wave file's data chunk (empty when there is none).
inline std::vector<int16_t> test_wave_samples(const std::string &bytes) {
  size_t at = 12;
  while (at + 8 <= bytes.size()) {
    uint32_t size;
    memcpy(&size, bytes.data() + at + 4, 4);
    if (bytes.compare(at, 4, "data") == 0) {
      size_t n = (bytes.size() - at - 8) / 2;
      if (size / 2 < n) n = size / 2;
      std::vector<int16_t> samples(n);
      memcpy(samples.data(), bytes.data() + at + 8, n * 2);
      return samples;
    }
    at += 8 + size;
  }
  return {};
}
