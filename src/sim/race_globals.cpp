// Storage of the race state that the bike rules read and the race tick keeps.
#include "sim/race_globals.h"

int32_t race_current_tick;
int32_t race_hold_ticks;
int32_t race_start_tick;
int32_t race_time_limit;
int32_t race_laps;
int32_t race_halfway_lap;
int32_t race_final_lap;
race_result_entry race_ranking[race_slot_count];
int32_t race_ranking_count;
race_result_entry race_final_ranking[race_slot_count];
int32_t race_results_final;
int32_t time_trial_mode;
int32_t time_trial_best_lap;
int32_t time_trial_last_lap;
float starting_gate_drop[race_slot_count];
int32_t watched_slot;
