// Playing a demo back: opening and parsing its header (version, riders, race length,
// track, each rider's bike and looks) and, once per tick, handing each played-back
// bike its next recorded frame.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "data/terrain.h"
#include "data/track.h"
#include "data/util.h"
#include "data/vfile.h"
#include "sim/demo.h"
#include "sim/engine_voice.h"
#include "sim/race_globals.h"
#include "sim/rider_frame.h"
#include "sim/series.h"

const char *demo_play_path;
vfile *demo_play_file;
int32_t demo_play_riders;
int32_t demo_play_version;
int32_t demo_play_header_len;
const char *demo_play_track;
demo_rider demo_riders[demo_rider_max];
int demo_accurate_skip;

enum { demo_rider_fields = 5 };

static void riders_clear(void) {
  demo_play_track = nullptr;
  memset(demo_riders, 0, sizeof demo_riders);
}

// One line that ends in a newline, the newline removed; its length as read is added to
// *length. 0 at the end of the file or for a line too long for the buffer.
static int line_read(vfile *f, char *line, int32_t *length) {
  if (!vfile_gets(f, line, demo_line_max)) return 0;
  size_t n = strlen(line);
  if (n == 0 || line[n - 1] != '\n') return 0;
  line[n - 1] = '\0';
  *length += (int32_t)n;
  return 1;
}

// A track the demo names is loaded only when it is one of the installed tracks. Before
// the tracks are discovered, any folder holding a terrain counts as installed.
static int track_installed(const char *name) {
  if (!track_name_allowed(name)) return 0;
  if (track_folder_count == 0) {
    std::string folder = std::string("@") + name;
    vfile *f = track_file_open(folder.c_str(), "terrain.hf", "rb", 0);
    vfile_close(f);
    return f != nullptr;
  }
  for (int32_t i = 0; i < track_folder_count; i++)
    if (track_folders[i] && strcmp(track_folders[i], name) == 0) return 1;
  return 0;
}

// "bike|gear|bike graphics|wheel graphics|helmet"; a missing or empty field means the
// bike's default.
static void rider_looks_parse(demo_rider *r, char *line) {
  const char *fields[demo_rider_fields] = {};
  char *part = line;
  for (int i = 0; i < demo_rider_fields && part; i++) {
    char *bar = strchr(part, '|');
    if (bar) *bar = '\0';
    fields[i] = part;
    part = bar ? bar + 1 : nullptr;
  }
  const char **into[demo_rider_fields] = {&r->bike_name, &r->gear_texture, &r->graphics_texture,
                                          &r->wheel_texture, &r->helmet_texture};
  for (int i = 0; i < demo_rider_fields; i++) *into[i] = fields[i] && fields[i][0] ? str_intern(fields[i]) : nullptr;
}

struct demo_header {
  int32_t version, riders, time_limit, laps, start_tick;
  int laps_given;
};

static int header_parse(const char *line, demo_header *h) {
  h->start_tick = demo_default_start_tick;
  int n = sscanf(line, "QZ%d %d %d %d %d", &h->version, &h->riders, &h->time_limit, &h->laps, &h->start_tick);
  h->laps_given = n >= 4;
  return n >= 3 && (h->version == 4 || h->version == 5) && h->riders >= 0;
}

static char *playback_path(void) {
  if (demo_play_path) return xstrdup(demo_play_path);
  if (time_trial_mode) return track_file_path("fastlap.qzdemo");
  return xstrdup("@demos/default.qzdemo");
}

// Everything after the file opened; 1 when the whole header stands.
static int header_read(vfile *f, demo_header *h, int32_t *length) {
  char line[demo_line_max];
  if (!line_read(f, line, length) || !header_parse(line, h)) return 0;
  if (!line_read(f, line, length) || !track_installed(line)) return 0;
  demo_play_track = str_intern(line);
  for (int32_t r = 0; r < h->riders; r++) {
    if (!line_read(f, line, length)) return 0;
    demo_rider *rider = r < demo_rider_max ? &demo_riders[r] : nullptr;
    if (rider) rider_looks_parse(rider, line);
    if (!line_read(f, line, length)) return 0;
    if (rider) snprintf(rider->number, sizeof rider->number, "%s", line);
  }
  return 1;
}

int demo_playback_open(void) {
  vfile_close(demo_play_file);
  demo_play_file = nullptr;
  demo_play_riders = 0;
  riders_clear();
  char *path = playback_path();
  vfile *f = path ? vfile_open(path, "rb") : nullptr;
  free(path);
  if (!f) return 0;
  demo_header h;
  int32_t length = 0;
  if (!header_read(f, &h, &length)) {
    riders_clear();
    vfile_close(f);
    return 0;
  }
  demo_play_file = f;
  demo_play_riders = h.riders;
  demo_play_version = h.version;
  demo_play_header_len = length;
  race_start_tick = h.start_tick;
  race_time_limit = h.time_limit;
  if (h.laps_given) race_laps = h.laps;
  return 1;
}

void demo_play_tick_frames(void) {
  if (!demo_play_file) return;
  size_t size = (size_t)demo_frame_size(demo_play_version);
  uint8_t frame[rider_frame_size_v5];
  int32_t n = demo_play_riders;
  for (int32_t slot = 0; slot < race_slot_count && n > 0; slot++) {
    if (!bike_table[slot] || bike_kind[slot] != 1) continue;
    int whole = vfile_read(demo_play_file, frame, size) == size;
    if (whole) rider_frame_apply(bike_table[slot], frame, demo_play_version, 1);
    engine_voices[slot].gain = whole ? 1.0f : 0.0f;
    n--;
  }
  // Riders without a bike; a short read means the demo has ended for them too.
  for (; n > 0; n--)
    if (vfile_read(demo_play_file, frame, size) != size) break;
}
