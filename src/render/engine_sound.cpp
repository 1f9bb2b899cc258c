// The engine note: a train of firing pulses at the rpm's firing rate with a little
// jitter, weakened by misfires when the engine makes little torque, through an
// eight-tap comb of exhaust-pipe echoes; written as 8-bit samples a tenth of a second
// ahead of the voice's play position, then pitched, scaled and panned from the camera.
#include "render/engine_sound.h"

#include <cmath>
#include <cstdlib>

#include "platform/vemo_audio.h"
#include "render/camera_globals.h"
#include "sim/bike.h"
#include "sim/bike_physics.h"
#include "sim/engine_voice.h"

static const int32_t engine_lead_samples = 4410;   // kept buffered ahead of the play position (0.1 s)
static const int32_t engine_frame_samples = 8820;  // made at most per frame (0.2 s)
static const int32_t engine_phase_one = 1 << 24;   // one firing period of the phase

static const float engine_close2 = 1.0f / 1024.0f;  // squared distance below which the bike is at the eye

// Uniform in [0, 1].
static float engine_random(void) { return (float)rand() / (float)RAND_MAX; }

// A rate beyond one firing per sample could not be heard and would overflow the phase.
static int32_t engine_phase_step(float frequency) {
  if (frequency > (float)engine_sample_rate) frequency = (float)engine_sample_rate;
  return (int32_t)rint((double)frequency / engine_sample_rate * engine_phase_one);
}

// A new firing: its amplitude from the throttle, whether it misfires from the torque,
// and the next firing rate from the rpm.
static void engine_fire(engine_voice *v, const bike *b) {
  const engine_model *m = v->model;
  v->level = m->level_closed + (m->level_open - m->level_closed) * bike_throttle(b);
  v->firings++;
  float d = (bike_engine_torque(b) - m->torque_low) / (m->torque_high - m->torque_low);
  if (!(d > 0)) d = 0;
  if (d > 1) d = 1;
  v->misfire = d < engine_random();
  float f = bike_engine_rpm(b) * ((engine_random() + 32) / 32) * m->firings_per_revolution / 60;
  v->firing_frequency = f >= 20 ? f : 20;
}

static void engine_synthesise(engine_voice *v, const bike *b, int32_t n) {
  int32_t step = engine_phase_step(v->firing_frequency);
  int32_t w = v->write_position;
  for (int32_t i = 0; i < n; i++) {
    const engine_model *m = v->model;
    float echoes = 0;
    for (int32_t offset : m->tap_offsets) echoes += v->ring[(w + offset) & (engine_ring_samples - 1)];
    float acc = echoes * m->tap_gain * 0.125f;
    float ceiling = v->misfire ? 0.25f : 1.0f;
    float amplitude = v->level < ceiling ? v->level : ceiling;
    v->ring[w] = amplitude * m->pulse[(v->phase >> 14) & (engine_pulse_samples - 1)] + acc;
    if (v->phase + step >= engine_phase_one) {
      v->phase = v->phase + step - engine_phase_one;
      engine_fire(v, b);
      step = engine_phase_step(v->firing_frequency);
    } else {
      v->phase += step;
    }
    w = (w + 1) & (engine_ring_samples - 1);
  }
  v->write_position = w;
}

static void engine_stream(engine_voice *v, int32_t n) {
  static uint8_t bytes[engine_frame_samples];
  int32_t from = (v->write_position - n) & (engine_ring_samples - 1);
  for (int32_t i = 0; i < n; i++) {
    float s = rintf(v->ring[(from + i) & (engine_ring_samples - 1)] * 127 + 127);
    bytes[i] = (uint8_t)(s > 0 ? (s < 255 ? s : 255) : 0);
  }
  vemo_sound_write(v->voice, n, bytes, from);
}

// Doppler shift: the pitch heard at the camera from both movements along the line
// between them (to_eye of that length, not zero).
static float engine_doppler(const float to_eye[3], float distance, const float bike_velocity[3]) {
  float vb = 0, vc = 0;
  for (int i = 0; i < 3; i++) {
    vb += bike_velocity[i] * to_eye[i] / distance;
    vc += camera_velocity[i] * to_eye[i] / distance;
  }
  float k = 1 - vb / engine_speed_of_sound, e = 1 - vc / engine_speed_of_sound;
  return e <= 8 * k ? e / k : 0.125f;
}

static int32_t clamp_to_int(double x, int32_t low, int32_t high) {
  if (!(x >= low)) return low;  // also a ratio that is not a number
  return x < high ? (int32_t)x : high;
}

void engine_sound_update(const bike *b, engine_voice *v, float volume) {
  int32_t n = (vemo_sound_position(v->voice) - v->write_position + engine_ring_samples + engine_lead_samples) %
              engine_ring_samples;
  if (n > engine_frame_samples) n = engine_frame_samples;
  if (!engine_models_built) engine_models_build();
  if (n > 0) {
    engine_synthesise(v, b, n);
    engine_stream(v, n);
  }

  dBodyID body = bike_main_body(b);
  const dReal *p = dBodyGetPosition(body), *velocity = dBodyGetLinearVel(body);
  float to_eye[3], bike_velocity[3];
  for (int i = 0; i < 3; i++) {
    to_eye[i] = camera_eye[i] - (float)p[i];
    bike_velocity[i] = (float)velocity[i];
  }
  float distance2 = to_eye[0] * to_eye[0] + to_eye[1] * to_eye[1] + to_eye[2] * to_eye[2];
  float distance = sqrtf(distance2);
  int apart = distance2 >= engine_close2;
  float ratio = apart ? engine_doppler(to_eye, distance, bike_velocity) : 1.0f;
  float falloff = (distance - 1) / 48 + 1;
  if (!(falloff >= 1)) falloff = 1;
  int32_t level = clamp_to_int((double)(volume * v->gain * 32767 / falloff), 0, 32767);
  int32_t rate = clamp_to_int((double)ratio * engine_sample_rate, 100, 1000000);
  float pan = 0;
  if (apart)
    pan = -(to_eye[0] * camera_rot[0] + to_eye[1] * camera_rot[3] + to_eye[2] * camera_rot[6]) / distance * 32767;
  vemo_sound_set_rate(v->voice, rate);
  vemo_sound_set_volume(v->voice, level);
  vemo_sound_set_pan(v->voice, clamp_to_int(pan, -32767, 32767));
}
