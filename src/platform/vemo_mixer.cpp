// The mixer's voices: creation with resampling to the output rate, shared sample data,
// volume and pan turned into the level each channel is listed under, and writes into
// a voice that may be playing.
#include "platform/vemo_mixer.h"

#include <cstdlib>
#include <cstring>

#include "platform/vemo_audio_drivers.h"

// Creates and controls the voices of a mixer and keeps the playing ones on lists grouped by
// channel level. A voice has a left entry and, on stereo output, a right one, each linked under
// its current level, so a level may change only while the voice is unlinked. Play links a voice,
// while stop just flags it as ended. Clones share one reference-counted block of samples,
// converted to the output rate when the sound was created.
void vemo_mixer_init(vemo_mixer *mixer, uint8_t *output, int32_t *mix_left, int32_t *mix_right, int32_t stereo,
                     int32_t rate, int32_t samples, int32_t budget) {
  memset(mixer, 0, sizeof *mixer);
  mixer->output = output;
  mixer->mix_left = mix_left;
  mixer->mix_right = mix_right;
  mixer->budget = budget;
  mixer->stereo = stereo ? 1 : 0;
  mixer->rate = rate;
  mixer->samples = samples;
}

static void entry_push(vemo_channel_entry **head, vemo_channel_entry *entry) {
  entry->prev = nullptr;
  entry->next = *head;
  if (*head) (*head)->prev = entry;
  *head = entry;
}

// The entry must be on the list given by head: with no predecessor it is taken to be the first,
// and the head is overwritten.
static void entry_remove(vemo_channel_entry **head, vemo_channel_entry *entry) {
  if (entry->prev)
    entry->prev->next = entry->next;
  else
    *head = entry->next;
  if (entry->next) entry->next->prev = entry->prev;
  entry->next = entry->prev = nullptr;
}

void vemo_mixer_link(vemo_sound *sound) {
  vemo_mixer *mixer = sound->mixer;
  entry_push(&mixer->left_levels[sound->left.level], &sound->left);
  if (sound->flags & vemo_sound_stereo) entry_push(&mixer->right_levels[sound->right.level], &sound->right);
}

void vemo_mixer_unlink(vemo_sound *sound) {
  vemo_mixer *mixer = sound->mixer;
  entry_remove(&mixer->left_levels[sound->left.level], &sound->left);
  if (sound->flags & vemo_sound_stereo) entry_remove(&mixer->right_levels[sound->right.level], &sound->right);
}

// Both products stay below 2^31, so the levels are 0..31.
static void sound_apply_levels(vemo_sound *sound) {
  // At full volume 0x7FFF, pan 0 gives 0x7FFF * 0x7FFF >> 26 = 15 on the left and also 15 on the
  // right; pan -0x8000 gives 31 and 0.
  uint32_t volume = (uint32_t)sound->volume;
  sound->left.level = (int32_t)(((uint32_t)(0x7FFF - sound->pan) * volume) >> 26);
  sound->right.level = (int32_t)((volume * (uint32_t)(sound->pan + 0x8000)) >> 26);
}

vemo_sound *vemo_mixer_sound_create(vemo_mixer *mixer, int32_t count, const uint8_t *samples, int32_t rate) {
  if (count <= 0 || rate < 0) return nullptr;
  // A rate of 0 means the samples are taken as already at the output rate. Otherwise 1000 samples
  // at 11025 become 4000 at 44100; the 64-bit product avoids overflow before the division.
  int64_t length = rate == 0 ? count : (int64_t)count * mixer->rate / rate;
  if (length <= 0 || length > INT32_MAX) return nullptr;
  vemo_sound_data *data = (vemo_sound_data *)malloc(sizeof(vemo_sound_data) + (size_t)length);
  vemo_sound *sound = (vemo_sound *)calloc(1, sizeof *sound);
  if (!data || !sound) {
    free(data);
    free(sound);
    return nullptr;
  }
  data->references = 1;
  data->length = (int32_t)length;
  // Nearest lower source sample, no interpolation: sample k is source k × count / length.
  for (int64_t k = 0; k < length; k++) data->samples[k] = samples[k * count / length];
  sound->left.voice = sound->right.voice = sound;
  sound->output_rate = mixer->rate;
  sound->rate = mixer->rate;
  sound->volume = 0x7FFF;
  sound->flags = mixer->stereo ? vemo_sound_stereo : 0;
  sound->data = data;
  sound->mixer = mixer;
  vemo_mixer_set_pan(sound, 0);
  return sound;
}

