// Storage of the race state that the bike rules read and the race tick keeps.
#include "sim/race_globals.h"

int32_t race_current_tick;
int32_t race_final_lap;
race_result_entry race_ranking[40];
int32_t race_ranking_count;
