// The setting records behind every menu setting and control binding, and the
// key=value file "@config" that keeps them between runs. Each setting is declared
// once, in CONFIG_SETTINGS below; the records, the file's key table and the
// externs here are all made from that one list.
#pragma once

#include <cstdint>

#include "platform/vemo_input.h"

// A rectangle in window pixels, filled by the menus when they draw a row.
struct hit_rect {
  int32_t x0, y0, x1, y1;
};

struct setting_real {
  const char *label;     // the text the menus show
  double value;          // current value
  double step;           // the amount one menu step changes it by
  double min;            // lower bound
  double max;            // upper bound
  hit_rect row;          // the whole row
  int32_t bar_x0;        // left end of the slider bar
  int32_t bar_x1;        // right end of the slider bar
};

struct setting_choice {
  const char *label;     // the text the menus show
  const char **options;  // the option texts
  int32_t count;         // number of options
  int32_t current;       // index of the chosen option
  hit_rect row;          // the whole row
};

struct setting_text {
  const char *label;   // the text the menus show
  int32_t max_length;  // the most characters the text may hold
  char *buffer;        // the text, in static storage of max_length + 1 bytes
  int32_t cursor;      // character position of the menus' text cursor
  int32_t insert;      // 1 typing inserts, 0 it overwrites
  hit_rect row;        // the whole row
};

struct control_binding {
  const char *label;      // the text the menus show
  const char *key_name;   // interned name of the bound key or button, or null
  int32_t key_code;       // event code of that key, resolved from the name at start-up
  const char *axis_name;  // interned name of the bound analogue axis, or null
  vemo_axis *axis;        // the opened axis, resolved from the name at start-up
  float axis_min;         // the axis reading that counts as 0
  float axis_max;         // the axis reading that counts as 1
  hit_rect row;           // the whole row
};

enum { gate_count = 40, server_history_count = 16, server_history_size = 128 };

