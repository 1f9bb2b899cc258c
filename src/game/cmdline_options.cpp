// Every command-line option with its effect, in the order the parser tests them.
// Numbers are read like "%d" and "%f": leading blanks, then as much of a number as
// there is; a value with no number in front is a bad argument.
#include "game/cmdline_options.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "data/config.h"
#include "data/console.h"
#include "data/model.h"
#include "data/terrain.h"
#include "data/texture.h"
#include "data/track.h"
#include "game/net_options.h"
#include "render/hud.h"
#include "render/model_draw.h"
#include "render/scene.h"
#include "sim/demo.h"
#include "sim/lines.h"
#include "sim/race.h"
#include "sim/roost.h"

// "%d": 1 with *out set when value starts with an integer; out of range saturates.
static int scan_int(const char *value, int32_t *out) {
  // The option matcher hands over null when a value option was the last argument, so a missing
  // value counts as no number here.
  if (!value) return 0;
  char *end;
  long number = strtol(value, &end, 10);
  // strtol leaves end at the start when it found no digits: "12abc" gives 12, "abc" fails. On
  // failure *out is untouched, and callers that pass a setting directly rely on that to keep its
  // old value.
  if (end == value) return 0;
  // Where long is 64 bits, "3000000000" arrives whole and is cut to 2147483647 here; where it is
  // 32 bits, strtol has already saturated.
  if (number > INT32_MAX) number = INT32_MAX;
  if (number < INT32_MIN) number = INT32_MIN;
  *out = (int32_t)number;
  return 1;
}

// Text that is not a number counts as 0.
static int32_t lenient_int(const char *value) {
  // This 0 is the answer when scan_int fails, since a failed scan writes nothing; "7x" still gives
  // 7.
  int32_t number = 0;
  scan_int(value, &number);
  return number;
}

// "%f" into a float; a NaN or an overflow is no number the game can use either.
static int scan_real(const char *value, float *out, const char **rest) {
  if (!value) return 0;
  char *end;
  float number = strtof(value, &end);
  // strtof also accepts "inf" and "nan" as text and returns infinity for something like "1e99", so
  // a successful parse alone is not enough.
  if (end == value || !std::isfinite(number)) return 0;
  *out = number;
  // Set only on success, to the first character after the number, so that a caller can go on
  // reading a list. Callers that pass null ignore trailing text.
  if (rest) *rest = end;
  return 1;
}

static int32_t clamp_int(int32_t n, int32_t low, int32_t high) {
  return n < low ? low : n > high ? high : n;
}
// A NaN would fail both comparisons and come back unchanged; the values passed here have been
// through scan_real, which rejects it.
static float clamp_real(float f, float low, float high) {
  return f < low ? low : f > high ? high : f;
}

static int opt_fugly(const char *, game_options *) {
  flat_shading = 1;
  return cmdline_applied;
}
static int opt_nosound(const char *, game_options *o) {
  o->sound_on = 0;
  return cmdline_applied;
}
static int opt_novertexarrays(const char *, game_options *) {
  immediate_mode = 1;
  return cmdline_applied;
}
static int opt_nolearn(const char *, game_options *) {
  lines_learn = 0;
  return cmdline_applied;
}
static int opt_debug(const char *, game_options *) {
  log_verbose = 1;
  return cmdline_applied;
}
// Shares log_verbose with "--debug", so when both are given the later one on the command line
// decides the level.
static int opt_super_debug(const char *, game_options *) {
  log_verbose = 2;
  return cmdline_applied;
}
static int opt_practice(const char *, game_options *) {
  practice_mode = 1;
  return cmdline_applied;
}
static int opt_warp(const char *, game_options *o) {
  o->warp = 1;
  return cmdline_applied;
}

static int opt_texture_detail(const char *value, game_options *) {
  int32_t n;
  if (!scan_int(value, &n)) return cmdline_bad_arg;
  // One number sets both levels. Arguments are applied from left to right, so "--texture-detail 3
  // --ground-texture-detail 1" ends with 3 and 1, while the reverse order ends with 3 and 3.
  texture_detail = ground_texture_first_level = clamp_int(n, 0, 4);
  return cmdline_applied;
}

static int opt_ground_texture_detail(const char *value, game_options *) {
  int32_t n;
  if (!scan_int(value, &n)) return cmdline_bad_arg;
  ground_texture_first_level = clamp_int(n, 0, 4);
  return cmdline_applied;
}

static int opt_roostfrequency(const char *value, game_options *) {
  int32_t n;
  if (!scan_int(value, &n)) return cmdline_bad_arg;
  roost_frequency = clamp_int(n, 0, 1000);
  return cmdline_applied;
}

