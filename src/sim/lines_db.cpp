// The racing-line database's storage and its life with the track, and the small
// arithmetic that maps gate passes and sections onto its rows.
#include <cstdlib>

#include "data/track.h"
#include "data/util.h"
#include "sim/lines.h"

// Owns the line table and the plan array, which are created and freed together through the track
// hooks, and maps ever-growing section and pass numbers onto them. The first lap has its own
// leading entries; later numbers wrap over one normal lap's entries. Lookups return -1 outside the
// table, so callers must check before indexing.
line_slot (*lines_db)[lines_row_slots] = nullptr;
int32_t lines_db_rows = 0;
int32_t line_id_counter = 0;
int32_t *line_plans = nullptr;
const char *const lines_file_names[lines_skill_count] = {"lines_novice", "lines_amateur", "lines_expert"};
int32_t lines_learn = 1;
int32_t lines_loaded_skill = -1;

void lines_install_track_hooks(void) {
  track_hooks.lines_create = lines_create;
  track_hooks.lines_free = lines_free;
}

void lines_slot_empty(line_slot *slot) {
  free(slot->points);
  slot->points = nullptr;
  slot->point_count = 0;
  slot->section_ticks = lines_no_ticks;
  slot->two_section_ticks = lines_no_ticks;
  slot->uses = 0;
  slot->best_section_ticks = lines_no_ticks;
  slot->best_two_section_ticks = lines_no_ticks;
  slot->section_sum = 0;
  slot->two_section_sum = 0;
  slot->failures = 0;
  slot->last_pick_tick = lines_never_picked;
  slot->line_id = 0;
}

void lines_db_empty(void) {
  for (int32_t r = 0; r < lines_db_rows; r++)
    for (line_slot &slot : lines_db[r]) lines_slot_empty(&slot);
}

void lines_create(int32_t rows) {
  lines_free();
  if (rows <= 0) return;
  lines_db = static_cast<line_slot(*)[lines_row_slots]>(xmalloc(sizeof *lines_db * static_cast<size_t>(rows)));
  lines_db_rows = rows;
  for (int32_t r = 0; r < rows; r++)
    for (line_slot &slot : lines_db[r]) {
      // The fresh memory is uninitialised, and lines_slot_empty frees whatever points holds, so it
      // must be null first.
      slot.points = nullptr;
      lines_slot_empty(&slot);
    }
  size_t plan_count = static_cast<size_t>(rows) * line_plan_types;
  line_plans = static_cast<int32_t *>(xmalloc(sizeof *line_plans * plan_count));
  for (size_t i = 0; i < plan_count; i++) line_plans[i] = 0;
  line_id_counter = 0;
}

// Called after the loader has cleared the lap counts: the row count is our own.
void lines_free(void) {
  // The points go first, while the table and its row count still reach them; with no rows this
  // does nothing, so a repeated call is harmless.
  lines_db_empty();
  free(lines_db);
  free(line_plans);
  lines_db = nullptr;
  line_plans = nullptr;
  lines_db_rows = 0;
}

int32_t lines_row_of_section(int32_t s) {
  if (s < 0 || lap_sections <= 0) return -1;
  // With 3 first-lap sections and 4 per lap, section 9 gives 3 + 6 % 4 = row 5, the same row as
  // section 5.
  int32_t row = s < first_lap_sections ? s : first_lap_sections + (s - first_lap_sections) % lap_sections;
  return row < lines_db_rows ? row : -1;
}

int32_t lines_sequence_index(int32_t k) {
  if (k < 0 || !lap_sequence || first_lap_gates <= 0 || lap_gates <= 0) return -1;
  return k < first_lap_gates ? k : first_lap_gates + (k - first_lap_gates) % lap_gates;
}

int lines_gate_ends_section(int32_t k) {
  int32_t m = lines_sequence_index(k);
  return m >= 0 && lap_sequence[m] < lap_entry_no_section;
}

int lines_gate_ends_lap(int32_t k) {
  if (lap_gates <= 0) return 0;
  int32_t m = k + 1 - first_lap_gates;
  // The sign test matters because a negative multiple also leaves remainder 0: with 5 first-lap
  // gates and 4 per lap, pass 0 gives m = -4, while the real lap ends are passes 4, 8, 12.
  return m >= 0 && m % lap_gates == 0;
}

void lines_charge_failure(int32_t row, int32_t line_id) {
  // Id 0 would match the first empty slot.
  if (line_id == 0 || !lines_db || row < 0 || row >= lines_db_rows) return;
  for (line_slot &slot : lines_db[row])
    if (slot.line_id == line_id) {
      slot.failures++;
      return;
    }
}
