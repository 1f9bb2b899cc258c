// Volume and pan of an OpenAL sound: the decibel law of the sound calls (a centred
// sound 6 dB below one panned fully aside, the far speaker cut by the pan's decibels)
// and where OpenAL must place a source, and how loud, for its speakers to get those
// gains.
#include <cmath>

#include "platform/vemo_audio_drivers.h"

// T[i] = 2000 log10(i / 1024) truncated, T[0] = -10000 (silence), T[1024] = 0.
struct db_table {
  int32_t value[1025];
};

static db_table db_table_build(void) {
  db_table t;
  t.value[0] = -10000;
  for (int i = 1; i < 1024; i++) t.value[i] = (int32_t)(2000.0 * std::log10(i / 1024.0));
  t.value[1024] = 0;
  return t;
}

int32_t vemo_dsound_db(int32_t level) {
  static const db_table table = db_table_build();
  if (level < 0) return -10000;
  if (level > 0x7FFF) return 0;
  const int32_t *t = table.value + level / 32;
  return t[0] + (((t[1] - t[0]) * (level % 32)) >> 5);
}

static float db_to_gain(int32_t hundredths) {
  return hundredths <= -10000 ? 0.0f : (float)std::pow(10.0, hundredths / 2000.0);
}

vemo_dsound_gains vemo_dsound_gains_for(int32_t volume, int32_t pan) {
  int32_t magnitude = pan < 0 ? -pan : pan;
  float gain = db_to_gain(vemo_dsound_db(((magnitude / 2 + 0x4000) * volume) / 0x8000));
  vemo_dsound_gains g = {gain, gain};
  if (pan < 0)
    g.right *= db_to_gain(vemo_dsound_db(pan + 0x7FFF));
  else
    g.left *= db_to_gain(vemo_dsound_db(0x7FFF - pan));
  return g;
}

// OpenAL Soft's stereo pan-pot (its default for two speakers) turns a source at
// azimuth a into the angle t = 1.5 a (full to one side from 60 degrees on) and gives
// the near speaker 0.5 + 0.5 sin t + k cos t and the far one 0.5 - 0.5 sin t + k cos t.
static const double panpot_spread = 0.0956611;  // k
static const double panpot_widening = 1.5;

vemo_openal_placement vemo_openal_place(vemo_dsound_gains gains) {
  double near = gains.left > gains.right ? gains.left : gains.right;
  double far = gains.left > gains.right ? gains.right : gains.left;
  vemo_openal_placement place = {0.0f, 0.0f};
  if (near <= 0.0) return place;
  // far / near = r solves to B sin t - C cos t = A, that is sqrt(B² + C²) sin(t - d) = A.
  double r = far / near;
  double a = 0.5 * (1.0 - r), b = 0.5 * (1.0 + r), c = panpot_spread * (1.0 - r);
  double t = std::atan2(c, b) + std::asin(a / std::sqrt(b * b + c * c));
  double near_gain = 0.5 + 0.5 * std::sin(t) + panpot_spread * std::cos(t);
  place.gain = (float)(near / near_gain);
  place.azimuth = (float)((gains.right > gains.left ? t : -t) / panpot_widening);
  return place;
}
