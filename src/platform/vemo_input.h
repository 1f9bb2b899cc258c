// Input of the VEMO layer: every key, mouse button, device button and the close
// request reaches the game as one event code with a pressed flag and a time stamp,
// queued in its window; codes have names so bindings can be stored as text; analogue
// inputs are read through axis handles of the window's input devices.
#pragma once

#include <cstdint>

struct vemo_window;

// Event codes. 0..255 are typed characters (presses only).
#define VEMO_KEY_BASE 0x1000      // + the PC set-1 scan code, 0x100 added for extended keys
#define VEMO_KEY_LAST 0x11FF
#define VEMO_MOUSE_LEFT 0x2000    // the window's mouse buttons
#define VEMO_MOUSE_MIDDLE 0x2001
#define VEMO_MOUSE_RIGHT 0x2002
#define VEMO_CLOSE_EVENT 0xDEAD   // the window was asked to close
// A device button is its device code (bits 16..30) or'd with the button index.
#define VEMO_DEVICE_CODE_MASK 0xFFFF0000u
// In the queue, bit 31 of a code marks a release.
#define VEMO_EVENT_RELEASED 0x80000000u

enum { vemo_event_queue_size = 256 };

// Events in time-stamp order; equal stamps keep their arrival order.
struct vemo_event_queue {
  int32_t head;                                // index of the oldest event (0..255)
  int32_t count;                               // events queued (0..256)
  uint32_t codes[vemo_event_queue_size];       // event code, bit 31 set for a release
  int32_t seconds[vemo_event_queue_size];      // stamp: whole seconds of vemo_time
  int32_t microseconds[vemo_event_queue_size]; // stamp: microseconds (0..999999)
};

// One input device on its window's list, newest first.
struct vemo_device {
  vemo_device *next;     // next device on the list
  vemo_window *window;   // the window whose list holds it
  const char *name;      // unique on the list; name parsing matches at most 63 characters
  uint32_t code;         // 15-bit hash of the name shifted left 16, unique on the list
  int32_t references;    // axis handles open on the device
  int32_t active;        // a button was bound by name: the device is polled for events
  int32_t button_count;  // buttons that produce events
  int32_t axis_count;    // axes that can be read
  int (*activate)(vemo_device *device);           // for buttons; returns the active value
  int (*open_axes)(vemo_device *device);          // 1 when the axes can be read
  void (*release)(vemo_device *device);           // the last axis handle was dropped
  int32_t (*read_axis)(vemo_device *device, int32_t axis);
  void (*poll)(vemo_device *device);              // posts the events of changed buttons
  void (*destroy)(vemo_device *device);           // closes the device and frees the record
};

// An open axis; holds one reference on its device.
struct vemo_axis {
  vemo_device *device;  // the device the axis belongs to
  int32_t index;        // axis index on the device
};

// Events of a window, pushed and taken under its input mutex. The polls first
// dispatch the window's pending messages (or only yield when a message thread owns
// the window); when no event is queued they poll every active device and look again.
int vemo_poll_event(vemo_window *window, int32_t *code, int32_t *pressed);
int vemo_poll_event_stamped(vemo_window *window, int32_t *code, int32_t *pressed, int32_t *seconds,
                            int32_t *microseconds);
// Only an event stamped at or before (seconds, microseconds).
int vemo_poll_event_until(vemo_window *window, int32_t *code, int32_t *pressed, int32_t seconds,
                          int32_t microseconds);
// pressed is any nonzero value for a press. 1, or 0 when the queue was full.
int vemo_post_event(vemo_window *window, int32_t code, int32_t pressed, int32_t seconds,
                    int32_t microseconds);
int vemo_post_event_now(vemo_window *window, int32_t code, int32_t pressed);

// The same on a bare queue, without locking. A push onto a full queue drops the event
// and returns 0.
int vemo_event_push(vemo_event_queue *queue, int32_t code, int32_t pressed, int32_t seconds,
                    int32_t microseconds);
int vemo_event_push_now(vemo_event_queue *queue, int32_t code, int32_t pressed);
int vemo_event_pop_stamped(vemo_event_queue *queue, int32_t *code, int32_t *pressed, int32_t *seconds,
                           int32_t *microseconds);
int vemo_event_pop(vemo_event_queue *queue, int32_t *code, int32_t *pressed);
int vemo_event_pop_until(vemo_event_queue *queue, int32_t *code, int32_t *pressed, int32_t seconds,
                         int32_t microseconds);

// Names. vemo_key_parse: 1 and the code, or 0 when the name means nothing; binding a
// device button by name makes the device active. vemo_key_name: a shared copy valid
// for the process, or null (characters have no names).
int vemo_key_parse(vemo_window *window, int32_t *code, const char *name);
const char *vemo_key_name(vemo_window *window, int32_t code);
// "<device> button <index>", or null for an index the parser cannot read back (256 and up).
const char *vemo_button_name(vemo_device *device, int32_t code);
// 1, or 0 when the alias exists already or memory ran out.
int vemo_alias_add(const char *alias, const char *target);
// The alias's target, or the name itself.
const char *vemo_alias_lookup(const char *name);
// The one shared copy of the text, never freed; null when memory ran out.
const char *vemo_name_intern(const char *text);
// Case-blind, with every white-space character and "_" taken as a blank.
int vemo_name_compare(const char *a, const char *b);

// Devices and axes. Axis names are "<device>.axis[<i>]" or "<device> axis <i>".
vemo_axis *vemo_axis_find(vemo_window *window, const char *name);
int32_t vemo_axis_read(vemo_axis *axis);
void vemo_axis_release(vemo_axis *axis);
// The null-ended names "<device> axis <i>" of every absolute device axis.
const char *const *vemo_axis_names(vemo_window *window);
vemo_device *vemo_device_list(vemo_window *window);
// The device of exactly that name on the list, or null.
vemo_device *vemo_device_find(vemo_window *window, const char *name);
void vemo_device_add(vemo_window *window, vemo_device *device);
void vemo_devices_poll(vemo_window *window);
void vemo_devices_close(vemo_window *window);
// A code for the name that no device on the list has; 0 when none is free.
uint32_t vemo_device_code(vemo_window *window, const char *name);
// Adds "<device> axis <index>" to the window's axis-name list unless it is there.
void vemo_axis_name_add(vemo_window *window, const char *device_name, int32_t index);
// Ends the axis-name list with its null entry (done once, at window open).
void vemo_axis_names_finish(vemo_window *window);
