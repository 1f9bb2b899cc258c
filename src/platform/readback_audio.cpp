// The readback driver: the software mixer run into memory, one stereo fragment each
// time the game reads back, so the game can record its own sound. No thread, no lock.
#include <cstdlib>

#include "platform/vemo.h"
#include "platform/vemo_audio_drivers.h"
#include "platform/vemo_mixer.h"

static void *null_open(vemo_window *window) { return nullptr; }

// The handle is the mixer, whose first field points at the output. One block holds
// it, the left and right sums and the interleaved output: 10 bytes per sample.
static void *vemo_readback_open(vemo_window *window, int32_t rate, int32_t samples) {
  vemo_log("Opening readback audio...\n");
  if (rate <= 0 || samples <= 0) {
    vemo_log("Bad readback format %d/%d\n", rate, samples);
    return nullptr;
  }
  size_t n = (size_t)samples;
  vemo_mixer *mixer = (vemo_mixer *)malloc(sizeof(vemo_mixer) + n * 10);
  if (!mixer) {
    vemo_log("Malloc failed\n");
    return nullptr;
  }
  int32_t *sums = (int32_t *)(mixer + 1);
  vemo_mixer_init(mixer, (uint8_t *)(sums + 2 * n), sums, sums + n, 1, rate, samples,
                  vemo_option_int("sound-channels", 16));
  vemo_log("Audio opened!\n");
  return mixer;
}

static void vemo_readback_close(void *handle) { free(handle); }

static int readback_update(void *handle) { return 1; }

static uint8_t *vemo_readback_read_back(void *handle) {
  vemo_mixer *mixer = (vemo_mixer *)handle;
  vemo_mixer_mix_fragment(mixer);
  return mixer->output;
}

static vemo_sound *readback_sound_create(void *handle, int32_t count, const uint8_t *samples, int32_t rate) {
  return vemo_mixer_sound_create((vemo_mixer *)handle, count, samples, rate);
}

const vemo_audio_driver vemo_readback_driver = {
    null_open,
    vemo_readback_open,
    vemo_readback_close,
    readback_update,
    vemo_readback_read_back,
    readback_sound_create,
    vemo_mixer_sound_clone,
    vemo_mixer_sound_free,
    vemo_mixer_play,
    vemo_mixer_stop,
    vemo_mixer_set_rate,
    vemo_mixer_set_volume,
    vemo_mixer_set_pan,
    vemo_mixer_set_loop,
    vemo_mixer_position,
    vemo_mixer_write,
};
