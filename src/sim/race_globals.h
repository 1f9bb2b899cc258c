// The race state shared by the bike rules and the race tick: the tick counter,
// the lap that finishes a rider and the ranking of the current tick.
#pragma once

#include <cstdint>

// One line of a ranking.
struct race_result_entry {
  int32_t slot;         // racing slot index
  int32_t gates;        // gate passes
  int32_t last_tick;    // tick of the last gate passed (pass gates - 1), 0 when none
};

extern int32_t race_current_tick;                 // tick of the race; 0 at race start
extern int32_t race_final_lap;                    // lap whose completion finishes a rider
extern race_result_entry race_ranking[40];        // ranking of the current tick, leader first
extern int32_t race_ranking_count;                // entries of race_ranking in use
