// Mixing one fragment: the level lists from loud to quiet within the voice budget,
// every channel through its level's lookup table, a level change held back until
// the waveform next changes sign, and the sums clamped to unsigned 8-bit output.
#include <cstring>

#include "platform/vemo_mixer.h"

static const uint32_t fraction_mask = 0x7FFFFFFF;  // 31 fraction bits of a position

// Sample byte m (signed value m - 128) at level i; level 0 is silent.
struct level_tables {
  int8_t value[vemo_mixer_levels][256];
};

static constexpr level_tables level_tables_build(void) {
  level_tables t{};
  for (int level = 1; level < vemo_mixer_levels; level++) {
    for (int m = 0; m < 256; m++) {
      int x = m - 128;
      int magnitude = x == -128 ? 127 * level / 32 : x == 0 ? 0 : ((x < 0 ? -x : x) - 1) * level / 32;
      t.value[level][m] = (int8_t)(x < 0 ? -magnitude : magnitude);
    }
  }
  return t;
}

static constexpr level_tables level_table = level_tables_build();

// Source samples per output sample: a whole part and a 31-bit fraction. The fraction
// is formed in 64 bits: (rate mod output rate) << 31 overflows 32.
struct mix_step {
  int64_t whole;
  uint32_t fraction;
};

// Where a channel is in its data while one fragment is mixed.
struct mix_cursor {
  const uint8_t *data;  // the voice's samples
  int64_t length;       // samples
  int64_t offset;       // current sample
  uint32_t fraction;    // between samples, 31 bits
  mix_step step;        // per output sample
};

static mix_step sound_step(const vemo_sound *sound) {
  mix_step step;
  step.whole = sound->rate / sound->output_rate;
  step.fraction =
      (uint32_t)(((uint64_t)(sound->rate % sound->output_rate) << 31) / (uint64_t)sound->output_rate);
  return step;
}

// Steps one output sample on; 1 when that passed the end of the data. A step longer
// than the data wraps as often as it needs.
static int cursor_advance(mix_cursor *c) {
  c->fraction += c->step.fraction;
  c->offset += c->step.whole + (c->fraction >> 31);
  c->fraction &= fraction_mask;
  if (c->offset < c->length) return 0;
  c->offset %= c->length;
  return 1;
}

// Adds samples at the old level up to the next change of sign (not included), the end
// of the data or the end of the buffer. Returns the samples added.
static int32_t cursor_fade(mix_cursor *c, int32_t *sums, int32_t count, const int8_t *table, int *data_end) {
  uint8_t sign = c->data[c->offset] & 0x80;
  int32_t i = 0;
  while (i < count) {
    uint8_t sample = c->data[c->offset];
    if ((sample ^ sign) & 0x80) break;
    sums[i++] += table[sample];
    if (cursor_advance(c)) {
      *data_end = 1;
      break;
    }
  }
  return i;
}

// 1 when a voice that does not loop reached its end.
static int cursor_mix(mix_cursor *c, int32_t *sums, int32_t count, const int8_t *table, int loop) {
  for (int32_t i = 0; i < count; i++) {
    sums[i] += table[c->data[c->offset]];
    if (cursor_advance(c) && !loop) return 1;
  }
  return 0;
}

// Moves on as if count samples had been mixed; whole and fraction products stay below
// 2^62 for any 32-bit rate and count.
static int cursor_skip(mix_cursor *c, int32_t count, int loop) {
  uint64_t fraction = (uint64_t)c->fraction + (uint64_t)c->step.fraction * (uint64_t)count;
  uint64_t offset = (uint64_t)c->offset + (uint64_t)c->step.whole * (uint64_t)count + (fraction >> 31);
  c->fraction = (uint32_t)(fraction & fraction_mask);
  if (offset >= (uint64_t)c->length) {
    if (!loop) return 1;
    offset %= (uint64_t)c->length;
  }
  c->offset = (int64_t)offset;
  return 0;
}

