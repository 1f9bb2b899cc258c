// The line planner: for each section of a lap the line that belongs to the
// cheapest chain of smoothly joining lines, once per cost type, into line_plans;
// and the chain costing the robots use to look a few sections ahead.
// Costs are in ticks.
#pragma once

#include <cstdint>

#include "sim/lines.h"

enum {
  lines_no_choice = 45,                 // choice entry: no line leads here
  lines_cost_impossible = 100000000,    // a chain that cannot be ridden
  lines_cost_untested = 1000000,        // a line with too few uses to be costed
  lines_cost_avoided = 100000,          // a line the explorer keeps away from
  lines_plan_types = 3,                 // cost types that get a race plan
};

// cost[k][x]: the chain from line k of the first section to line x of the section after the last.
typedef int32_t lines_cost_matrix[lines_row_slots][lines_row_slots];
// One step's choice: the line m of its section by which the chain k reached line x.
typedef uint8_t lines_choice_block[lines_row_slots][lines_row_slots];

// Plans every cost type into its row of line_plans, when the track has sections.
void lines_analyze(void);
// Plans a first lap and a normal lap for one cost type into plan (one row of line_plans).
void lines_plan_laps(int32_t *plan, int32_t cost_type);
// The chain costs over sections a .. a + b - 1 into cost; choices gets b - 1 blocks.
void lines_plan(lines_choice_block *choices, lines_cost_matrix cost, int32_t a, int32_t b, int32_t cost_type);
// Centre of the circle through three points in the x-z plane (y = p1's); a point
// 1000000 ft along the bisector of p1 p2 when they are (almost) on one line.
void lines_circle_center(double out[3], const line_point *p1, const line_point *p2, const line_point *p3);
// A slot's cost for the cost type 0..3, in ticks.
int32_t lines_line_cost(const line_slot *slot, int32_t cost_type);
// compatible[i][j] = 0xFF when line j of database row next_row may follow line i of row row.
void lines_compatibility(lines_choice_block compatible, int32_t row, int32_t next_row);
// 1 when line j may follow line i: j starts on the arc i ends on, follows it for
// its second point and asks for no sudden slow-down.
int lines_follows(const line_slot *i, const line_slot *j);