static int opt_erode(const char *value, game_options *) {
  float f;
  if (!scan_real(value, &f, nullptr)) return cmdline_bad_arg;
  roost_erode_scale = clamp_real(f, 0, 1);
  return cmdline_applied;
}

static int opt_detail(const char *value, game_options *) {
  // Scanned straight into the global with no range applied; a bad argument leaves the global as it
  // was.
  return scan_real(value, &terrain_lod_tolerance, nullptr) ? cmdline_applied : cmdline_bad_arg;
}

static int opt_max_detail_distance(const char *value, game_options *) {
  float f;
  return scan_real(value, &f, nullptr) ? cmdline_applied : cmdline_bad_arg;
}

static int opt_lod_scale(const char *value, game_options *) {
  float f;
  if (!scan_real(value, &f, nullptr)) return cmdline_bad_arg;
  // The lower bound keeps the scale above zero: 0 and negative numbers both become 0.000001.
  model_lod_scale = clamp_real(f, 0.000001f, 1000000.0f);
  return cmdline_applied;
}

static int opt_lod_bias(const char *value, game_options *) {
  // Unlike the scale, the bias is taken as given, zero and negative numbers included.
  return scan_real(value, &model_lod_bias, nullptr) ? cmdline_applied : cmdline_bad_arg;
}

static int opt_lock_fps(const char *value, game_options *o) {
  // Needs no clamp, because zero and negative rates both mean real time.
  return scan_real(value, &o->lock_fps, nullptr) ? cmdline_applied : cmdline_bad_arg;
}

static int opt_fake_lag(const char *value, game_options *o) {
  float milliseconds;
  if (!scan_real(value, &milliseconds, nullptr)) return cmdline_bad_arg;
  // The option is in milliseconds and the setting in seconds: 250 becomes 0.25, 1500 is held to 1
  // and a negative lag becomes 0.
  o->fake_lag = clamp_real((float)(milliseconds * 0.001), 0, 1);
  return cmdline_applied;
}

static int opt_fake_loss(const char *value, game_options *o) {
  int32_t n;
  if (!scan_int(value, &n)) return cmdline_bad_arg;
  o->fake_loss = clamp_int(n, 0, 100);
  return cmdline_applied;
}

// A text option given last without its text leaves its setting alone.
static int opt_record_audio(const char *value, game_options *o) {
  // Only the pointer is kept. It points into the argument text itself, past the '=' in the
  // one-argument form, so that text must outlive the options.
  if (value) o->record_audio_path = value;
  return cmdline_applied;
}

static int opt_record_video(const char *, game_options *o) {
  o->record_video = 1;
  return cmdline_applied;
}

static int opt_rotate_lineup(const char *value, game_options *o) {
  // The result is ignored on purpose of the outcome below: a missing or non-numeric value keeps
  // the current rotation and is not a bad argument.
  scan_int(value, &o->lineup_rotation);
  return cmdline_applied;
}

static int opt_editor(const char *, game_options *o) {
  o->editor_enabled = 1;
  return cmdline_applied;
}
static int opt_hidden_pause(const char *, game_options *o) {
  o->show_pause_text = 0;
  return cmdline_applied;
}
static int opt_hidden_hud(const char *, game_options *o) {
  o->show_hud = 0;
  return cmdline_applied;
}

// Listed as a value option, so the 4 in "--bikes 4" is consumed with it and not taken for the demo
// file.
static int opt_bikes(const char *, game_options *) {
  fprintf(stderr, "--bikes doesn't do anything anymore\n");
  return cmdline_applied;
}

static int opt_width(const char *value, game_options *) {
  // Text that is no number leaves xres alone, unlike the lenient options below, which would store
  // 0.
  scan_int(value, &xres);
  return cmdline_applied;
}
static int opt_height(const char *value, game_options *) {
  scan_int(value, &yres);
  return cmdline_applied;
}

// The lenient integers: a value given is always taken, as 0 when it is no number.
static int opt_depth(const char *value, game_options *o) {
  // A missing value keeps the depth, but "--depth abc" sets it to 0.
  if (value) o->depth = lenient_int(value);
  return cmdline_applied;
}
static int opt_draw_fps(const char *value, game_options *) {
  if (value) draw_fps = lenient_int(value);
  return cmdline_applied;
}
static int opt_draw_time(const char *value, game_options *) {
  if (value) draw_time = lenient_int(value);
  return cmdline_applied;
}
static int opt_draw_ping(const char *value, game_options *) {
  if (value) draw_ping = lenient_int(value);
  return cmdline_applied;
}
static int opt_draw_render_stats(const char *value, game_options *) {
  if (value) render_stats_on = lenient_int(value);
  return cmdline_applied;
}

static int opt_accurate_skip(const char *, game_options *) {
  demo_accurate_skip = 1;
  return cmdline_applied;
}

