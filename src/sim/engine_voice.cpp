// Engine voices: the per-slot note records, the two engine presets with their pulse
// tables and echo taps, and making a fresh voice when a bike is created.
#include "sim/engine_voice.h"

#include <cmath>
#include <cstring>

#include "platform/vemo_audio.h"
#include "sim/bike.h"

engine_voice engine_voices[40];
engine_model engine_model_four_stroke;
engine_model engine_model_two_stroke;
int engine_models_built;
void *game_audio;

static const double engine_pi = 3.14159265358979323846;

static const float four_stroke_delays[engine_taps] = {0, 0.0002f, 0.00041f, 0.00063f,
                                                      0.00086f, 0.0011f, 0.00135f, 0.00161f};
static const float two_stroke_delays[engine_taps] = {0, 0.0001f, 0.00021f, 0.00033f,
                                                     0.00046f, 0.0006f, 0.00075f, 0.00091f};

// A sharp bang with a ringing tail over the first quarter, on top of a slow swell
// that spans the whole period.
static float four_stroke_pulse(double t) {
  double u = (fabs(sin(3 * engine_pi * t + 0.5246)) - 0.5) * 0.5;
  return (float)(t < 0.25 ? u + sin(16 * engine_pi * t) * (1 - 4 * t) : u);
}

// Only the decaying bang; the rest of the period is still.
static float two_stroke_pulse(double t) { return (float)(t < 0.25 ? sin(8 * engine_pi * t) * (1 - 4 * t) : 0.0); }

static void model_fill(engine_model *m, float (*pulse)(double), float tap_gain, float firings, float torque,
                       float level_closed, float pipe_length, const float *delays) {
  for (int i = 0; i < engine_pulse_samples; i++) m->pulse[i] = pulse(i / 1023.0);
  m->tap_gain = tap_gain;
  m->firings_per_revolution = firings;
  m->torque_low = -torque;
  m->torque_high = torque;
  m->level_closed = level_closed;
  m->level_open = 1.0f;
  m->pipe_length = pipe_length;
  for (int k = 0; k < engine_taps; k++) {
    m->tap_delays[k] = delays[k];
    int32_t delay = (int32_t)((2 * pipe_length / engine_speed_of_sound - delays[k]) * engine_sample_rate);
    m->tap_offsets[k] = engine_ring_samples - delay;
  }
}

void engine_models_build(void) {
  model_fill(&engine_model_four_stroke, four_stroke_pulse, -0.85f, 0.5f, 2.5f, 0.5f, 5.0f, four_stroke_delays);
  model_fill(&engine_model_two_stroke, two_stroke_pulse, -0.75f, 1.0f, 3.5f, 0.75f, 3.2f, two_stroke_delays);
  engine_models_built = 1;
}

void engine_sound_init(engine_voice *v, const bike *b) {
  v->voice = nullptr;
  if (game_audio) {
    static uint8_t silence[engine_ring_samples];
    memset(silence, 128, sizeof silence);
    // Rate 0: the samples stay as they are and play at the output rate.
    v->voice = vemo_sound_create(game_audio, engine_ring_samples, silence, 0);
    vemo_sound_set_loop(v->voice, 1);
    vemo_sound_set_volume(v->voice, 0);
    vemo_sound_play(v->voice);
  }
  memset(v->ring, 0, sizeof v->ring);
  v->level = 0;
  v->firing_frequency = 10;
  v->gain = 1;
  v->write_position = engine_write_start;
  v->phase = 0;
  v->firings = 0;
  v->misfire = 0;
  v->model = b && bike_engine_kind(b) != 0 ? &engine_model_two_stroke : &engine_model_four_stroke;
  v->engine_value = b ? bike_engine_value(b) : engine_value_default;
}
