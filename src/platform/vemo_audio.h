// Audio as the game sees it: one open output driver at a time, reached through its
// table of 16 operations, and the sound calls that are forwarded to it.
#pragma once

#include <cstdint>

struct vemo_window;
// A playing sound; each driver has its own record behind this name.
struct vemo_sound;

struct vemo_audio_driver {
  void *(*open)(vemo_window *window);                                       // null when this driver opens in memory
  void *(*open_memory)(vemo_window *window, int32_t rate, int32_t samples);  // null unless the readback driver
  void (*close)(void *handle);
  int (*update)(void *handle);        // 1
  uint8_t *(*read_back)(void *handle);  // the next mixed fragment, or null when the driver plays it itself
  vemo_sound *(*sound_create)(void *handle, int32_t count, const uint8_t *samples, int32_t rate);
  vemo_sound *(*sound_clone)(vemo_sound *sound);  // shares the samples
  void (*sound_free)(vemo_sound *sound);
  int (*play)(vemo_sound *sound);  // from the start; 1, or 0 when the device refused
  void (*stop)(vemo_sound *sound);
  void (*set_rate)(vemo_sound *sound, int32_t rate);      // samples per second
  void (*set_volume)(vemo_sound *sound, int32_t volume);  // 0..0x7FFF
  void (*set_pan)(vemo_sound *sound, int32_t pan);        // -0x8000 (left) .. 0x7FFF (right)
  void (*set_loop)(vemo_sound *sound, int32_t loop);
  int32_t (*position)(vemo_sound *sound);  // play offset in samples
  int (*write)(vemo_sound *sound, int32_t count, const uint8_t *samples, int32_t offset);
};

// The table of the open driver, null when none is open.
extern const vemo_audio_driver *vemo_audio_driver_active;

// OpenAL first when the option "dsnd" is on, else (or when it fails) the SDL device
// when "waveout" is on. The driver handle, or null: then the game runs silent.
void *vemo_audio_open(vemo_window *window);
// Mixes into memory, one fragment of the given number of stereo samples per read back;
// the handle's first field points at the fragment.
void *vemo_audio_open_readback(vemo_window *window, int32_t rate, int32_t samples);
void vemo_audio_close(void *handle);
int vemo_audio_update(void *handle);
uint8_t *vemo_audio_read_back(void *handle);

// Samples are 8-bit, offset by 128 (128 is silence). A rate of 0 keeps the samples as
// they are and lets the rate be set later.
vemo_sound *vemo_sound_create(void *handle, int32_t count, const uint8_t *samples, int32_t rate);
vemo_sound *vemo_sound_clone(vemo_sound *sound);
void vemo_sound_free(vemo_sound *sound);
int vemo_sound_play(vemo_sound *sound);
void vemo_sound_stop(vemo_sound *sound);
void vemo_sound_set_rate(vemo_sound *sound, int32_t rate);
void vemo_sound_set_volume(vemo_sound *sound, int32_t volume);
void vemo_sound_set_pan(vemo_sound *sound, int32_t pan);
void vemo_sound_set_loop(vemo_sound *sound, int32_t loop);
int32_t vemo_sound_position(vemo_sound *sound);
// Writes count samples at offset (taken modulo the sound's length, wrapping at its end).
int vemo_sound_write(vemo_sound *sound, int32_t count, const uint8_t *samples, int32_t offset);
