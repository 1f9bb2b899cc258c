// The waveOut driver on SDL: a queued audio device (no callback) fed by the layer's
// own mixing thread, which keeps a fixed number of 1/64 s fragments queued ahead of
// the device and resets a device that stops taking them.
#include <SDL.h>

#include <atomic>
#include <cstdlib>

#include "platform/vemo.h"
#include "platform/vemo_audio_drivers.h"
#include "platform/vemo_mixer.h"

enum {
  thread_error = 1,  // a fragment could not be queued
  thread_quit = 2,   // close asks the thread to end
};

struct vemo_waveout {
  SDL_AudioDeviceID device;           // non-zero while open
  int32_t fragments_written;          // by the thread, since open
  int32_t queued;                     // fragments kept queued, 1..32
  int32_t fragment_bytes;             // samples per fragment × channels
  uint8_t *fragment;                  // the fragment being mixed; SDL copies what is queued
  int32_t *sums;                      // the mixer's left then right sums
  vemo_mixer mixer;                   // 8-bit, stereo when the device has two channels
  vemo_mutex *mutex;                  // the mixer's: held by the thread per fragment, by the game per call
  SDL_Thread *thread;                 // non-null while the thread runs
  std::atomic<uint32_t> thread_flags; // thread_*
};

static vemo_waveout waveout;

vemo_waveout_format vemo_waveout_format_for(int rate, int mixahead_ms) {
  vemo_waveout_format f;
  f.rate = rate < vemo_waveout_rate_min ? vemo_waveout_rate_min : rate > vemo_waveout_rate_max ? vemo_waveout_rate_max : rate;
  f.samples = f.rate / 64;
  int64_t queued = (int64_t)mixahead_ms * 64 / 1000;
  f.queued = queued < 1 ? 1 : queued > 32 ? 32 : (int32_t)queued;
  return f;
}

// The oldest queued fragment is done once no more than queued - 1 are left. A device
// that takes none for a second is reset; then the wait goes on.
static void waveout_wait_oldest(void) {
  Uint32 limit = (Uint32)((waveout.queued - 1) * waveout.fragment_bytes);
  uint64_t since = vemo_clock_ms();
  while (SDL_GetQueuedAudioSize(waveout.device) > limit) {
    if (vemo_clock_ms() - since >= 1000) {
      SDL_ClearQueuedAudio(waveout.device);
      vemo_log("Audio thread: Timeout on fragment %d\n", waveout.fragments_written);
      since = vemo_clock_ms();
      continue;
    }
    vemo_sleep(0, 15000);
  }
}

static int waveout_thread(void *unused) {
  vemo_log("Audio thread begin\n");
  while (!(waveout.thread_flags & thread_quit)) {
    waveout.fragments_written++;
    vemo_mutex_lock(waveout.mutex);
    vemo_mixer_mix_fragment(&waveout.mixer);
    vemo_mutex_unlock(waveout.mutex);
    if (SDL_QueueAudio(waveout.device, waveout.fragment, (Uint32)waveout.fragment_bytes) != 0) {
      vemo_log("Audio thread: Write error\n");
      waveout.thread_flags |= thread_error;
    }
    if (waveout.fragments_written >= waveout.queued) waveout_wait_oldest();
  }
  vemo_log("Audio thread end\n");
  return 0;
}

// The device's own channel count (SDL_AUDIO_CHANNELS, else 2) when it is 1 or 2;
// a device with more speakers gets stereo, which SDL spreads over them.
static SDL_AudioDeviceID waveout_open_device(const vemo_waveout_format *format, SDL_AudioSpec *got) {
  SDL_AudioSpec want;
  SDL_zero(want);
  want.freq = format->rate;
  want.format = AUDIO_U8;
  want.channels = 0;
  want.samples = (Uint16)format->samples;
  SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, got, SDL_AUDIO_ALLOW_CHANNELS_CHANGE);
  if (!device || got->channels <= 2) return device;
  SDL_CloseAudioDevice(device);
  want.channels = 2;
  return SDL_OpenAudioDevice(nullptr, 0, &want, got, 0);
}

// Closes whatever open got to, and leaves the record as before open.
static void waveout_release(void) {
  if (waveout.mutex) vemo_mutex_close(waveout.mutex);
  if (waveout.device) {
    SDL_ClearQueuedAudio(waveout.device);
    SDL_CloseAudioDevice(waveout.device);
  }
  free(waveout.fragment);
  free(waveout.sums);
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  waveout.device = 0;
  waveout.fragments_written = 0;
  waveout.fragment = nullptr;
  waveout.sums = nullptr;
  waveout.mutex = nullptr;
  waveout.thread = nullptr;
  waveout.thread_flags = 0;
}

