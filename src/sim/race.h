// The race: the fixed tick that advances every bike, the roost and the starting
// gate by 1/128 s, the race start that turns 40 rider-slot codes into bikes at the
// gate, the time trial's attempts, and the robot roster the robots are drawn from.
// The race globals themselves are in race_globals.h.
#pragma once

#include <cstdint>

#include "data/config.h"

struct bike;

// Rider-slot codes, one per starting-gate place (the "slot%02d" settings, the series
// and the race server).
enum rider_slot {
  rider_slot_empty = 0,       // nobody, or the next rider of the demo played back
  rider_slot_human = 1,       // the local player; only the first counts
  rider_slot_robot = 2,       // the next row of the shuffled roster
  rider_slot_robot_125 = 3,   // a robot whose roster bike is a 125
  rider_slot_robot_250 = 4,   // a robot whose roster bike is a 250
  rider_slot_network = 5,     // a rider announced by the race server
  rider_slot_series = 1000,   // + n: the robot whose roster race number is n
};

enum {
  robot_roster_count = 80,
  time_trial_start_tick = 38400,  // trunc(300 / tick_seconds): the gate is long down
};

// One robot of the roster; a texture name null is the bike's default.
struct robot_roster_entry {
  const char *number;            // race number, "20".."99"
  const char *personality;       // autopilot personality name
  const char *bike_name;         // bike definition name before bike_name_remap
  const char *gear_texture;      // riding gear
  const char *helmet_texture;    // helmet
  const char *graphics_texture;  // bike graphics
  const char *wheel_texture;     // wheel graphics
};

extern const robot_roster_entry robot_roster[robot_roster_count];
// Row indices in the order robots take them; shuffled at every race start.
extern int32_t roster_order[robot_roster_count];
// Fills roster_order with 0..79 and shuffles it with the generator seeded by seed.
void robot_roster_shuffle(uint32_t seed);

// The "Track" setting: its options are the display names of track_folders (series.h),
// in the same order; the game shell fills both.
extern setting_choice setting_track;
// "--practice": every robot rides with the "tester" personality.
extern int32_t practice_mode;
// Where main's chase camera starts after a race start: above the watched bike.
extern float race_chase_camera_start[3];

// One race tick.
void race_tick(void);
// heap_sort over bike pointers: the faster frame body first.
int race_cmp_speed(const void *a, const void *b);

// Starts a race from 40 rider-slot codes, or a time trial when slots is null.
// time_limit is in ticks (0 = laps only); robot_skill 0..2 picks the lines file.
void race_start(const int32_t *slots, int use_demo_track, int record, int32_t time_limit, int32_t laps,
                int32_t robot_skill);
// Places the player's bike on the run-up to the lap line for a new attempt.
void time_trial_reset_attempt(void);
// Pushes the setup settings into one bike.
void bike_apply_setup(bike *b);
// The current definition name for a name old demos and settings may still carry.
const char *bike_name_remap(const char *name);

// Parts of the tick and of race start, each in its own file.
// The starting-gate pieces' drop of this tick.
void race_gates_drop(void);
// The time-trial turnover at the end of a tick; laps_before of the player and ghost.
void race_time_trial_turnover(int32_t player_laps_before, int32_t ghost_laps_before);
// A time-trial lap of a bike in ticks; 0 when a gate time it needs is unknown.
int32_t time_trial_lap_ticks(const bike *b);
// Drops every rider after slot 0: the demo files closed, bikes and voices freed.
void race_free_ghosts(void);
// Frees the bike and engine voice of one slot; the slot becomes empty of kind 1.
void race_free_slot(int32_t slot);
// Places a bike at (x, z) with a heading, raised from the terrain sample of its cell
// until it no longer touches the ground.
void race_place_bike(bike *b, float x, float z, float heading);
// The gate place of slot g: its position and heading.
void race_gate_place(int32_t g, float *x, float *z, float *heading);
// Creates the bikes of every slot from the codes.
void race_start_create_bikes(int32_t *codes, int server_race);
// Shows a loading text when a frame can be drawn.
void race_show_loading(const char *text);
