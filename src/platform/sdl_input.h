// Between the SDL input backend and the window: SDL's input events become the
// layer's events, and SDL's devices become the window's input devices.
#pragma once

#include <SDL.h>

#include "platform/vemo_window.h"

// The PC set-1 scan code of a physical key (0x100 added for extended keys), or -1
// for a key the layer does not know.
int32_t sdl_scan_code(SDL_Scancode scancode);
// The layer-clock stamp of an SDL event time (SDL_GetTicks milliseconds).
void sdl_event_stamp(uint32_t timestamp, int32_t *seconds, int32_t *microseconds);
// Queues what an SDL event means as input (keys, text, mouse buttons, the close
// request) on the window, under its input mutex; 0 when it means nothing as input.
int sdl_event_translate(vemo_window *window, const SDL_Event *event);

// Adds a device for every joystick attached now, with its absolute axes named.
void sdl_joysticks_roll_call(vemo_window *window);
// Ends what the roll call started, after the devices are closed.
void sdl_joysticks_close(void);
// The "cursor" device: two axes, the mouse pointer relative to the drawable area.
vemo_device *sdl_cursor_device_create(vemo_window *window);
