// A new time-trial attempt: the ghost and the attempt's files are dropped and the
// player's bike stands two gates before the lap line, facing along the course, so
// the attempt begins with a flying pass of the line.
#include <cmath>

#include "data/track.h"
#include "sim/bike.h"
#include "sim/physics_world.h"
#include "sim/race.h"
#include "sim/race_globals.h"
#include "sim/race_results.h"

void time_trial_reset_attempt(void) {
  race_free_ghosts();
  bike *player = bike_table[0];
  if (!player || !race_timing_present()) return;
  int32_t p = first_lap_gates - 2 > 0 ? first_lap_gates - 2 : 0;
  int32_t index = p < first_lap_gates ? p : first_lap_gates + (p - first_lap_gates) % lap_gates;
  int32_t entry = lap_sequence[index];
  if (entry >= lap_entry_no_section) entry -= lap_entry_no_section;
  if (entry < 0 || entry >= checkpoint_count) return;
  const checkpoint *gate = &checkpoints[entry];
  float heading = atan2f(-gate->direction[0], -gate->direction[2]);
  race_place_bike(player, gate->centre[0], gate->centre[2], heading);
  dJointGroupEmpty(contact_group);
  bike_gates_passed_set(player, p);
  time_trial_last_lap = 0;
  race_results_update();
}
