// Recording a demo: the header with each recorded rider's bike and looks, one frame
// per recorded rider per tick, and the rename to the name given by "namedemo".
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "data/data_dirs.h"
#include "data/track.h"
#include "data/util.h"
#include "data/vfile.h"
#include "sim/demo.h"
#include "sim/net_race_state.h"
#include "sim/race_globals.h"
#include "sim/rider_frame.h"

vfile *demo_record_file;
char demo_name[demo_line_max];

enum {
  demo_history_lag = 127,   // ticks the network history lags so late packets are in it
  demo_backup_numbers = 9999,
};

static const char demo_default_name[] = "@demos/default.qzdemo";

// Offline the riders simulated here; online while racing every rider; online while
// watching the others (not the own bike).
static int demo_recorded(int32_t slot) {
  if (!bike_table[slot]) return 0;
  if (net_socket == -1) return bike_kind[slot] != 1;
  if (net_race_slot < net_no_slot) return 1;
  return bike_kind[slot] != 0;
}

// A name that would break the line format is written as the default.
static const char *demo_field(const char *text) {
  return text && !strpbrk(text, "|\r\n") ? text : "";
}

static void rider_lines_write(int32_t slot) {
  const bike *b = bike_table[slot];
  const char *gear, *graphics, *wheels, *helmet;
  if (net_socket == -1) {
    gear = bike_gear_texture_name(b);
    graphics = bike_graphics_texture_name(b);
    wheels = bike_wheel_texture_name(b);
    helmet = bike_helmet_texture_name(b);
  } else {
    gear = net_rider_info[net_rider_gear][slot];
    graphics = net_rider_info[net_rider_bike_graphics][slot];
    wheels = net_rider_info[net_rider_wheel_graphics][slot];
    helmet = net_rider_info[net_rider_helmet][slot];
  }
  vfile_printf(demo_record_file, "%s|%s|%s|%s|%s\n%s\n", demo_field(bike_name(b)), demo_field(gear),
               demo_field(graphics), demo_field(wheels), demo_field(helmet), demo_field(bike_number(b)));
}

void demo_record_open(void) {
  char *path = time_trial_mode ? track_file_path("lastlap.qzdemo") : xstrdup(demo_default_name);
  demo_record_file = path ? vfile_open(path, "wb") : nullptr;
  free(path);
  if (!demo_record_file) return;
  int32_t riders = 0;
  for (int32_t slot = 0; slot < race_slot_count; slot++) riders += demo_recorded(slot);
  vfile_printf(demo_record_file, "QZ05 %d %d %d %d\n", riders, race_time_limit, race_laps, race_start_tick);
  vfile_printf(demo_record_file, "%s\n", demo_field(track_dir));
  for (int32_t slot = 0; slot < race_slot_count; slot++)
    if (demo_recorded(slot)) rider_lines_write(slot);
}

void demo_record_frame(void) {
  if (!demo_record_file) return;
  int32_t t = race_current_tick - demo_history_lag;
  if (net_socket != -1 && t < 0) return;
  uint8_t frame[rider_frame_size_v5];
  for (int32_t slot = 0; slot < race_slot_count; slot++) {
    if (!demo_recorded(slot)) continue;
    if (net_socket == -1)
      rider_frame_pack(bike_table[slot], frame);
    else
      rider_frame_at(slot, frame, t);
    vfile_write(demo_record_file, frame, sizeof frame);
  }
  vfile_flush(demo_record_file);
}

// An older demo of the chosen name moves to the first free "name.~N~".
static void demo_keep_older(const std::string &target) {
  char *path = path_join(data_dir(0), target.c_str() + 1);
  int exists = path && access(path, F_OK) == 0;
  free(path);
  for (int n = 1; exists && n <= demo_backup_numbers; n++)
    if (home_rename(target.c_str(), (target + ".~" + std::to_string(n) + "~").c_str())) return;
}

void demo_record_close(void) {
  if (!demo_record_file) return;
  vfile_close(demo_record_file);
  demo_record_file = nullptr;
  if (!demo_name[0]) return;
  std::string target = std::string("@demos/") + demo_name;
  demo_keep_older(target);
  home_rename(demo_default_name, target.c_str());
  demo_name[0] = '\0';
}
