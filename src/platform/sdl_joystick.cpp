// Joysticks, wheels and pedals through SDL's joystick API, as the window's input
// devices: absolute axes from -0x7FFF to 0x7FFF and buttons whose changes the poll
// turns into events. The game thread updates the joysticks in its polls, so the
// thread handling the window's events never touches them.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/sdl_input.h"

enum { most_axes = 100, most_buttons = 500 };

struct sdl_joystick_device {
  vemo_device device;        // the record on the window's list
  SDL_Joystick *joystick;    // the open SDL joystick
  uint8_t *previous;         // the last state seen of each button
  char name[1];              // the device's name; the record is allocated to its length
};

static int joystick_starts;  // roll calls that started SDL's joystick subsystem

static sdl_joystick_device *joystick_of(vemo_device *device) { return (sdl_joystick_device *)device; }

static int joystick_activate(vemo_device *device) { return 1; }
static int joystick_open_axes(vemo_device *device) { return 1; }
// SDL needs nothing given back when the last axis handle goes.
static void joystick_release(vemo_device *device) {}

static void joystick_poll(vemo_device *device) {
  sdl_joystick_device *stick = joystick_of(device);
  SDL_JoystickUpdate();
  for (int32_t i = 0; i < device->button_count; i++) {
    uint8_t state = SDL_JoystickGetButton(stick->joystick, i);
    if (state == stick->previous[i]) continue;
    stick->previous[i] = state;
    vemo_post_event_now(device->window, (int32_t)device->code | i, state);
  }
}

static int32_t joystick_read_axis(vemo_device *device, int32_t axis) {
  joystick_poll(device);
  int32_t value = SDL_JoystickGetAxis(joystick_of(device)->joystick, axis);
  return value < -0x7FFF ? -0x7FFF : value;
}

static void joystick_destroy(vemo_device *device) {
  sdl_joystick_device *stick = joystick_of(device);
  vemo_log("Killing %s\n", device->name);
  SDL_JoystickClose(stick->joystick);
  free(stick->previous);
  free(stick);
}

// The instance name without blanks and periods, "#2", "#3"... added while taken.
static void name_device(vemo_window *window, char *name, const char *instance) {
  size_t length = 0;
  for (const char *c = instance; *c; c++)
    if (*c != ' ' && *c != '.') name[length++] = *c;
  name[length] = 0;
  for (int suffix = 2; vemo_device_find(window, name); suffix++) sprintf(name + length, "#%d", suffix);
}

static int32_t capped(int32_t count, int32_t most, const char *warning) {
  if (count <= most) return count;
  char object[32];
  snprintf(object, sizeof object, "%d", most);
  vemo_log(warning, object);
  return most;
}

// 0 when memory ran out, which ends the roll call.
static int joystick_add(vemo_window *window, int index) {
  const char *instance = SDL_JoystickNameForIndex(index);
  if (!instance) instance = "Joystick";
  sdl_joystick_device *stick =
      (sdl_joystick_device *)calloc(1, sizeof *stick + strlen(instance) + 12);
  if (!stick) {
    vemo_log("Out of memory\n");
    return 0;
  }
  char guid[33];
  SDL_JoystickGetGUIDString(SDL_JoystickGetDeviceGUID(index), guid, sizeof guid);
  vemo_log("%s (%s)\n", instance, guid);
  vemo_device *device = &stick->device;
  name_device(window, stick->name, instance);
  *device = {nullptr, window, stick->name, vemo_device_code(window, stick->name), 0, 0, 0, 0,
             joystick_activate, joystick_open_axes, joystick_release, joystick_read_axis,
             joystick_poll, joystick_destroy};
  stick->joystick = SDL_JoystickOpen(index);
  if (!stick->joystick) {
    vemo_log("Can't create \"%s\"\n", stick->name);
    free(stick);
    return 1;
  }
  device->axis_count = capped(SDL_JoystickNumAxes(stick->joystick), most_axes,
                              "Wow! This thing has a lot of axes!\nThe first ignored axis is called \"%s\"\n");
  device->button_count = capped(SDL_JoystickNumButtons(stick->joystick), most_buttons,
                                "Wow! This thing has a lot of buttons!\nThe first ignored button is called \"%s\"\n");
  if (device->axis_count < 0) device->axis_count = 0;
  if (device->button_count < 0) device->button_count = 0;
  vemo_log("%d axes, %d keys\n", device->axis_count, device->button_count);
  stick->previous = (uint8_t *)calloc((size_t)device->button_count + 1, 1);
  if (!stick->previous) {
    vemo_log("Out of memory\n");
    SDL_JoystickClose(stick->joystick);
    free(stick);
    return 1;
  }
  for (int32_t i = 0; i < device->axis_count; i++) {
    vemo_log("axis %d is %s\n", i, "absolute");
    vemo_axis_name_add(window, stick->name, i);
  }
  vemo_device_add(window, device);
  return 1;
}

static void aliases_add(void) {
  static const char *const pairs[][2] = {
      {"mouse-x", "Mouse.axis[0]"},         {"mouse-y", "Mouse.axis[1]"},
      {"mouse-left", "Mouse.key[0]"},       {"mouse-right", "Mouse.key[1]"},
      {"mouse-middle", "Mouse.key[2]"},     {"joystick-a-x", "Joystick1.axis[0]"},
      {"joystick-a-y", "Joystick1.axis[1]"}, {"joystick-a-1", "Joystick1.key[0]"},
      {"joystick-a-2", "Joystick1.key[1]"}, {"joystick-b-x", "Joystick2.axis[0]"},
      {"joystick-b-y", "Joystick2.axis[1]"}, {"joystick-b-1", "Joystick2.key[0]"},
      {"joystick-b-2", "Joystick2.key[1]"},
  };
  for (const auto &pair : pairs) vemo_alias_add(pair[0], pair[1]);
}

void sdl_joysticks_roll_call(vemo_window *window) {
  SDL_SetHint(SDL_HINT_AUTO_UPDATE_JOYSTICKS, "0");
  if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) != 0) {
    vemo_log("Can't open joystick input: %s\n", SDL_GetError());
    return;
  }
  joystick_starts++;
  SDL_JoystickEventState(SDL_IGNORE);
  vemo_log("Joystick roll call...\n");
  int count = SDL_NumJoysticks();
  for (int i = 0; i < count; i++)
    if (!joystick_add(window, i)) break;
  vemo_log("End of joystick roll call\n");
  aliases_add();
}

void sdl_joysticks_close(void) {
  if (joystick_starts == 0) return;
  joystick_starts--;
  SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
}
