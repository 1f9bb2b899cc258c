// Gate passes, laps and results: what each bike's counted timing-gate passes say
// about its laps and lap times, the running ranking, the halfway and final laps of
// a timed race, the moment the results become final with the cutting penalties,
// and the "@results.txt" written then.
#pragma once

#include <cstdint>

#include "sim/race_globals.h"

struct bike;

enum {
  race_no_gate_ticks = 7680,  // trunc(60 / tick_seconds): the field average when nobody has one
};

// Per-bike gate passes.
int32_t bike_gates_passed(const bike *b);
// Stores the tick of pass k, growing the gate-time array with unknown (-1) entries
// first; when the array cannot grow that far nothing is stored.
void bike_gate_time_set(bike *b, int32_t k, int32_t tick);
// Sets the pass count (negative counts as 0): passes beyond it are forgotten, a
// bike set back is no longer finished, and the section's mishap is cleared.
void bike_gates_passed_set(bike *b, int32_t n);
// Completed laps; 0 without timing.
int32_t bike_laps_completed(const bike *b);
// Passes made within the current lap; 0 without timing.
int32_t bike_gate_in_lap(const bike *b);
// Seconds of lap n (n < 0: the last completed lap); 0 when it was not completed
// or a tick it needs is unknown.
float bike_lap_time(const bike *b, int32_t n);

// Lap arithmetic of the loaded track.
// 1 when the track has timing (gates and both laps).
int race_timing_present(void);
// Laps completed by a bike with that many passes.
int32_t race_laps_for_passes(int32_t passes);
// Index of the pass that ends lap n (n >= 1).
int64_t race_lap_end_pass(int32_t n);
// Tick of a pass, -1 when unknown or not made.
int32_t race_pass_tick(const bike *b, int64_t pass);
// Ticks of lap n (lap 1 from the gate drop); 0 when not completed or unknown.
int32_t bike_lap_ticks(const bike *b, int32_t n);
// Line sections begun by a bike with n passes: the lap entries without the
// no-section flag among its first n passes.
int32_t gates_timed_count(int32_t n);

// Ticks the ranked riders took, on average, from pass from to pass to (at the same
// place in every lap once past the first lap); race_no_gate_ticks with no one.
int32_t timing_avg_gate_ticks(int32_t from, int32_t to);
// Ticks a rider is charged for arriving at a gate after skipped ones sooner than
// the field's average across the gap plus one second.
int32_t race_missed_gate_penalty(const bike *b);
// Fastest lap from lap 2 on with a known time, its ticks into *ticks; 0 (and
// *ticks 0) when there is none.
int32_t bike_best_lap(const bike *b, int32_t *ticks);
// Charges the entry's bike its cutting penalty: whole laps while the penalty
// exceeds the best lap (never below the first lap's passes), the rest as ticks.
void race_entry_penalise(race_result_entry *entry);

// heap_sort comparator: more passes first, then the earlier last gate, then the
// lower slot.
int results_cmp(const void *a, const void *b);
// The ranking, the halfway and final laps and, once everyone has finished, the
// final results; after every gate pass, race start, time-trial turnover and seek.
void race_results_update(void);
// Writes "@results.txt" from the final ranking; nothing when it cannot be opened.
void results_file_write(void);

// Records the event of the active points series from the race being left or just
// finished.
void series_record_result(void);
