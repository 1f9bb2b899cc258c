// The DirectSound driver on OpenAL: every sound is a source on its own buffer and the
// library mixes. A sound is written while it plays through its buffer's storage,
// mapped for good (OpenAL Soft's map-buffer extension); a library without it does not
// open, and vemo_audio_open falls back to the SDL driver.
#include <AL/al.h>
#include <AL/alc.h>

#include <cmath>
#include <cstdlib>

#include "platform/vemo_audio_drivers.h"

typedef unsigned int map_bits;
typedef void(AL_APIENTRY *buffer_storage_fn)(ALuint, ALenum, const ALvoid *, ALsizei, ALsizei, map_bits);
typedef void *(AL_APIENTRY *buffer_map_fn)(ALuint, ALsizei, ALsizei, map_bits);
typedef void(AL_APIENTRY *buffer_unmap_fn)(ALuint);
typedef void(AL_APIENTRY *buffer_flush_fn)(ALuint, ALsizei, ALsizei);

static const map_bits map_write = 0x2, map_persistent = 0x4;
static const ALsizei unset_rate = 22050;  // what a sound made with rate 0 plays at until its rate is set

struct vemo_dsound {
  ALCdevice *device;                 // the default output
  ALCcontext *context;               // current for the whole process while open
  buffer_storage_fn buffer_storage;  // makes a buffer whose storage can stay mapped
  buffer_map_fn buffer_map;
  buffer_unmap_fn buffer_unmap;
  buffer_flush_fn buffer_flush;      // makes written samples visible to the mixer
};

// The samples, shared by a sound and its clones.
struct dsound_data {
  int32_t references;  // sounds using the buffer
  int32_t length;      // samples
  ALuint buffer;       // 8-bit mono at the rate the sound was made with
  uint8_t *samples;    // the buffer's own storage, mapped for writing while it plays
};

struct dsound_voice {
  vemo_dsound *driver;   // that made it
  ALuint source;         // plays the data's buffer
  dsound_data *data;     // shared with clones
  int32_t volume;        // 0..0x7FFF
  int32_t pan;           // -0x7FFF..0x7FFF
  int32_t loop;          // applies at the next play
  int32_t rate_control;  // made with rate 0, so its rate can be set
};

static dsound_voice *voice_of(vemo_sound *sound) { return (dsound_voice *)sound; }

static void *vemo_dsound_open(vemo_window *window) {
  vemo_dsound *d = (vemo_dsound *)calloc(1, sizeof *d);
  if (!d) return nullptr;
  d->device = alcOpenDevice(nullptr);
  if (d->device) d->context = alcCreateContext(d->device, nullptr);
  if (d->context && alcMakeContextCurrent(d->context) &&
      (alIsExtensionPresent("AL_SOFT_map_buffer") || alIsExtensionPresent("AL_SOFTX_map_buffer"))) {
    d->buffer_storage = (buffer_storage_fn)alGetProcAddress("alBufferStorageSOFT");
    d->buffer_map = (buffer_map_fn)alGetProcAddress("alMapBufferSOFT");
    d->buffer_unmap = (buffer_unmap_fn)alGetProcAddress("alUnmapBufferSOFT");
    d->buffer_flush = (buffer_flush_fn)alGetProcAddress("alFlushMappedBufferSOFT");
    if (d->buffer_storage && d->buffer_map && d->buffer_unmap && d->buffer_flush) return d;
  }
  if (d->context) {
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(d->context);
  }
  if (d->device) alcCloseDevice(d->device);
  free(d);
  return nullptr;
}

static void vemo_dsound_close(void *handle) {
  vemo_dsound *d = (vemo_dsound *)handle;
  alcMakeContextCurrent(nullptr);
  alcDestroyContext(d->context);
  alcCloseDevice(d->device);
  free(d);
}

static int dsound_update(void *handle) { return 1; }
static void *null_open_memory(vemo_window *window, int32_t rate, int32_t samples) { return nullptr; }
static uint8_t *dsound_read_back(void *handle) { return nullptr; }

// The speakers' gains of the volume and pan, given by the source's gain and direction.
static void voice_apply_levels(dsound_voice *v) {
  vemo_openal_placement place = vemo_openal_place(vemo_dsound_gains_for(v->volume, v->pan));
  alSourcef(v->source, AL_GAIN, place.gain);
  alSource3f(v->source, AL_POSITION, std::sin(place.azimuth), 0.0f, -std::cos(place.azimuth));
}

// A source that plays the data as it is, placed beside the listener whatever it moves.
static int voice_make_source(dsound_voice *v) {
  alGenSources(1, &v->source);
  alSourcei(v->source, AL_BUFFER, (ALint)v->data->buffer);
  alSourcei(v->source, AL_SOURCE_RELATIVE, AL_TRUE);
  alSourcef(v->source, AL_ROLLOFF_FACTOR, 0.0f);
  voice_apply_levels(v);
  return alGetError() == AL_NO_ERROR;
}

