// The engine voice of each racing slot: the state of a bike's synthesised engine note
// and the looping platform sound it streams into, and the two engine presets (four-
// stroke and two-stroke) whose firing pulses and exhaust-pipe echoes shape the note.
// Race start makes the voices; the renderer's engine sound fills them every frame.
#pragma once

#include <cstdint>

struct bike;
struct vemo_sound;

inline constexpr int32_t engine_ring_samples = 32768;  // samples of a voice's ring and of its platform sound
inline constexpr int32_t engine_pulse_samples = 1024;  // entries of a pulse table
inline constexpr int32_t engine_taps = 8;              // exhaust-pipe echoes
inline constexpr int32_t engine_sample_rate = 44100;   // samples per second the note is made at
inline constexpr int32_t engine_write_start = 11025;   // first ring index synthesised

inline constexpr float engine_speed_of_sound = 1140.63f;  // ft/s
inline constexpr float engine_value_default = 12750.0f;    // engine value without a bike

// One engine preset.
struct engine_model {
  float pulse[engine_pulse_samples];     // the shape of one firing, over one firing period
  float tap_gain;                        // gain of the echoes fed back into the ring
  float firings_per_revolution;          // 0.5 four-stroke, 1 two-stroke
  float torque_low;                      // engine torque at which nearly every firing misfires, lbf ft
  float torque_high;                     // engine torque from which none does, lbf ft
  float level_closed;                    // pulse amplitude at throttle 0
  float level_open;                      // pulse amplitude at throttle 1
  float pipe_length;                     // exhaust pipe, ft
  float tap_delays[engine_taps];         // taken off the pipe's round trip, s
  int32_t tap_offsets[engine_taps];      // ring offset of each echo: ring size - delay in samples
};

// The note of one racing slot.
struct engine_voice {
  vemo_sound *voice;                 // looping platform sound, null when there is no audio
  const engine_model *model;         // four-stroke or two-stroke preset
  float ring[engine_ring_samples];   // synthesised samples, about -1..1
  float level;                       // current pulse amplitude
  float firing_frequency;            // firings per second, Hz (at least 20 once firing)
  float engine_value;                // the bike's engine sound value (not used by the synthesis)
  float gain;                        // volume factor; 0 silences a played-back rider whose demo ended
  int32_t write_position;            // next ring index to synthesise, 0..32767
  int32_t phase;                     // position in the current firing period, 2^24 = one period
  int32_t firings;                   // firings so far
  int32_t misfire;                   // flag: the current firing is a misfire
};

extern engine_voice engine_voices[40];
extern engine_model engine_model_four_stroke;  // engine kind 0
extern engine_model engine_model_two_stroke;   // every other engine kind
extern int engine_models_built;                // flag: the presets' tables are filled in
// The open audio driver's handle, null when sound is off (start-up opens audio).
extern void *game_audio;

// Fills in the two presets.
void engine_models_build(void);
// A fresh voice for the bike (or for no bike: four-stroke): when audio is open a
// looping sound of silence, playing at volume 0.
void engine_sound_init(engine_voice *v, const bike *b);
