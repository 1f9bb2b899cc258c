// The software mixer shared by the SDL and readback drivers: voices sorted into 32
// volume levels, mixed through per-level tables, level changes deferred to a zero
// crossing and a budget on how many channel entries are heard per fragment.
#pragma once

#include <cstdint>

#include "platform/vemo_audio.h"

enum {
  vemo_mixer_levels = 32,
  vemo_sound_loop = 1 << 0,      // wraps at its end instead of ending
  vemo_sound_playing = 1 << 1,   // linked into the level lists
  vemo_sound_stereo = 1 << 2,    // has a right channel
  vemo_sound_restart = 1 << 3,   // goes back to the start at the next fragment
  vemo_sound_ended = 1 << 4,     // fades out and leaves the lists after the next fragment
  vemo_sound_finished = 1 << 5,  // a channel reached the end of the data in this fragment
};

// The samples, shared by a voice and its clones.
struct vemo_sound_data {
  int32_t references;  // voices using the data
  int32_t length;      // samples
  uint8_t samples[];   // length samples
};

// One channel of a voice in its level list.
struct vemo_channel_entry {
  vemo_sound *voice;         // owning voice
  vemo_channel_entry *next;  // next entry in the level list
  vemo_channel_entry *prev;  // previous entry, null at the head
  int32_t offset;            // current sample, from the start of the data
  uint32_t fraction;         // position between samples, 31-bit fixed point
  int32_t level;             // 0..31, from volume and pan
  int32_t level_used;        // the level this entry was mixed at in the last fragment
};

struct vemo_mixer;

struct vemo_sound {
  vemo_channel_entry left;   // left channel, or the only one on mono output
  vemo_channel_entry right;  // right channel, stereo output only
  int32_t output_rate;       // samples per second of the mixer
  int32_t rate;              // playback samples per second; the pitch is rate / output_rate
  int32_t volume;            // 0..0x7FFF
  int32_t pan;               // -0x8000 (left) .. 0x7FFF (right)
  uint32_t flags;            // vemo_sound_*
  vemo_sound_data *data;     // the samples
  vemo_mixer *mixer;         // whose level lists the voice is linked into
};

struct vemo_mixer {
  uint8_t *output;    // the current fragment: unsigned 8-bit, left/right interleaved when stereo
  int32_t *mix_left;  // one sum per fragment sample
  int32_t *mix_right; // stereo only
  int32_t budget;     // channel entries heard per fragment ("sound-channels")
  int32_t stereo;     // 1 for two output channels
  int32_t rate;       // output samples per second
  int32_t samples;    // samples per fragment
  vemo_channel_entry *left_levels[vemo_mixer_levels];   // heads of the left lists, by level
  vemo_channel_entry *right_levels[vemo_mixer_levels];  // heads of the right lists, by level
};

// Sets up a mixer over buffers the caller owns: output of samples × (stereo ? 2 : 1)
// bytes and two sum buffers of samples entries (the right one unused when mono).
// Rate and samples must be positive.
void vemo_mixer_init(vemo_mixer *mixer, uint8_t *output, int32_t *mix_left, int32_t *mix_right, int32_t stereo,
                     int32_t rate, int32_t samples, int32_t budget);

// The voice operations (driver slots 5 to 15) without a lock.
vemo_sound *vemo_mixer_sound_create(vemo_mixer *mixer, int32_t count, const uint8_t *samples, int32_t rate);
vemo_sound *vemo_mixer_sound_clone(vemo_sound *sound);
void vemo_mixer_sound_free(vemo_sound *sound);
int vemo_mixer_play(vemo_sound *sound);
void vemo_mixer_stop(vemo_sound *sound);
void vemo_mixer_set_rate(vemo_sound *sound, int32_t rate);
void vemo_mixer_set_volume(vemo_sound *sound, int32_t volume);
void vemo_mixer_set_pan(vemo_sound *sound, int32_t pan);
void vemo_mixer_set_loop(vemo_sound *sound, int32_t loop);
int32_t vemo_mixer_position(vemo_sound *sound);
int vemo_mixer_write(vemo_sound *sound, int32_t count, const uint8_t *samples, int32_t offset);

// Level-list membership of a voice's channels; the fragment mixer unlinks ended voices.
void vemo_mixer_link(vemo_sound *sound);
void vemo_mixer_unlink(vemo_sound *sound);

// Mixes the next fragment of every playing voice into the mixer's output.
void vemo_mixer_mix_fragment(vemo_mixer *mixer);