static int opt_track(const char *value, game_options *) {
  if (value) track_dir = value;
  return cmdline_applied;
}

// Links name the server "tarvex:host:port"; the client wants "host:port".
static int opt_connect(const char *value, game_options *) {
  if (!value) return cmdline_applied;
  static const char scheme[] = "tarvex:";
  // sizeof counts the terminating null, hence the minus 1: 7 characters are compared and skipped.
  // An address without the prefix is used unchanged.
  if (strncmp(value, scheme, sizeof scheme - 1) == 0) value += sizeof scheme - 1;
  net_connect_host = value;
  return cmdline_applied;
}

static int opt_password(const char *value, game_options *) {
  if (value) net_password = value;
  return cmdline_applied;
}

// "%f,%f,%f": all three numbers or nothing changes.
static int opt_chase_center(const char *value, game_options *o) {
  // Collected here first, so a failure at the second or third number leaves the setting whole.
  float center[3];
  const char *rest = value;
  for (int i = 0; i < 3; i++) {
    // For "1,2,3", rest stands at ",2,3" after the first number and this test steps over the
    // comma; "1,2" fails here at the third number. Testing i first also keeps a null value from
    // being read, and scan_real then rejects it.
    if (i > 0 && *rest++ != ',') return cmdline_bad_arg;
    if (!scan_real(rest, &center[i], &rest)) return cmdline_bad_arg;
  }
  memcpy(o->chase_center, center, sizeof center);
  return cmdline_applied;
}

// Opens nothing itself: the result makes cmdline_parse stop, leaving later arguments unread, and
// cmdline_read then opens the folder.
static int opt_open_home(const char *, game_options *) { return cmdline_open_home; }
static int opt_glfinish(const char *, game_options *o) {
  o->glfinish = 1;
  return cmdline_applied;
}

// Names match whole or up to an '=', so one name being the start of another does no harm. The kind
// must suit the handler: a value handler has to cope with null, and a flag written as "--editor=1"
// matches no row and is reported as a bad option. The "--" marker is recognised only while a value
// row is being tested.
const cmdline_option cmdline_options[] = {
    {"--fugly", cmdline_flag, opt_fugly},
    {"--nosound", cmdline_flag, opt_nosound},
    {"--novertexarrays", cmdline_flag, opt_novertexarrays},
    {"--nolearn", cmdline_flag, opt_nolearn},
    {"--debug", cmdline_flag, opt_debug},
    {"--super-debug", cmdline_flag, opt_super_debug},
    {"--practice", cmdline_flag, opt_practice},
    {"--warp", cmdline_flag, opt_warp},
    {"--texture-detail", cmdline_value, opt_texture_detail},
    {"--ground-texture-detail", cmdline_value, opt_ground_texture_detail},
    {"--roostfrequency", cmdline_value, opt_roostfrequency},
    {"--erode", cmdline_value, opt_erode},
    {"--detail", cmdline_value, opt_detail},
    {"--max-detail-distance", cmdline_value, opt_max_detail_distance},
    {"--lod-scale", cmdline_value, opt_lod_scale},
    {"--lod-bias", cmdline_value, opt_lod_bias},
    {"--lock-fps", cmdline_value, opt_lock_fps},
    {"--fake-lag", cmdline_value, opt_fake_lag},
    {"--fake-loss", cmdline_value, opt_fake_loss},
    {"--record-audio", cmdline_value, opt_record_audio},
    {"--record-video", cmdline_flag, opt_record_video},
    {"--rotate-lineup", cmdline_value, opt_rotate_lineup},
    {"--editor", cmdline_flag, opt_editor},
    {"--hidden-pause", cmdline_flag, opt_hidden_pause},
    {"--hidden-hud", cmdline_flag, opt_hidden_hud},
    {"--bikes", cmdline_value, opt_bikes},
    {"--width", cmdline_value, opt_width},
    {"--height", cmdline_value, opt_height},
    {"--depth", cmdline_value, opt_depth},
    {"--draw-fps", cmdline_value, opt_draw_fps},
    {"--draw-time", cmdline_value, opt_draw_time},
    {"--draw-ping", cmdline_value, opt_draw_ping},
    {"--draw-render-stats", cmdline_value, opt_draw_render_stats},
    {"--accurate-skip", cmdline_flag, opt_accurate_skip},
    {"--track", cmdline_value, opt_track},
    {"--connect", cmdline_value, opt_connect},
    {"--password", cmdline_value, opt_password},
    {"--chase-center", cmdline_value, opt_chase_center},
    {"--open-home", cmdline_flag, opt_open_home},
    {"--glfinish", cmdline_flag, opt_glfinish},
};
// Computed here because the header declares the array without a size; a new row is counted
// automatically.
const int32_t cmdline_option_count = sizeof cmdline_options / sizeof cmdline_options[0];
