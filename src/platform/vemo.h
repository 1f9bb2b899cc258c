// The VEMO platform layer: the only interface through which the game reaches the
// operating system. Backends live in their own files beside this header (posix_*,
// sdl_*); the logic that is the layer's own (log choice, option syntax, sleep) is
// plain code.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/vemo_array.h"

#define VEMO_BANNER "VEMO 0.31"

// Log, errors and options.
void vemo_log(const char *format, ...) __attribute__((format(printf, 1, 2)));
// The "[h:mm:ss.hh] " stamp of a log line; hours are not wrapped at 24.
void vemo_log_stamp(char *out, size_t size, int32_t seconds, int32_t microseconds);
void vemo_error(const char *text);
const char *vemo_last_error(void);
int vemo_option_bool(const char *name, int default_value);
int vemo_option_int(const char *name, int default_value);

// Time: a monotonic millisecond clock with a free origin.
uint64_t vemo_clock_ms(void);
int vemo_time(int32_t *seconds, int32_t *microseconds);
void vemo_sleep(int32_t seconds, int32_t microseconds);

// Recursive mutexes; the thread holding one may take it again.
struct vemo_mutex;
vemo_mutex *vemo_mutex_create(void);
int vemo_mutex_lock(vemo_mutex *m);
void vemo_mutex_unlock(vemo_mutex *m);
void vemo_mutex_close(vemo_mutex *m);

// Modal message box for fatal errors; falls back to standard error without a display.
void vemo_message_box(const char *title, const char *format, ...) __attribute__((format(printf, 2, 3)));

#include "platform/vemo_audio.h"
#include "platform/vemo_input.h"
#include "platform/vemo_window.h"
