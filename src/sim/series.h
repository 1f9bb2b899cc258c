// Points series: championships of several events against a fixed set of robot
// riders, defined by ".series" data files, with the finishing positions of the
// events already run kept in a "_standings" file beside each in the home folder.
#pragma once

#include <cstdint>

#include "sim/race_globals.h"

struct bike;

enum { series_max_positions = 40 };

struct series_event {
  const char *title;                          // display title (interned)
  int32_t track;                              // index into track_folders
  int32_t minutes;                            // time limit in minutes, 0 = laps only
  int32_t laps;                               // laps
  int32_t points[series_max_positions];       // points for finishing position 0..39
  int32_t round_points[series_max_positions]; // points by round position; entry 0 nonzero: closes a round
  int32_t positions[series_max_positions];    // 0-based place of rider 0..N-1 and the player (N); N = not placed
  int32_t standings[series_max_positions];    // rank of each entrant after this event (round closers only)
};

struct series {
  const char *title;       // display title (interned)
  char *standings_path;    // "@" + file name + "_standings" (owned)
  int32_t event_count;     // number of events
  series_event *events;    // the events in order (owned)
  int32_t events_run;      // events whose results are stored: the next event to race
  int32_t rider_class;     // robot skill: 0 "Novice", 1 "Amateur", 2 "Expert" (or any other word)
  int32_t rider_count;     // N robot riders, N + 1 <= 40
  int32_t race_numbers[series_max_positions - 1];  // the robot riders' race numbers
};

extern series *series_table;         // series_count records, null when none
extern int32_t series_count;
extern int32_t series_active;        // series of the event being raced, -1 none
extern int32_t series_active_event;  // event being raced, -1 none

// Folder names of the discovered tracks, in the order of the "Track" setting's
// options; the start-up track discovery fills them before the series load.
extern const char **track_folders;
extern int32_t track_folder_count;

// Loads every ".series" data file with its standings; 1.
int series_load_all(void);
// Frees the series table.
void series_free_all(void);
// Parses "@" + name into *out (title interned, events allocated); 1, or 0 with
// nothing held when any item fails, the riders are too many, or a track is unknown
// or not a plain folder name.
int series_parse(const char *name, series *out);
// Reads the standings file of s into its events' positions; the complete events read
// become the events run.
void series_standings_load(series *s);
// Recomputes the standings of every round-closing event run.
void series_standings_compute(series *s);
// Rewrites the standings file of s; 0 when it cannot be opened.
int series_standings_save(const series *s);
// Stores the result of the event being raced from the given ranking: results_final
// says whether it is the final one; player_clean(b) says whether the player's bike b
// carries no missed-gate penalty. Clears the active series.
void series_record_ranking(const race_result_entry *ranking, int32_t count, int32_t results_final,
                           int32_t (*player_clean)(const bike *b));
