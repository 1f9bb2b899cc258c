// The race state shared by the bike rules, the race tick, race start, the gate
// and results code and the renderer: every time is a count of ticks.
#pragma once

#include <cstdint>

enum {
  race_slot_count = 40,           // racing slots
  race_unset_lap = 1000000,       // halfway / final lap not fixed yet (timed race)
};

// One line of a ranking.
struct race_result_entry {
  int32_t slot;         // racing slot index
  int32_t gates;        // gate passes
  int32_t last_tick;    // tick of the last gate passed (pass gates - 1), 0 when none
};

extern int32_t race_current_tick;    // tick of the race; 0 at race start, 38400 at a time-trial start
extern int32_t race_hold_ticks;      // 640: the wait before the gate is held
extern int32_t race_start_tick;      // tick at which the starting gate drops
extern int32_t race_time_limit;      // race length in ticks before the final laps, 0 = laps only
extern int32_t race_laps;            // laps to ride (after the time limit when there is one)
extern int32_t race_halfway_lap;     // lap at which the race is half over
extern int32_t race_final_lap;       // lap whose completion finishes a rider
extern race_result_entry race_ranking[race_slot_count];        // ranking of the current tick, leader first
extern int32_t race_ranking_count;                              // entries of race_ranking in use
extern race_result_entry race_final_ranking[race_slot_count];  // ranking after cutting penalties
extern int32_t race_results_final;   // flag: the results are final
extern int32_t time_trial_mode;      // flag: the current race is a time trial
extern int32_t time_trial_best_lap;  // best time-trial lap, the ghost's included; 0 = none yet
extern int32_t time_trial_last_lap;  // the player's last time-trial lap; 0 = invalid
extern float starting_gate_drop[race_slot_count];  // per gate piece: 1 before the drop, 0 dropped
extern int32_t watched_slot;         // slot the camera, HUD and local controls follow
