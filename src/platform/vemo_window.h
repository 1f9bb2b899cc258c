// The game window of the VEMO layer: display modes, one window with its OpenGL
// context and optional message thread, mode switches, and the frame lock that keeps
// resizes and mode switches out of a frame being drawn.
#pragma once

#include <cstdint>

#include "platform/vemo.h"
#include "platform/vemo_input.h"

struct SDL_Window;
struct SDL_Thread;
struct SDL_semaphore;

// vemo_window_open flags, besides the colour depth in the low 8 bits.
#define VEMO_OPEN_FIXED_SIZE 0x100  // the window may not go fullscreen
#define VEMO_OPEN_FULLSCREEN 0x200  // start fullscreen (vemo_window_set_mode: go fullscreen)

// vemo_window flags.
#define VEMO_WINDOW_MAY_FULLSCREEN 2
#define VEMO_WINDOW_THREADED 4       // a message thread of the layer owns the window
#define VEMO_WINDOW_FULLSCREEN_NOW 8

// What vemo_frame_begin returns.
struct vemo_frame_rect {
  void *pixels;      // null with OpenGL
  int32_t width;     // drawable size in pixels
  int32_t height;
  int32_t pitch;     // row bytes; 0 with OpenGL
  int32_t reserved;  // always 0
};

// One row of the display-mode list; the list ends with a row of zeros.
struct vemo_display_mode {
  int32_t width;
  int32_t height;
  int32_t bits;  // colour depth: 8, 15, 16, 24 or 32
};

// A display mode as the system reports it, before it is listed.
struct vemo_display_mode_found {
  int32_t width;
  int32_t height;
  int32_t bits;
  int32_t hz;  // refresh rate, only logged
};

// Bits of the OpenGL context asked for at open.
struct vemo_gl_request {
  int32_t alpha_bits;
  int32_t depth_bits;
  int32_t stencil_bits;
  int32_t accum_bits;
};

struct vemo_window {
  SDL_Window *native;                // the SDL window (vemo_window_hwnd)
  vemo_frame_rect frame;             // returned by vemo_frame_begin
  int32_t client_width;              // drawable size: asked at open, desktop when 0, then resizes
  int32_t client_height;
  int32_t colour_bits;               // the low 8 bits of the open flags
  int32_t fullscreen_width;          // display mode last chosen for fullscreen
  int32_t fullscreen_height;
  const char *title;                 // the copy held after the record
  unsigned long opening_thread;      // SDL thread id of the thread that opened the window
  unsigned long owning_thread;       // thread that created it and handles its events
  vemo_mutex *window_mutex;          // guards sizes, busy, drawable and the frame
  vemo_device *devices;              // input devices, newest first
  growable_array axis_names_building;  // const char * entries while window open lists axes
  const char **axis_names;           // the finished null-ended axis-name list
  vemo_mutex *input_mutex;           // guards the event queue
  vemo_event_queue events;           // the window's events
  int32_t close_flag;                // set: the message thread leaves its loop
  int32_t busy;                      // a mode switch is under way: no frame can begin
  int32_t flags;                     // VEMO_WINDOW_* bits
  int32_t gl_wanted;                 // the window is opened for OpenGL with gl_request
  vemo_gl_request gl_request;        // bits asked for the context
  void *gl_context;                  // the OpenGL context (SDL_GLContext), null until made
  int32_t drawable;                  // shown and not minimised
  int32_t screen_x;                  // drawable area's position on the screen
  int32_t screen_y;
  int32_t close_pending;             // a close-window event was just queued (owning thread)
  uint32_t sdl_window_id;            // the id SDL's window events carry
  SDL_Thread *thread;                // the message thread when threaded
  SDL_semaphore *thread_started;     // posted once the message thread has made the window or failed
  int32_t thread_result;             // 1 when the message thread made the window
};

// Display modes, listed on the first call and kept; null when no room.
const vemo_display_mode *vemo_display_modes(void);
// flags: colour depth in the low 8 bits, VEMO_OPEN_*; 0 x 0 is the desktop size.
vemo_window *vemo_window_open(const char *title, int32_t width, int32_t height, int32_t flags);
// vemo_window_open with an OpenGL compatibility-profile context current on the
// calling thread; null on any failure.
vemo_window *vemo_gl_window_open(const char *title, int32_t width, int32_t height, int32_t flags,
                                 int32_t alpha_bits, int32_t depth_bits, int32_t stencil_bits,
                                 int32_t accum_bits);
void vemo_gl_window_close(vemo_window *window);
void vemo_window_close(vemo_window *window);
// Asks the window's thread to go windowed at width x height (0 x 0: the desktop size)
// or, with VEMO_OPEN_FULLSCREEN, fullscreen at the listed mode closest to it; the
// switch happens when that thread next handles its events. Returns 1.
int vemo_window_set_mode(vemo_window *window, int32_t width, int32_t height, int32_t flags);
// The frame with the window mutex held, or null (mutex not held) when the window has
// no OpenGL context, is hidden or minimised, or is busy.
vemo_frame_rect *vemo_frame_begin(vemo_window *window);
// Swaps the buffers and releases the window mutex; 0 without an OpenGL context.
int vemo_frame_end(vemo_window *window);
SDL_Window *vemo_window_hwnd(vemo_window *window);

// Handles the window's pending events on the thread that owns it; when a message
// thread owns the window, only yields.
void vemo_window_dispatch(vemo_window *window);

// The layer's rules for the list: fills rows (room for count + 2) from the registry
// mode (may be null) and the modes found, logging each; returns the rows listed.
int vemo_display_modes_fill(vemo_display_mode *rows, const vemo_display_mode_found *registry,
                            const vemo_display_mode_found *found, int32_t count);
// The fullscreen size for a request of width x height (both nonzero): the listed mode
// at least that large with the smallest width + height, else the desktop size.
void vemo_display_mode_choose(const vemo_display_mode *list, int32_t width, int32_t height,
                              int32_t desktop_width, int32_t desktop_height, int32_t *chosen_width,
                              int32_t *chosen_height);