// Every setting of "@config", in the order of the file. The key of each is its
// name; records are setting_<name>, bindings binding_<name> with the key
// "<name>_key", integers are plain globals.
//   INTEGER(name, default)
//   CHOICE(name, label, options, default index)      options: a static list in settings.cpp
//   LIST(name, label)                                a choice whose options are built at start-up
//   REAL(name, label, default, step, min, max)
//   TEXT(name, label, max length, insert, default)
//   GATES(key format)                                setting_gates: the 40 starting gates
//   HISTORY(key format)                              server_name_history
//   BINDING(name, label, default key name)
#define CONFIG_SETTINGS(INTEGER, CHOICE, LIST, REAL, TEXT, GATES, HISTORY, BINDING)    \
  INTEGER(xres, 640)                                                                  \
  INTEGER(yres, 480)                                                                  \
  INTEGER(draw_fps, 0)                                                                \
  INTEGER(draw_time, 0)                                                               \
  INTEGER(draw_ping, 1)                                                               \
  INTEGER(spy, 0)                                                                     \
  CHOICE(record, "Record Demo", no_yes, 0)                                            \
  CHOICE(skill, "Robot Skill", skills, 0)                                             \
  REAL(minutes, "Minutes", 0, 1, 0, 60)                                               \
  REAL(laps, "Laps", 5, 1, 0, 50)                                                     \
  GATES("slot%02d")                                                                   \
  REAL(ghost_fade_distance, "Ghost Fade Distance", 10, 1, 0, 40)                      \
  CHOICE(time_trial_abort, "Backing Up Aborts Attempt", no_yes, 1)                    \
  CHOICE(bike, "Bike", bikes, 0)                                                      \
  TEXT(name, "Name", 63, 1, "Joe Motocross")                                          \
  TEXT(number, "Number", 3, 0, "999")                                                 \
  LIST(rider_texture, "Riding Gear")                                                  \
  LIST(head_texture, "Helmet")                                                        \
  LIST(bike_texture, "Bike Graphics")                                                 \
  LIST(wheel_texture, "Wheel Graphics")                                               \
  REAL(stability, "Stability", 100, 1, 0, 100)                                        \
  REAL(leveling, "Leveling", 20, 1, 0, 100)                                           \
  REAL(roll_damping, "Roll Damping", 60, 1, 0, 100)                                   \
  REAL(roll_limit_angle, "Roll Limit Angle", 45, 1, 0, 180)                           \
  REAL(roll_limit_factor, "Roll Limit Factor", 10, 1, 0, 64)                          \
  REAL(steering_damping, "Steering Damping", 45, 1, 0, 100)                           \
  REAL(steering_strength, "Steering Strength", 75, 1, 0, 100)                         \
  REAL(max_steering_force, "Max Steering Force", 400, 5, 0, 1000)                     \
  REAL(direct_steering, "Direct Steering", 1, 0.125, 0, 1)                            \
  REAL(slow_damping_speed, "Slow Damping Speed", 40, 1, 0, 100)                       \
  REAL(slow_damping_factor, "Slow Damping Factor", 2, 0.25, 1, 10)                    \
  REAL(land_damping_falloff, "Landing Damping Falloff", 0.25, 0.0625, 0, 0.5)         \
  REAL(land_damping_factor, "Landing Damping Factor", 2, 0.25, 1, 3)                  \
  CHOICE(arcade, "Arcade Physics", no_yes, 1)                                         \
  CHOICE(front_brake, "Front Brake", brakes, 1)                                       \
  CHOICE(rear_brake, "Rear Brake", brakes, 0)                                         \
  CHOICE(stop_wheelies, "Stop Wheelies", wheelies, 0)                                 \
  CHOICE(auto_shift, "Automatic Shifting", no_yes, 1)                                 \
  CHOICE(auto_dab, "Dab When Stopped", no_yes, 1)                                     \
  CHOICE(sticky_dab, "Sticky Sit/Dab", no_yes, 0)                                     \
  CHOICE(reverse_steering, "Reversed Steering", no_yes, 1)                            \
  CHOICE(lean_indicator, "Lean Indicator", no_yes, 1)                                 \
  REAL(auto_clutch_rpms, "Auto Clutch RPMs", 5000, 100, 0, 5000)                      \
  REAL(brake_torque, "Braking Torque (Front)", 250, 10, 0, 500)                       \
  REAL(rear_brake_torque, "Braking Torque (Rear)", 250, 10, 0, 500)                   \
  REAL(max_dab_speed, "Max Dab Speed (MPH)", 20, 1, 10, 20)                           \
  REAL(front_sprocket_adjustment, "Countershaft Sprocket", 0, 1, -2, 2)               \
  REAL(rear_sprocket_adjustment, "Rear Sprocket", 0, 1, -2, 2)                        \
  REAL(fork_compression_adjustment, "Fork Compression Damping", 50, 1, 0, 100)        \
  REAL(fork_rebound_adjustment, "Fork Rebound Damping", 50, 1, 0, 100)                \
  REAL(fork_spring_rate_adjustment, "Fork Spring Rate", 50, 1, 0, 100)                \
  REAL(fork_preload_adjustment, "Fork Preload", 50, 1, 0, 100)                        \
  REAL(fork_oil_level_adjustment, "Fork Oil Level", 50, 1, 0, 100)                    \
  REAL(shock_compression_adjustment, "Shock Compression Damping", 50, 1, 0, 100)      \
  REAL(shock_rebound_adjustment, "Shock Rebound Damping", 50, 1, 0, 100)              \
  REAL(shock_spring_rate_adjustment, "Shock Spring Rate", 50, 1, 0, 100)              \
  REAL(shock_preload_adjustment, "Shock Preload", 50, 1, 0, 100)                      \
  REAL(rider_yspring, "Rider Vertical Spring", 50, 1, 0, 100)                         \
  REAL(rider_ydamping, "Rider Vertical Damping", 50, 1, 0, 100)                       \
  REAL(rider_zspring, "Rider Forward Spring", 50, 1, 0, 100)                          \
  REAL(rider_zdamping, "Rider Forward Damping", 50, 1, 0, 100)                        \
  REAL(rider_mass_distribution, "Rider Mass Distribution", 0.33, 0.01, 0.33, 0.5)     \
  LIST(video_mode, "Video Mode")                                                      \
  TEXT(server_name, "Server", 127, 1, TARVEX_DEFAULT_SERVER)                         \
  HISTORY("server_name_hist%02d")                                                     \
  REAL(ground_detail, "Ground Geometric Detail", 50, 1, 0, 100)                       \
  REAL(ground_texture_detail, "Ground Texture Levels", 9, 1, 0, 10)                   \
  CHOICE(ground_texture_dim, "Ground Texture Resolution", texture_sizes, 2)           \
  CHOICE(ground_mipmaps, "Enable Ground Mipmaps", no_yes, 0)                          \
  CHOICE(use_fbo, "Use Framebuffer Objects", no_yes, 0)                               \
  CHOICE(use_shader, "Use Shader Programs", no_yes, 0)                                \
  REAL(roost_density, "Roost Density", 250, 10, 0, 1000)                              \
  CHOICE(lens_flare, "Enable Lens Flares", no_yes, 1)                                 \
  CHOICE(hide_rider, "Hide 1st Person Rider", no_yes, 0)                              \
  CHOICE(rigid_camera, "Rigid 3rd person camera", no_yes, 0)                          \
  REAL(model_detail, "Model Geometric Detail", 50, 1, 0, 100)                         \
  REAL(model_texture_detail, "Model Texture Detail", 9, 1, 0, 10)                     \
  REAL(fov, "Field Of View", 110, 1, 10, 170)                                         \
  REAL(first_person_height, "1st Person Height", 0, 0.03125, 0, 1)                    \
  REAL(first_person_angle, "1st Person Angle", 0, 1, 0, 40)                           \
  REAL(volume, "Volume", 10, 1, 0, 10)                                                \
  CHOICE(playback_mode, "Playback Mode", playback_modes, 0)                           \
  INTEGER(billboard_optimize_lookahead, 8)                                            \
  BINDING(throttle, "Throttle", "x")                                                  \
  BINDING(front_brake, "Front Brake", "c")                                            \
  BINDING(rear_brake, "Rear Brake", "v")                                              \
  BINDING(left, "Left", "left")                                                       \
  BINDING(right, "Right", "right")                                                    \
  BINDING(clutch, "Clutch", "z")                                                      \
  BINDING(upshift, "Upshift", "up")                                                   \
  BINDING(downshift, "Downshift", "down")                                             \
  BINDING(dab, "Sit/Dab", "right ctrl")                                               \
  BINDING(back_up, "Back up", "b")                                                    \
  BINDING(lean_forward, "Lean Forward", "n")                                          \
  BINDING(lean_backward, "Lean Backward", "m")                                        \
  BINDING(pause, "Pause", "pause")                                                    \
  BINDING(step, "Step", ".")                                                          \
  BINDING(rewind, "Rewind", "\\")                                                     \
  BINDING(skip, "Skip", "/")                                                          \
  BINDING(prev, "Previous Bike", "[")                                                 \
  BINDING(next, "Next Bike", "]")                                                     \
  BINDING(console, "Chat", "t")                                                       \
  BINDING(screenshot, "Screenshot", "s")