vemo_sound *vemo_mixer_sound_clone(vemo_sound *sound) {
  vemo_sound *clone = (vemo_sound *)malloc(sizeof *clone);
  if (!clone) return nullptr;
  *clone = *sound;
  clone->flags &= ~(uint32_t)(vemo_sound_playing | vemo_sound_restart | vemo_sound_ended | vemo_sound_finished);
  // The copied entries still point at the original voice and its list neighbours, so they are
  // reset before the clone can be linked.
  vemo_channel_entry *entries[2] = {&clone->left, &clone->right};
  for (vemo_channel_entry *entry : entries) {
    entry->voice = clone;
    entry->next = entry->prev = nullptr;
    entry->level_used = 0;
  }
  clone->data->references++;
  return clone;
}

void vemo_mixer_sound_free(vemo_sound *sound) {
  if (!sound) return;
  // The level lists point into this record, so it must leave them before it is freed.
  if (sound->flags & vemo_sound_playing) vemo_mixer_unlink(sound);
  if (--sound->data->references == 0) free(sound->data);
  free(sound);
}

// Playing a voice that plays already restarts it at the next fragment.
int vemo_mixer_play(vemo_sound *sound) {
  sound->flags |= vemo_sound_restart;
  sound->flags &= ~(uint32_t)(vemo_sound_ended | vemo_sound_finished);
  // A voice already playing is on its lists, and linking it again would corrupt them.
  if (!(sound->flags & vemo_sound_playing)) {
    sound->flags |= vemo_sound_playing;
    vemo_mixer_link(sound);
  }
  return 1;
}

void vemo_mixer_stop(vemo_sound *sound) { sound->flags |= vemo_sound_ended; }

// A negative rate would step backwards out of the data; it stands still instead.
void vemo_mixer_set_rate(vemo_sound *sound, int32_t rate) { sound->rate = rate < 0 ? 0 : rate; }

void vemo_mixer_set_volume(vemo_sound *sound, int32_t volume) {
  int playing = (sound->flags & vemo_sound_playing) != 0;
  // Unlinking uses the current level to find the list head, so it has to come before the levels
  // are recalculated.
  if (playing) vemo_mixer_unlink(sound);
  sound->volume = volume < 0 ? 0 : volume > 0x7FFF ? 0x7FFF : volume;
  sound_apply_levels(sound);
  if (playing) vemo_mixer_link(sound);
}

// On mono output the one channel is the left one, so every voice is panned fully to it.
void vemo_mixer_set_pan(vemo_sound *sound, int32_t pan) {
  if (!(sound->flags & vemo_sound_stereo))
    sound->pan = -0x8000;
  else
    sound->pan = pan < -0x8000 ? -0x8000 : pan > 0x7FFF ? 0x7FFF : pan;
  vemo_mixer_set_volume(sound, sound->volume);
}

void vemo_mixer_set_loop(vemo_sound *sound, int32_t loop) {
  if (loop)
    sound->flags |= vemo_sound_loop;
  else
    sound->flags &= ~(uint32_t)vemo_sound_loop;
}

int32_t vemo_mixer_position(vemo_sound *sound) {
  if ((sound->flags & (vemo_sound_playing | vemo_sound_restart)) != vemo_sound_playing) return 0;
  return sound->left.offset;
}

void vemo_ring_write(uint8_t *ring, int32_t length, int32_t count, const uint8_t *samples, int32_t offset) {
  if (count <= 0) return;
  int64_t at = offset;
  // Only the last length bytes would survive: in a ring of 8, writing 10 at offset 3 skips 2 and
  // writes 8 from position 5, three up to the end and five from the start.
  if (count > length) {
    samples += count - length;
    at += count - length;
    count = length;
  }
  at %= length;
  // The remainder keeps the sign of a negative offset: -1 in a ring of 8 becomes 7.
  if (at < 0) at += length;
  int32_t first = count < length - at ? count : (int32_t)(length - at);
  memcpy(ring + at, samples, (size_t)first);
  memcpy(ring, samples + first, (size_t)(count - first));
}

// Offsets count samples at the output rate, and clones sharing the data get the change too.
int vemo_mixer_write(vemo_sound *sound, int32_t count, const uint8_t *samples, int32_t offset) {
  vemo_ring_write(sound->data->samples, sound->data->length, count, samples, offset);
  return 1;
}
