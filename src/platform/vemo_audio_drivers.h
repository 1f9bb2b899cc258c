// The three output drivers behind vemo_audio_open, and the pieces of their formats
// that are worked out apart from any device.
#pragma once

#include <cstdint>

#include "platform/vemo_audio.h"

// SDL's queued device, fed fragments by the layer's own mixing thread.
extern const vemo_audio_driver vemo_waveout_driver;
// OpenAL: one source per sound; the library mixes.
extern const vemo_audio_driver vemo_dsound_driver;
// The software mixer into memory.
extern const vemo_audio_driver vemo_readback_driver;

// What the options "sound-rate" and "sound-mixahead" ask of the SDL device.
struct vemo_waveout_format {
  int32_t rate;     // output samples per second
  int32_t samples;  // per fragment, 1/64 s
  int32_t queued;   // fragments kept queued ahead of the device, 1..32
};

enum {
  vemo_waveout_rate_min = 8000,    // lower rates would make fragments of almost nothing
  vemo_waveout_rate_max = 192000,  // what devices take at most
};

// The rate is clamped to a range every device takes, so no fragment is empty and no
// step divides by zero.
vemo_waveout_format vemo_waveout_format_for(int rate, int mixahead_ms);

// A level 0..0x7FFF in hundredths of a decibel (-10000 for silence, 0 at full).
int32_t vemo_dsound_db(int32_t level);

// The gains of a sound's two speakers: what the volume and pan of a sound make of it.
struct vemo_dsound_gains {
  float left;
  float right;
};
vemo_dsound_gains vemo_dsound_gains_for(int32_t volume, int32_t pan);

// An OpenAL source that gives the speakers a sound's gains.
struct vemo_openal_placement {
  float gain;     // the source's gain
  float azimuth;  // radians from straight ahead, positive to the right
};
vemo_openal_placement vemo_openal_place(vemo_dsound_gains gains);

// Writes count samples into a ring of length samples at offset, which wraps both ways
// (-1 is the last sample); of more samples than the ring holds only the last length
// are kept, where they would have landed.
void vemo_ring_write(uint8_t *ring, int32_t length, int32_t count, const uint8_t *samples, int32_t offset);
