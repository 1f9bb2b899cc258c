// The choice of the audio driver and the sound calls, forwarded to the open driver's
// table. With no driver open the calls do nothing, so a silent game never reaches a
// missing device.
#include "platform/vemo.h"
#include "platform/vemo_audio_drivers.h"

// Opening a driver stores its table in this one pointer, and the other calls go through it until
// the close clears it. Both ways of opening refuse while it is set, so a new driver needs a close
// first. A sound carries no mark of its driver here: use it only while the driver that made it is
// open.
const vemo_audio_driver *vemo_audio_driver_active;

static void *audio_try(const vemo_audio_driver *driver, vemo_window *window) {
  void *handle = driver->open(window);
  // Set only on success, so after a failed open the pointer stays null and the next driver can be
  // tried.
  if (handle) vemo_audio_driver_active = driver;
  return handle;
}

void *vemo_audio_open(vemo_window *window) {
  // A second open gets null, not the handle already in use.
  if (vemo_audio_driver_active) return nullptr;
  void *handle = nullptr;
  if (vemo_option_bool("dsnd", 1)) handle = audio_try(&vemo_dsound_driver, window);
  // Reached with no handle, whether "dsnd" was off or its driver failed; with both options off the
  // result is null.
  if (!handle && vemo_option_bool("waveout", 1)) handle = audio_try(&vemo_waveout_driver, window);
  return handle;
}

void *vemo_audio_open_readback(vemo_window *window, int32_t rate, int32_t samples) {
  if (vemo_audio_driver_active) return nullptr;
  void *handle = vemo_readback_driver.open_memory(window, rate, samples);
  if (handle) vemo_audio_driver_active = &vemo_readback_driver;
  return handle;
}

void vemo_audio_close(void *handle) {
  if (!vemo_audio_driver_active) return;
  // The pointer is cleared only after the driver's close returns, as the call itself goes through
  // it.
  vemo_audio_driver_active->close(handle);
  vemo_audio_driver_active = nullptr;
}

int vemo_audio_update(void *handle) { return vemo_audio_driver_active ? vemo_audio_driver_active->update(handle) : 0; }

uint8_t *vemo_audio_read_back(void *handle) {
  return vemo_audio_driver_active ? vemo_audio_driver_active->read_back(handle) : nullptr;
}

vemo_sound *vemo_sound_create(void *handle, int32_t count, const uint8_t *samples, int32_t rate) {
  return vemo_audio_driver_active ? vemo_audio_driver_active->sound_create(handle, count, samples, rate) : nullptr;
}

vemo_sound *vemo_sound_clone(vemo_sound *sound) {
  // The test for a null sound lets callers pass on the result of a failed create or clone
  // unchecked.
  return vemo_audio_driver_active && sound ? vemo_audio_driver_active->sound_clone(sound) : nullptr;
}

void vemo_sound_free(vemo_sound *sound) {
  if (vemo_audio_driver_active && sound) vemo_audio_driver_active->sound_free(sound);
}

int vemo_sound_play(vemo_sound *sound) {
  return vemo_audio_driver_active && sound ? vemo_audio_driver_active->play(sound) : 0;
}

void vemo_sound_stop(vemo_sound *sound) {
  if (vemo_audio_driver_active && sound) vemo_audio_driver_active->stop(sound);
}

void vemo_sound_set_rate(vemo_sound *sound, int32_t rate) {
  if (vemo_audio_driver_active && sound) vemo_audio_driver_active->set_rate(sound, rate);
}

void vemo_sound_set_volume(vemo_sound *sound, int32_t volume) {
  if (vemo_audio_driver_active && sound) vemo_audio_driver_active->set_volume(sound, volume);
}

void vemo_sound_set_pan(vemo_sound *sound, int32_t pan) {
  if (vemo_audio_driver_active && sound) vemo_audio_driver_active->set_pan(sound, pan);
}

void vemo_sound_set_loop(vemo_sound *sound, int32_t loop) {
  if (vemo_audio_driver_active && sound) vemo_audio_driver_active->set_loop(sound, loop);
}

int32_t vemo_sound_position(vemo_sound *sound) {
  // 0 is also the offset of a sound at its start, so it doesn't prove that a driver is open.
  return vemo_audio_driver_active && sound ? vemo_audio_driver_active->position(sound) : 0;
}

int vemo_sound_write(vemo_sound *sound, int32_t count, const uint8_t *samples, int32_t offset) {
  return vemo_audio_driver_active && sound ? vemo_audio_driver_active->write(sound, count, samples, offset) : 0;
}