static void *vemo_waveout_open(vemo_window *window) {
  vemo_log("Opening waveOut audio...\n");
  if (waveout.device) {
    vemo_log("Audio already open\n");
    return nullptr;
  }
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    vemo_log("No audio device\n");
    return nullptr;
  }
  vemo_log("Found a %s\n", SDL_GetCurrentAudioDriver());
  int32_t budget = vemo_option_int("sound-channels", 16);
  vemo_waveout_format format =
      vemo_waveout_format_for(vemo_option_int("sound-rate", 22050), vemo_option_int("sound-mixahead", 125));
  waveout.queued = format.queued;
  vemo_log("Waveout rate: %d\n", format.rate);
  vemo_log("Waveout channels: %d\n", budget);
  vemo_log("Waveout mixahead: %d\n", format.queued * 1000 / 64);
  SDL_AudioSpec got;
  waveout.device = waveout_open_device(&format, &got);
  if (!waveout.device) {
    vemo_log("Can't open waveOut\n");
    waveout_release();
    return nullptr;
  }
  int32_t stereo = got.channels == 2;
  waveout.fragment_bytes = format.samples * got.channels;
  waveout.fragment = (uint8_t *)malloc((size_t)waveout.fragment_bytes);
  waveout.sums = (int32_t *)malloc(2 * sizeof(int32_t) * (size_t)format.samples);
  if (!waveout.fragment || !waveout.sums) {
    vemo_log("malloc() failed\n");
    waveout_release();
    return nullptr;
  }
  vemo_mixer_init(&waveout.mixer, waveout.fragment, waveout.sums, waveout.sums + format.samples, stereo, format.rate,
                  format.samples, budget);
  waveout.mutex = vemo_mutex_create();
  if (!waveout.mutex) {
    vemo_log("Can't create mutex\n");
    waveout_release();
    return nullptr;
  }
  waveout.thread = SDL_CreateThread(waveout_thread, "vemo audio", nullptr);
  if (!waveout.thread) {
    vemo_log("Can't create thread\n");
    waveout_release();
    return nullptr;
  }
  SDL_PauseAudioDevice(waveout.device, 0);
  vemo_log("Audio opened!\n");
  return &waveout;
}

static void vemo_waveout_close(void *handle) {
  if (!waveout.device) {
    vemo_log("Can't close audio, not open\n");
    return;
  }
  vemo_log("Closing audio\n");
  waveout.thread_flags |= thread_quit;
  SDL_WaitThread(waveout.thread, nullptr);
  waveout.thread = nullptr;
  waveout_release();
}

static void *null_open_memory(vemo_window *window, int32_t rate, int32_t samples) { return nullptr; }
static int waveout_update(void *handle) { return 1; }
static uint8_t *waveout_read_back(void *handle) { return nullptr; }

// The mixer operations, each under the mixer mutex the audio thread mixes under.
static vemo_sound *vemo_waveout_sound_create(void *handle, int32_t count, const uint8_t *samples, int32_t rate) {
  vemo_mutex_lock(waveout.mutex);
  vemo_sound *sound = vemo_mixer_sound_create(&waveout.mixer, count, samples, rate);
  vemo_mutex_unlock(waveout.mutex);
  return sound;
}

static vemo_sound *vemo_waveout_sound_clone(vemo_sound *sound) {
  vemo_mutex_lock(waveout.mutex);
  vemo_sound *clone = vemo_mixer_sound_clone(sound);
  vemo_mutex_unlock(waveout.mutex);
  return clone;
}

static void vemo_waveout_sound_free(vemo_sound *sound) {
  vemo_mutex_lock(waveout.mutex);
  vemo_mixer_sound_free(sound);
  vemo_mutex_unlock(waveout.mutex);
}

static int vemo_waveout_sound_play(vemo_sound *sound) {
  vemo_mutex_lock(waveout.mutex);
  int played = vemo_mixer_play(sound);
  vemo_mutex_unlock(waveout.mutex);
  return played;
}

static void vemo_waveout_sound_stop(vemo_sound *sound) {
  vemo_mutex_lock(waveout.mutex);
  vemo_mixer_stop(sound);
  vemo_mutex_unlock(waveout.mutex);
}

static void vemo_waveout_sound_set_rate(vemo_sound *sound, int32_t rate) {
  vemo_mutex_lock(waveout.mutex);
  vemo_mixer_set_rate(sound, rate);
  vemo_mutex_unlock(waveout.mutex);
}

static void vemo_waveout_sound_set_volume(vemo_sound *sound, int32_t volume) {
  vemo_mutex_lock(waveout.mutex);
  vemo_mixer_set_volume(sound, volume);
  vemo_mutex_unlock(waveout.mutex);
}

static void vemo_waveout_sound_set_pan(vemo_sound *sound, int32_t pan) {
  vemo_mutex_lock(waveout.mutex);
  vemo_mixer_set_pan(sound, pan);
  vemo_mutex_unlock(waveout.mutex);
}

static void vemo_waveout_sound_set_loop(vemo_sound *sound, int32_t loop) {
  vemo_mutex_lock(waveout.mutex);
  vemo_mixer_set_loop(sound, loop);
  vemo_mutex_unlock(waveout.mutex);
}

static int32_t vemo_waveout_sound_position(vemo_sound *sound) {
  vemo_mutex_lock(waveout.mutex);
  int32_t position = vemo_mixer_position(sound);
  vemo_mutex_unlock(waveout.mutex);
  return position;
}

static int vemo_waveout_sound_write(vemo_sound *sound, int32_t count, const uint8_t *samples, int32_t offset) {
  vemo_mutex_lock(waveout.mutex);
  int written = vemo_mixer_write(sound, count, samples, offset);
  vemo_mutex_unlock(waveout.mutex);
  return written;
}

const vemo_audio_driver vemo_waveout_driver = {
    vemo_waveout_open,
    null_open_memory,
    vemo_waveout_close,
    waveout_update,
    waveout_read_back,
    vemo_waveout_sound_create,
    vemo_waveout_sound_clone,
    vemo_waveout_sound_free,
    vemo_waveout_sound_play,
    vemo_waveout_sound_stop,
    vemo_waveout_sound_set_rate,
    vemo_waveout_sound_set_volume,
    vemo_waveout_sound_set_pan,
    vemo_waveout_sound_set_loop,
    vemo_waveout_sound_position,
    vemo_waveout_sound_write,
};
