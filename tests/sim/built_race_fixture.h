// A race on the tracks the data builder made: the built data folder as the game's,
// a physics world with its contact group, racing lines for every loaded track, and
// the given folders as the installed tracks with the first chosen.
#pragma once

#include <cstdlib>

#include <ode/ode.h>

#include "data/config.h"
#include "data/track.h"
#include "sim/lines.h"
#include "sim/physics_world.h"
#include "sim/race.h"
#include "sim/race_globals.h"
#include "sim/series.h"
#include "test_support.h"

// 0 when the data has not been built (the test is then skipped).
inline int built_race_open(const char *const *folders, int32_t count) {
  if (!test_file_exists(TARVEX_DATA_DIR "/tracks.vrk")) return 0;
  setenv("QZ_HOME", TARVEX_DATA_DIR, 1);
  dInitODE2(0);
  ode_world = dWorldCreate();
  dWorldSetGravity(ode_world, 0, -32, 0);
  contact_group = dJointGroupCreate(0);
  lines_install_track_hooks();
  track_folders = (const char **)folders;
  track_folder_count = count;
  setting_track.current = 0;
  return 1;
}

// Frees the race's bikes and track and the world; nothing when none was opened.
inline void built_race_close(void) {
  if (!ode_world) return;
  for (int32_t slot = 0; slot < race_slot_count; slot++) race_free_slot(slot);
  if (track_dir) track_unload();
  track_dir = nullptr;
  dJointGroupDestroy(contact_group);
  dWorldDestroy(ode_world);
  ode_world = nullptr;
  dCloseODE();
}
