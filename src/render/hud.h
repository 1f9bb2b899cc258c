// The two screen layers over the 3-D view: the rider HUD of the watched rider
// (tachometer and gear, pit board, blue-flag bar, lean indicator, track map, the
// series event title) and the text overlay drawn after every view (results board,
// frame rate, clock, ping, render statistics, the newest console lines). The texts
// are made apart from the drawing, so what the player reads can be checked without GL.
#pragma once

#include <cstdint>

#include "sim/race_globals.h"

struct bike;

// The HUD's pictures, loaded at start-up; 0 for one that could not be read.
enum hud_texture_index {
  hud_texture_tachometer,  // "!@tach.png": the dial, needle drawn over it
  hud_texture_gear_sheet,  // "!@shifter.png": 3 x 3 cells, gear g in column g mod 3, row g / 3
  hud_texture_pit_board,   // "!@pitboard.png": the board, between t 0.1875 and 0.875
  hud_texture_title,       // "!@title.ppm": the loading screen's splash
  hud_texture_count,
};
extern uint32_t hud_textures[hud_texture_count];
void hud_textures_load(void);

// Kept by the frame loop: the shortest and longest frame since the overlay last showed
// them (seconds); the overlay resets both.
extern double frame_time_min;
extern double frame_time_max;
// The render-statistics lines are shown; the console's "renderstats" turns them on.
extern int32_t render_stats_on;
// Running maxima of the render counters, by render_stat_index; "renderstats" zeroes them.
enum render_stat_index {
  render_stat_shader_changes,
  render_stat_texture_changes,
  render_stat_billboards,
  render_stat_model_vertices,  // kept, never shown
  render_stat_model_triangles,
  render_stat_ground_quads,
  render_stat_ground_triangles,
  render_stat_count,
};
extern int32_t render_stats_max[render_stat_count];
// Kept by the network client: each slot's ping in ticks and the server's tick as the
// client follows it.
extern int32_t net_slot_ping[race_slot_count];
extern int32_t net_server_clock;

// Drawing primitives, in the current model-view matrix. Angles run from +y toward +x.
void draw_rect(float r, float g, float b, float a, float x0, float y0, float x1, float y1);
void draw_arc_band(float a0, float a1, float r0, float r1, const float inner[4], const float outer[4]);

// The two layers, for the watched slot; camera space, z = -1, within the view extents.
void hud_draw_lean_indicator(const bike *b);
void hud_draw_rider(int32_t slot);
void hud_draw_overlay(int32_t slot);
// The track map of hud_draw_rider, drawn whenever the track has one.
void hud_draw_map(int32_t slot);

// Texts. Times: seconds as "%d:%02d.%d" (tenths) or "%d:%02d.%03d" (milliseconds),
// truncated.
enum { hud_line_size = 128 };
void hud_format_tenths(char *out, int size, double seconds);
void hud_format_millis(char *out, int size, double seconds);
// Index of the slot in race_ranking; the count when it is not ranked.
int32_t hud_rank_index(int32_t slot);
// Number of the bike's fastest completed lap from lap 2 on; 0 with at most one lap.
int32_t hud_best_lap(const bike *b);
// Ticks the rider of entry is ahead of the reference rider (negative: behind), from
// their last common gate; 0 when either time is unknown.
int32_t hud_gap_ticks(const race_result_entry *entry, const race_result_entry *reference);
// The gap the pit board shows: against the rider ranked just ahead, the leader against
// the second; 0 with fewer than two ranked riders.
int32_t hud_pit_gap_ticks(int32_t rank);

// The pit board of a slot with a bike; 0 when the slot has none.
struct hud_pit_board {
  char number[16];             // the race number
  char place[32];              // "L%d P%d", or "P%d" in a time trial
  char gap[32];                // "%+.1f " seconds ahead of the reference rider
  char laps[2 * hud_line_size];  // "Last - ..." and "Best - ..." lines, each when above 0
};
int hud_pit_board_make(int32_t slot, hud_pit_board *out);
// " number " of every rider ranked ahead who is about to lap the slot's rider; empty
// when there is none.
void hud_blue_flag_text(int32_t slot, char *out, int size);

// The results board, once the leader has finished.
struct hud_results_row {
  int32_t slot;                // whose row: the watched one is drawn white
  char number[16];             // "%3s"
  char laps[16];               // "L%d" from the entry's passes
  char gap[32];                // "%7.3f" seconds behind the rider ranked just ahead
  char best[32];               // best lap time, "%d:%02d.%03d"
  char best_lap[16];           // "(%d)" its lap number
};
struct hud_results_board {
  const char *title;           // "Final Results" or "Unofficial Results"
  int32_t final;               // the final ranking with its penalties
  int32_t row_count;           // finished riders, in ranking order
  hud_results_row rows[race_slot_count];
  char total[64];              // final only: "Total Race Time: %d:%02d.%03d"
  int32_t penalty_count;       // final only: riders charged for cutting
  char penalties[race_slot_count][hud_line_size];
};
int hud_results_board_make(hud_results_board *out);

// The overlay's lines beside the results board: frame rate, clock, ping, render
// statistics, console. Reads and resets the frame-time extremes and raises the render
// maxima, as drawing them does.
enum { hud_overlay_max_lines = 16 };
struct hud_overlay_lines {
  int32_t count;
  char lines[hud_overlay_max_lines][hud_line_size];
};
void hud_overlay_lines_make(hud_overlay_lines *out);
