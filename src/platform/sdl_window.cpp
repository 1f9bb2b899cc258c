// The game window on SDL: open and close, the optional message thread, and the
// native window with its OpenGL context. The thread that starts SDL's video for the
// window makes it, makes its context and handles its events; the context is then
// current on the thread that opened the window, which draws and swaps. (No timer
// period is set: sleeps on Linux are millisecond-precise without one.)
#include <cstdlib>
#include <cstring>

#include "platform/sdl_input.h"
#include "platform/sdl_window.h"

static int options_read;
static int threaded_option;  // "threaded": a message thread owns the window

static void options_read_once(void) {
  if (options_read) return;
  options_read = 1;
  threaded_option = vemo_option_bool("threaded", 0);
  vemo_log("Options:\n");
  vemo_log("%10s [%s]\n", "threaded:", threaded_option ? "on" : "off");
}

static int threaded(const vemo_window *window) {
  return (__atomic_load_n(&window->flags, __ATOMIC_RELAXED) & VEMO_WINDOW_THREADED) != 0;
}

// Red, green and blue bits for a colour depth; 0 leaves SDL's own minimum.
static void gl_attributes_set(const vemo_window *window) {
  int32_t colour = window->colour_bits == 32 ? 24 : window->colour_bits;
  int red = colour == 24 ? 8 : colour == 16 || colour == 15 ? 5 : 0;
  int green = colour == 16 ? 6 : red;
  if (red) {
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, red);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, green);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, red);
  }
  const vemo_gl_request *gl = &window->gl_request;
  SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, gl->alpha_bits);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, gl->depth_bits);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, gl->stencil_bits);
  int accum = gl->accum_bits / 4;
  SDL_GL_SetAttribute(SDL_GL_ACCUM_RED_SIZE, accum);
  SDL_GL_SetAttribute(SDL_GL_ACCUM_GREEN_SIZE, accum);
  SDL_GL_SetAttribute(SDL_GL_ACCUM_BLUE_SIZE, accum);
  SDL_GL_SetAttribute(SDL_GL_ACCUM_ALPHA_SIZE, accum);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  // The renderer draws with the fixed pipeline: never a core profile.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
  // The game draws with OpenGL 1.x and its extensions: ask for no more, so a driver
  // that offers only 1.x still gives a context (SDL's default asks for 2.1).
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 1);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
}

static int gl_context_create(vemo_window *window) {
  vemo_log("Creating OpenGL context\n");
  window->gl_context = SDL_GL_CreateContext(window->native);
  if (!window->gl_context) {
    vemo_log("Couldn't create OpenGL context\n");
    return 0;
  }
  // The opening thread makes it current once the message thread has handed it over.
  if (threaded(window)) SDL_GL_MakeCurrent(window->native, nullptr);
  return 1;
}

static void sdl_failure(const char *error) {
  vemo_log("%s\n", SDL_GetError());
  vemo_error(error);
}

int sdl_window_create(vemo_window *window) {
  window->owning_thread = SDL_ThreadID();
  // A fullscreen window gives the desktop its mode back when it loses the focus and
  // takes its own mode again when it returns.
  SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "1");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    sdl_failure("Can't create window!\n");
    return 0;
  }
  if (window->gl_wanted) gl_attributes_set(window);
  uint32_t style = window->gl_wanted ? SDL_WINDOW_OPENGL : 0;
  if (window->flags & VEMO_WINDOW_MAY_FULLSCREEN) style |= SDL_WINDOW_RESIZABLE;
  if (window->client_width == 0 || window->client_height == 0)
    sdl_desktop_size(&window->client_width, &window->client_height);
  vemo_log("Creating window\n");
  window->native = SDL_CreateWindow(window->title, SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                                    window->client_width, window->client_height, style);
  if (!window->native) {
    sdl_failure("Can't create window!\n");
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return 0;
  }
  window->sdl_window_id = SDL_GetWindowID(window->native);
  if (window->flags & VEMO_WINDOW_FULLSCREEN_NOW)
    sdl_window_fullscreen_enter(window, window->client_width, window->client_height);
  if (window->gl_wanted && !gl_context_create(window)) {
    SDL_DestroyWindow(window->native);
    window->native = nullptr;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return 0;
  }
  SDL_StartTextInput();
  SDL_RaiseWindow(window->native);
  sdl_window_note_state(window);
  return 1;
}

