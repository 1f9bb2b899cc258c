// The planner: dynamic programming over chains of joining lines, section by
// section, and the race plan of one cheapest first lap and normal lap per cost type.
#include <cstdlib>

#include "data/console.h"
#include "data/track.h"
#include "data/util.h"
#include "platform/vemo.h"
#include "sim/line_planner.h"
#include "sim/physics_world.h"

void lines_plan(lines_choice_block *choices, lines_cost_matrix cost, int32_t a, int32_t b, int32_t cost_type) {
  lines_choice_block compatible;
  int32_t line_cost[lines_row_slots];
  for (int32_t k = 0; k < lines_row_slots; k++)
    for (int32_t x = 0; x < lines_row_slots; x++) cost[k][x] = lines_cost_impossible;
  for (int32_t n = a; n < a + b; n++) {
    int32_t row = lines_row_of_section(n), next = lines_row_of_section(n + 1);
    if (row < 0 || next < 0) return;
    lines_compatibility(compatible, row, next);
    for (int32_t k = 0; k < lines_row_slots; k++) line_cost[k] = lines_line_cost(&lines_db[row][k], cost_type);
    if (n == a) {
      for (int32_t k = 0; k < lines_row_slots; k++)
        for (int32_t j = 0; j < lines_row_slots; j++)
          cost[k][j] = compatible[k][j] ? line_cost[k] : lines_cost_impossible;
      continue;
    }
    // Per arrival line, the lines it may follow in increasing order: most pairs never
    // join, and the robots plan ahead every time they pick a line.
    uint8_t follows[lines_row_slots][lines_row_slots];
    int32_t follow_count[lines_row_slots];
    for (int32_t x = 0; x < lines_row_slots; x++) {
      follow_count[x] = 0;
      for (int32_t m = 0; m < lines_row_slots; m++)
        if (compatible[m][x]) follows[x][follow_count[x]++] = (uint8_t)m;
    }
    uint8_t(*choice)[lines_row_slots] = choices[n - a - 1];
    for (int32_t k = 0; k < lines_row_slots; k++) {
      int32_t arrived[lines_row_slots];
      for (int32_t x = 0; x < lines_row_slots; x++) {
        int32_t best = lines_cost_impossible, best_m = lines_no_choice;
        for (int32_t i = 0; i < follow_count[x]; i++) {
          int32_t m = follows[x][i];
          int32_t sum = cost[k][m] + line_cost[m];
          if (sum < best) {
            best = sum;
            best_m = m;
          }
        }
        arrived[x] = best;
        choice[k][x] = (uint8_t)best_m;
      }
      for (int32_t x = 0; x < lines_row_slots; x++) cost[k][x] = arrived[x];
    }
  }
}

// The id planned for a slot: only lines that robots have ridden often enough.
static int32_t lines_planned_id(int32_t row, int32_t slot) {
  if (slot < 0 || slot >= lines_row_slots) return 0;
  const line_slot &line = lines_db[row][slot];
  return line.uses >= 5 ? line.line_id : 0;
}

// Walks the chain that starts on line start back from line x in section a + count,
// writing sections a + count - 1 .. a + 1; a broken chain leaves 0 from there back.
static void lines_walk_back(int32_t *plan, const lines_choice_block *choices, int32_t a, int32_t count,
                            int32_t start, int32_t x) {
  for (int32_t i = count - 1; i >= 1; i--) {
    int32_t m = x < lines_no_choice ? (int32_t)choices[i - 1][start][x] : (int32_t)lines_no_choice;
    plan[a + i] = lines_planned_id(lines_row_of_section(a + i), m);
    x = m;
  }
  plan[a] = lines_planned_id(lines_row_of_section(a), start);
}

void lines_plan_laps(int32_t *plan, int32_t cost_type) {
  int32_t blocks = first_lap_sections > lap_sections ? first_lap_sections : lap_sections;
  lines_choice_block *choices = static_cast<lines_choice_block *>(xmalloc(sizeof(lines_choice_block) * blocks));
  lines_cost_matrix cost;
  lines_plan(choices, cost, first_lap_sections, lap_sections, cost_type);
  int32_t f = 0;
  for (int32_t k = 1; k < lines_row_slots; k++)
    if (cost[k][k] < cost[f][f]) f = k;
  int32_t lap_cost = cost[f][f];
  lines_walk_back(plan, choices, first_lap_sections, lap_sections, f, f);
  if (first_lap_sections > 0) {
    lines_plan(choices, cost, 0, first_lap_sections, cost_type);
    int32_t w = 0;
    for (int32_t k = 1; k < lines_row_slots; k++)
      if (cost[k][f] < cost[w][f]) w = k;
    lines_walk_back(plan, choices, 0, first_lap_sections, w, f);
    if (log_verbose > 0) vemo_log("First lap: %f\n", cost[w][f] * tick_seconds);
  }
  if (log_verbose > 0) vemo_log("Normal lap: %f\n", lap_cost * tick_seconds);
  free(choices);
}

void lines_analyze(void) {
  if (!lines_db || !line_plans || lap_sections <= 0 || first_lap_sections + lap_sections > lines_db_rows) return;
  for (int32_t t = 0; t < lines_plan_types; t++) lines_plan_laps(line_plans + t * lines_db_rows, t);
}