static void data_release(vemo_dsound *d, dsound_data *data) {
  if (--data->references > 0) return;
  if (data->samples) d->buffer_unmap(data->buffer);
  alDeleteBuffers(1, &data->buffer);
  free(data);
}

static void voice_release(dsound_voice *v) {
  if (v->source) alDeleteSources(1, &v->source);
  data_release(v->driver, v->data);
  free(v);
}

static vemo_sound *dsound_sound_create(void *handle, int32_t count, const uint8_t *samples, int32_t rate) {
  vemo_dsound *d = (vemo_dsound *)handle;
  if (count <= 0 || rate < 0) return nullptr;
  dsound_voice *v = (dsound_voice *)calloc(1, sizeof *v);
  dsound_data *data = (dsound_data *)calloc(1, sizeof *data);
  if (!v || !data) {
    free(v);
    free(data);
    return nullptr;
  }
  alGetError();
  data->references = 1;
  data->length = count;
  alGenBuffers(1, &data->buffer);
  d->buffer_storage(data->buffer, AL_FORMAT_MONO8, samples, count, rate ? rate : unset_rate,
                    map_write | map_persistent);
  data->samples = (uint8_t *)d->buffer_map(data->buffer, 0, count, map_write | map_persistent);
  v->driver = d;
  v->data = data;
  v->volume = 0x7FFF;
  v->rate_control = rate == 0;
  if (alGetError() != AL_NO_ERROR || !data->samples || !voice_make_source(v)) {
    voice_release(v);
    return nullptr;
  }
  return (vemo_sound *)v;
}

static vemo_sound *dsound_sound_clone(vemo_sound *sound) {
  dsound_voice *original = voice_of(sound);
  dsound_voice *v = (dsound_voice *)malloc(sizeof *v);
  if (!v) return nullptr;
  *v = *original;
  v->source = 0;
  v->data->references++;
  alGetError();
  ALfloat pitch = 1.0f;
  alGetSourcef(original->source, AL_PITCH, &pitch);
  if (!voice_make_source(v)) {
    voice_release(v);
    return nullptr;
  }
  alSourcef(v->source, AL_PITCH, pitch);
  return (vemo_sound *)v;
}

static void dsound_sound_free(vemo_sound *sound) {
  if (sound) voice_release(voice_of(sound));
}

static int dsound_sound_play(vemo_sound *sound) {
  dsound_voice *v = voice_of(sound);
  alGetError();
  alSourcei(v->source, AL_LOOPING, v->loop ? AL_TRUE : AL_FALSE);
  alSourceRewind(v->source);
  alSourcePlay(v->source);
  return alGetError() == AL_NO_ERROR;
}

// Like a DirectSound buffer, a stopped sound keeps its position.
static void dsound_sound_stop(vemo_sound *sound) { alSourcePause(voice_of(sound)->source); }

// Only a sound made with rate 0 can change its rate; 0 gives back the rate it was made at.
static void dsound_sound_set_rate(vemo_sound *sound, int32_t rate) {
  dsound_voice *v = voice_of(sound);
  if (!v->rate_control) return;
  alSourcef(v->source, AL_PITCH, rate > 0 ? (ALfloat)rate / unset_rate : 1.0f);
}

static void dsound_sound_set_volume(vemo_sound *sound, int32_t volume) {
  dsound_voice *v = voice_of(sound);
  v->volume = volume < 0 ? 0 : volume > 0x7FFF ? 0x7FFF : volume;
  voice_apply_levels(v);
}

static void dsound_sound_set_pan(vemo_sound *sound, int32_t pan) {
  dsound_voice *v = voice_of(sound);
  v->pan = pan < -0x7FFF ? -0x7FFF : pan > 0x7FFF ? 0x7FFF : pan;
  voice_apply_levels(v);
}

static void dsound_sound_set_loop(vemo_sound *sound, int32_t loop) { voice_of(sound)->loop = loop != 0; }

static int32_t dsound_sound_position(vemo_sound *sound) {
  ALint offset = 0;
  alGetError();
  alGetSourcei(voice_of(sound)->source, AL_SAMPLE_OFFSET, &offset);
  return alGetError() == AL_NO_ERROR ? offset : 0;
}

static int dsound_sound_write(vemo_sound *sound, int32_t count, const uint8_t *samples, int32_t offset) {
  dsound_voice *v = voice_of(sound);
  vemo_ring_write(v->data->samples, v->data->length, count, samples, offset);
  alGetError();
  v->driver->buffer_flush(v->data->buffer, 0, v->data->length);
  return alGetError() == AL_NO_ERROR;
}

const vemo_audio_driver vemo_dsound_driver = {
    vemo_dsound_open,
    null_open_memory,
    vemo_dsound_close,
    dsound_update,
    dsound_read_back,
    dsound_sound_create,
    dsound_sound_clone,
    dsound_sound_free,
    dsound_sound_play,
    dsound_sound_stop,
    dsound_sound_set_rate,
    dsound_sound_set_volume,
    dsound_sound_set_pan,
    dsound_sound_set_loop,
    dsound_sound_position,
    dsound_sound_write,
};