void sdl_window_destroy(vemo_window *window) {
  vemo_log("Destroying window\n");
  SDL_DestroyWindow(window->native);  // gives a fullscreen display its desktop mode back
  window->native = nullptr;
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

static int message_thread(void *data) {
  vemo_window *window = (vemo_window *)data;
  window->thread_result = sdl_window_create(window);
  SDL_SemPost(window->thread_started);
  if (!window->thread_result) return 0;
  while (!__atomic_load_n(&window->close_flag, __ATOMIC_ACQUIRE)) {
    SDL_Event event;
    if (SDL_WaitEventTimeout(&event, 10)) sdl_window_handle_event(window, &event);
  }
  sdl_window_destroy(window);
  return 0;
}

// Returns once the message thread has made the window, or failed to.
static int message_thread_start(vemo_window *window) {
  vemo_log("Starting message processing thread\n");
  window->thread_started = SDL_CreateSemaphore(0);
  if (window->thread_started)
    window->thread = SDL_CreateThread(message_thread, "vemo messages", window);
  if (!window->thread) {
    vemo_error("Can't create thread!\n");
    if (window->thread_started) SDL_DestroySemaphore(window->thread_started);
    return 0;
  }
  SDL_SemWait(window->thread_started);
  SDL_DestroySemaphore(window->thread_started);
  window->thread_started = nullptr;
  if (window->thread_result) return 1;
  SDL_WaitThread(window->thread, nullptr);
  window->thread = nullptr;
  return 0;
}

static void record_free(vemo_window *window) {
  vemo_mutex_close(window->window_mutex);
  vemo_mutex_close(window->input_mutex);
  free(window);
}

static vemo_window *window_open(const char *title, int32_t width, int32_t height, int32_t flags,
                                const vemo_gl_request *gl) {
  size_t title_length = strlen(title);
  vemo_window *window = (vemo_window *)calloc(1, sizeof *window + title_length + 1);
  vemo_display_modes();
  options_read_once();
  if (!window) return nullptr;
  char *title_copy = (char *)(window + 1);
  memcpy(title_copy, title, title_length + 1);
  window->title = title_copy;
  window->client_width = width;
  window->client_height = height;
  window->colour_bits = flags & 0xFF;
  window->flags = (flags & VEMO_OPEN_FIXED_SIZE ? 0 : VEMO_WINDOW_MAY_FULLSCREEN) |
                  (threaded_option ? VEMO_WINDOW_THREADED : 0) |
                  (flags & VEMO_OPEN_FULLSCREEN ? VEMO_WINDOW_FULLSCREEN_NOW : 0);
  window->opening_thread = SDL_ThreadID();
  if (gl) {
    window->gl_wanted = 1;
    window->gl_request = *gl;
  }
  window->window_mutex = vemo_mutex_create();
  window->input_mutex = vemo_mutex_create();
  if (!sdl_window_request_event) sdl_window_request_event = SDL_RegisterEvents(1);
  int made = window->window_mutex && window->input_mutex && sdl_window_request_event != (uint32_t)-1 &&
             (threaded_option ? message_thread_start(window) : sdl_window_create(window));
  if (!made) {
    record_free(window);
    return nullptr;
  }
  sdl_joysticks_roll_call(window);
  vemo_device *cursor = sdl_cursor_device_create(window);
  if (cursor) vemo_device_add(window, cursor);
  vemo_axis_names_finish(window);
  static const char *const aliases[][2] = {
      {"cursor-x", "cursor.axis[0]"},   {"cursor-y", "cursor.axis[1]"},
      {"cursor-left", "Mouse Left"},    {"cursor-middle", "Mouse Middle"},
      {"cursor-right", "Mouse Right"},
  };
  for (const auto &alias : aliases) vemo_alias_add(alias[0], alias[1]);
  return window;
}

vemo_window *vemo_window_open(const char *title, int32_t width, int32_t height, int32_t flags) {
  return window_open(title, width, height, flags, nullptr);
}

vemo_window *vemo_gl_window_open(const char *title, int32_t width, int32_t height, int32_t flags,
                                 int32_t alpha_bits, int32_t depth_bits, int32_t stencil_bits,
                                 int32_t accum_bits) {
  vemo_gl_request gl = {alpha_bits, depth_bits, stencil_bits, accum_bits};
  vemo_window *window = window_open(title, width, height, flags, &gl);
  if (!window) return nullptr;
  if (threaded(window) && SDL_GL_MakeCurrent(window->native, window->gl_context) != 0) {
    vemo_log("Couldn't create OpenGL context\n");
    vemo_gl_window_close(window);
    return nullptr;
  }
  return window;
}

static void gl_context_delete(vemo_window *window) {
  if (!window->gl_context) return;
  vemo_log("Deleting OpenGL context\n");
  SDL_GL_MakeCurrent(window->native, nullptr);
  SDL_GL_DeleteContext(window->gl_context);
  window->gl_context = nullptr;
}

void vemo_gl_window_close(vemo_window *window) {
  if (window) gl_context_delete(window);
  vemo_window_close(window);
}

void vemo_window_close(vemo_window *window) {
  if (!window) return;
  gl_context_delete(window);
  if (window->devices) {
    vemo_log("Closing input devices\n");
    vemo_devices_close(window);
  }
  sdl_joysticks_close();
  free(window->axis_names);
  window->axis_names = nullptr;
  if (threaded(window)) {
    vemo_log("Setting close flag\n");
    __atomic_store_n(&window->close_flag, 1, __ATOMIC_RELEASE);
    sdl_window_request(window, SDL_WINDOW_REQUEST_CLOSE, 0, 0);
    SDL_WaitThread(window->thread, nullptr);
    vemo_log("Message processing thread done\n");
  } else {
    window->close_flag = 1;
    sdl_window_destroy(window);
  }
  vemo_log("Window shutdown complete\n");
  record_free(window);
}

SDL_Window *vemo_window_hwnd(vemo_window *window) { return window->native; }