// One channel entry over a fragment. An entry whose level changes, or that restarts,
// first plays out its half-wave at the level it was heard at, so the change makes no
// click; an entry not heard (beyond the budget, stopped, or at level 0) only moves on.
static void vemo_mixer_mix_voice(vemo_mixer *mixer, vemo_channel_entry *entry, int32_t *sums, int audible) {
  vemo_sound *sound = entry->voice;
  uint32_t flags = sound->flags;
  int loop = (flags & vemo_sound_loop) != 0;
  int restart = (flags & vemo_sound_restart) != 0;
  int32_t level = audible && !(flags & vemo_sound_ended) ? entry->level : 0;
  int32_t old = entry->level_used;
  mix_cursor c = {sound->data->samples, sound->data->length, entry->offset, entry->fraction, sound_step(sound)};
  int32_t done = 0;
  int finished = 0;
  if ((level != old || restart) && old != 0) {
    int data_end = 0;
    done = cursor_fade(&c, sums, mixer->samples, level_table.value[old], &data_end);
    finished = data_end && !loop && !restart;
  }
  if (restart) c.offset = 0, c.fraction = 0;
  if (!finished) {
    if (level != 0)
      finished = cursor_mix(&c, sums + done, mixer->samples - done, level_table.value[level], loop);
    else
      finished = cursor_skip(&c, mixer->samples - done, loop);
  }
  if (finished) {
    sound->flags |= vemo_sound_finished;
    c.offset = 0, c.fraction = 0;
  }
  entry->offset = (int32_t)c.offset;
  entry->fraction = c.fraction;
  entry->level_used = level;
}

// Loudest levels first, left and right lists side by side, so the budget goes to the
// loudest channel entries; the rest only move on.
static void mix_levels(vemo_mixer *mixer) {
  int32_t budget = mixer->budget;
  for (int level = vemo_mixer_levels - 1; level >= 0; level--) {
    vemo_channel_entry *left = mixer->left_levels[level];
    vemo_channel_entry *right = mixer->right_levels[level];
    while (left || right) {
      if (left) {
        int audible = level >= 1 && budget > 0;
        budget -= audible;
        vemo_mixer_mix_voice(mixer, left, mixer->mix_left, audible);
        left = left->next;
      }
      if (right) {
        int audible = level >= 1 && budget > 0;
        budget -= audible;
        vemo_mixer_mix_voice(mixer, right, mixer->mix_right, audible);
        right = right->next;
      }
    }
  }
}

// A voice ends when it was stopped or when its data ran out in this fragment.
static void settle_voices(vemo_mixer *mixer) {
  for (int level = 0; level < vemo_mixer_levels; level++) {
    vemo_channel_entry *next = nullptr;
    for (vemo_channel_entry *entry = mixer->left_levels[level]; entry; entry = next) {
      next = entry->next;
      vemo_sound *sound = entry->voice;
      sound->flags &= ~(uint32_t)vemo_sound_restart;
      sound->right.offset = sound->left.offset;
      sound->right.fraction = sound->left.fraction;
      if (sound->flags & (vemo_sound_ended | vemo_sound_finished)) {
        vemo_mixer_unlink(sound);
        sound->flags &= ~(uint32_t)(vemo_sound_playing | vemo_sound_finished);
        sound->flags |= vemo_sound_ended;
      }
    }
  }
}

static uint8_t sum_to_byte(int32_t sum) { return (uint8_t)((sum < -128 ? -128 : sum > 127 ? 127 : sum) + 128); }

void vemo_mixer_mix_fragment(vemo_mixer *mixer) {
  int32_t n = mixer->samples;
  memset(mixer->mix_left, 0, (size_t)n * sizeof(int32_t));
  if (mixer->stereo) memset(mixer->mix_right, 0, (size_t)n * sizeof(int32_t));
  mix_levels(mixer);
  settle_voices(mixer);
  uint8_t *out = mixer->output;
  if (mixer->stereo) {
    for (int32_t i = 0; i < n; i++) {
      out[2 * i] = sum_to_byte(mixer->mix_left[i]);
      out[2 * i + 1] = sum_to_byte(mixer->mix_right[i]);
    }
  } else {
    for (int32_t i = 0; i < n; i++) out[i] = sum_to_byte(mixer->mix_left[i]);
  }
}
