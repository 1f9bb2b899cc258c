// One mixed fragment of 40 streaming engine voices: ours at the SDL driver's fragment
// (344 samples at 22050 Hz) and at the recording fragment (690 at 88320 Hz), with the
// default budget of 16 heard entries and with all 80 heard, against SDL's own 8-bit
// mixer adding the same 40 voices, already resampled and panned, into one fragment.
// core_percent is the share of one core that keeps up with real time.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "platform/vemo_mixer.h"

static const int voice_count = 40;

static std::vector<uint8_t> engine_noise(uint32_t seed) {
  std::vector<uint8_t> samples(32768);
  for (auto &s : samples) {
    seed = seed * 1103515245u + 12345u;
    s = (uint8_t)(128 + (int)((seed >> 16) % 161) - 80);
  }
  return samples;
}

// The wall time of the run against the sound it made, in percent of one core.
static void report_core_share(benchmark::State &state, std::chrono::steady_clock::time_point start, int rate,
                              int samples) {
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  double sound_seconds = (double)state.iterations() * samples / rate;
  state.counters["core_percent"] = 100.0 * seconds / sound_seconds;
}

// Args: output rate, samples per fragment, budget.
static void BM_vemo_mixer_mix_fragment(benchmark::State &state) {
  int rate = (int)state.range(0), samples = (int)state.range(1), budget = (int)state.range(2);
  std::vector<uint8_t> out((size_t)samples * 2);
  std::vector<int32_t> left((size_t)samples), right((size_t)samples);
  vemo_mixer mixer;
  vemo_mixer_init(&mixer, out.data(), left.data(), right.data(), 1, rate, samples, budget);
  std::vector<vemo_sound *> voices;
  for (int i = 0; i < voice_count; i++) {
    std::vector<uint8_t> noise = engine_noise((uint32_t)i + 1);
    vemo_sound *v = vemo_mixer_sound_create(&mixer, 32768, noise.data(), 0);
    vemo_mixer_set_loop(v, 1);
    vemo_mixer_set_rate(v, 20000 + 1500 * i);
    vemo_mixer_set_volume(v, 0x7FFF - 600 * i);
    vemo_mixer_set_pan(v, -0x7000 + 0x380 * i);
    vemo_mixer_play(v);
    voices.push_back(v);
  }
  auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    vemo_mixer_mix_fragment(&mixer);
    benchmark::DoNotOptimize(out.data());
  }
  report_core_share(state, start, rate, samples);
  for (vemo_sound *v : voices) vemo_mixer_sound_free(v);
}

// Args: output rate, samples per fragment.
static void BM_sdl_mix_audio_format(benchmark::State &state) {
  int rate = (int)state.range(0), samples = (int)state.range(1);
  size_t bytes = (size_t)samples * 2;
  std::vector<std::vector<uint8_t>> sources;
  for (int i = 0; i < voice_count; i++) {
    std::vector<uint8_t> noise = engine_noise((uint32_t)i + 1);
    sources.emplace_back(noise.begin(), noise.begin() + (long)bytes);
  }
  std::vector<uint8_t> out(bytes);
  auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    SDL_memset(out.data(), 128, bytes);
    for (int i = 0; i < voice_count; i++)
      SDL_MixAudioFormat(out.data(), sources[(size_t)i].data(), AUDIO_U8, (Uint32)bytes, 128 - 2 * i);
    benchmark::DoNotOptimize(out.data());
  }
  report_core_share(state, start, rate, samples);
}

BENCHMARK(BM_vemo_mixer_mix_fragment)->Args({22050, 344, 16})->Args({88320, 690, 16})->Args({22050, 344, 80})->Args({88320, 690, 80});
BENCHMARK(BM_sdl_mix_audio_format)->Args({22050, 344})->Args({88320, 690});
BENCHMARK_MAIN();