#define CONFIG_EXTERN_INTEGER(name, ...) extern int32_t name;
#define CONFIG_EXTERN_CHOICE(name, ...) extern setting_choice setting_##name;
#define CONFIG_EXTERN_REAL(name, ...) extern setting_real setting_##name;
#define CONFIG_EXTERN_TEXT(name, ...) extern setting_text setting_##name;
#define CONFIG_EXTERN_GATES(...) extern setting_choice setting_gates[gate_count];
#define CONFIG_EXTERN_HISTORY(...) \
  extern char server_name_history[server_history_count][server_history_size];
#define CONFIG_EXTERN_BINDING(name, ...) extern control_binding binding_##name;
CONFIG_SETTINGS(CONFIG_EXTERN_INTEGER, CONFIG_EXTERN_CHOICE, CONFIG_EXTERN_CHOICE, CONFIG_EXTERN_REAL,
                CONFIG_EXTERN_TEXT, CONFIG_EXTERN_GATES, CONFIG_EXTERN_HISTORY, CONFIG_EXTERN_BINDING)

// One key, or one numbered family of keys, of "@config".
enum config_kind {
  config_integer,
  config_real,
  config_choice,
  config_text,
  config_history,
  config_binding,
};
struct config_entry {
  const char *key;  // the key, or for a numbered family the format that makes each key
  int32_t kind;     // config_kind
  int32_t count;    // keys made from the numbers 0..count-1; 1 for a single key
  union {
    int32_t *integer;
    setting_real *real;
    setting_choice *choice;  // count records for the gates
    setting_text *text;
    char (*history)[server_history_size];
    control_binding *binding;
  };
};
extern const config_entry config_entries[];
extern const int32_t config_entry_count;

// Reads "@config" into the records; without the file the defaults stay.
void config_load(void);
// Writes every setting to "@config" in the home folder; a file that cannot be
// created is skipped silently.
void config_save(void);
// Sets the binding from a value of "@config": "(k)name" or a bare key name, or
// "(min,max)name" for an axis; returns 1.
int config_parse_binding(control_binding *binding, const char *value);
// Sets the twelve stability settings from the preset table for a stability value
// 0..100; returns the lower preset row used.
int stability_apply_preset(int stability);
