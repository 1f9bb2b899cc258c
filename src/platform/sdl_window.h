// Between the files of the SDL window backend. The thread that starts SDL's video for
// a window (the message thread when "threaded" is on, else the game thread) makes the
// window and handles all its events; only the thread that opened it draws.
#pragma once

#include <SDL.h>

#include "platform/vemo_window.h"

// Window requests travel as SDL user events of this type, handled by the owning thread.
#define SDL_WINDOW_REQUEST_CLOSE 0x8001       // close flag on: the message thread leaves its loop
#define SDL_WINDOW_REQUEST_FULLSCREEN 0x8006  // go fullscreen; parameter width << 16 | height
#define SDL_WINDOW_REQUEST_WINDOWED 0x8007    // go windowed; 0 x 0 is the desktop size
extern uint32_t sdl_window_request_event;

// On the owning thread: make the native window (and its OpenGL context when asked);
// 1, or 0 with everything made so far undone.
int sdl_window_create(vemo_window *window);
void sdl_window_destroy(vemo_window *window);
void sdl_window_handle_event(vemo_window *window, const SDL_Event *event);
// Stores the drawable size, whether the window can be drawn and where it lies on the
// screen, under the window mutex.
void sdl_window_note_state(vemo_window *window);
void sdl_window_fullscreen_enter(vemo_window *window, int32_t width, int32_t height);
int sdl_window_request(vemo_window *window, int32_t request, int32_t width, int32_t height);

// The desktop mode's size; 640 x 480 when it cannot be read.
void sdl_desktop_size(int32_t *width, int32_t *height);
