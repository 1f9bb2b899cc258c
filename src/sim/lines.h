// The racing-line database: per line section of the track up to 45 lines that
// human riders rode, with how robots fared on them; its file per robot skill, the
// thinning of crowded sections, the choice of the line to replace, and the per-tick
// step that counts every bike's gate passes and learns lines from human laps.
// Units: feet, ft/s, radians; times are ticks of 1/128 s.
#pragma once

#include <cstdint>

struct bike;
struct vfile;

enum {
  lines_row_slots = 45,              // lines kept per section
  lines_skill_count = 3,             // novice, amateur, expert
  line_plan_types = 3,               // cost types the planner plans for
  lines_no_ticks = 1000000,          // a time that was never taken
  lines_never_picked = -1000000,     // last pick tick of a line no robot has taken
  lines_point_interval = 32,         // ticks between recorded points (0.25 s)
  lines_counter_max = 65535,         // uses and failures above this are scaled down
  lines_sum_max = 100000000,         // the sums' ceiling, ticks
  lines_failure_ticks = 640,         // what one failure costs in an estimate: 5 s
};

// One recorded point of a line.
struct line_point {
  float position[3];  // frame body x, y, z, ft
  float speed;        // frame speed, ft/s; sign bit set when neither wheel touched the ground
  float lean;         // frame roll, rad (bike_lean_angle)
};
static_assert(sizeof(line_point) == 20, "a line point is five floats");

// One line of a section.
struct line_slot {
  line_point *points;              // owned; null when empty
  int32_t point_count;             // 0 = the slot is empty
  int32_t section_ticks;           // the recording human's time for this section
  int32_t two_section_ticks;       // this section and the next, same lap
  int32_t uses;                    // robot rides credited
  int32_t best_section_ticks;      // a robot's best; lines_no_ticks = none
  int32_t best_two_section_ticks;  // a robot's best over two sections; lines_no_ticks = none
  int32_t section_sum;             // robots' section ticks added up
  int32_t two_section_sum;         // robots' two-section ticks added up
  int32_t failures;                // failures charged
  int32_t last_pick_tick;          // tick a robot last picked it (not in the file)
  int32_t line_id;                 // unique for the track's lifetime; 0 = no line
};

// lines_db_rows rows of lines_row_slots: the first lap's sections, then a normal
// lap's. Null while the track has no timing.
extern line_slot (*lines_db)[lines_row_slots];
extern int32_t lines_db_rows;
// Last line id handed out; counted from 0 again with every track.
extern int32_t line_id_counter;
// The planner's chosen line id per section row for cost types 0, 1, 2 (row t at
// t * lines_db_rows); 0 = none. Allocated with the database.
extern int32_t *line_plans;
// File name of each skill's lines inside the track folder.
extern const char *const lines_file_names[lines_skill_count];
// 0 ("--nolearn"): learned lines are never saved.
extern int32_t lines_learn;
// Skill whose file the database was loaded from; -1 none.
extern int32_t lines_loaded_skill;

// Database life, through the track loader's hooks.
void lines_install_track_hooks(void);
void lines_create(int32_t rows);
void lines_free(void);
// Frees the points and resets every field to the empty state.
void lines_slot_empty(line_slot *slot);
// Empties every slot of every row.
void lines_db_empty(void);

// The database row of section s (first lap, then wrapped over the normal lap);
// -1 when there is no such row.
int32_t lines_row_of_section(int32_t s);
// Index into lap_sequence of gate pass k (wrapped over the normal lap), -1 outside.
int32_t lines_sequence_index(int32_t k);
// 1 when gate pass k ends a line section.
int lines_gate_ends_section(int32_t k);
// 1 when gate pass k is the lap line (the last gate of a lap).
int lines_gate_ends_lap(int32_t k);
// One more failure for the line with that id in the row; nothing for id 0.
void lines_charge_failure(int32_t row, int32_t line_id);

// The file of one skill.
// Reads one entry into the slot (emptied first), or reads and drops it when slot
// is null. 0 when its nine counters do not read; then nothing further can be read.
int lines_read_entry(vfile *f, line_slot *slot);
// Reads the skill's file of track_dir into the database; a header that does not
// match the row count leaves it as it is.
void lines_load(int32_t skill);
// Writes the database as the named file of track_dir; nothing while lines_learn is 0.
void lines_save(const char *name);

// Thins the crowded rows of the first lap at race start.
void lines_prune(void);
// 1 when b1 and b2 lie on different sides of the line through a1 and a2 (x-z plane).
int segments_cross_xz(const line_point *a1, const line_point *a2, const line_point *b1, const line_point *b2);

// Expected ticks over two sections a robot would take on the line.
int32_t lines_slot_estimate(const line_slot *slot);
// The line to give up in a full row; -1 when no slot holds points.
int32_t lines_pick_evict_slot(int32_t row);

// Once per tick after the bike's physics step: records a human's line, watches for
// a stall, charges mishaps, counts gate passes, offers and credits lines at
// section ends and marks a finished rider.
void lines_learn_step(bike *b);
