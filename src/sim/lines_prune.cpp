// Thinning of crowded first-lap sections at race start: a line that crosses many
// others makes the robots' chains jerky, so the most-crossing line goes, and with
// it the line the full-row rule would give up.
#include <cstdint>

#include "data/track.h"
#include "sim/lines.h"

enum {
  lines_crowded = 44,  // lines in a row from which it is thinned
};

int segments_cross_xz(const line_point *a1, const line_point *a2, const line_point *b1, const line_point *b2) {
  float nx = a1->position[2] - a2->position[2], nz = a2->position[0] - a1->position[0];
  float side1 = nx * (b1->position[0] - a1->position[0]) + nz * (b1->position[2] - a1->position[2]);
  float side2 = nx * (b2->position[0] - a2->position[0]) + nz * (b2->position[2] - a2->position[2]);
  return (side1 >= 0) != (side2 >= 0);
}

static int lines_polylines_cross(const line_slot *a, const line_slot *b) {
  for (int32_t i = 0; i + 1 < a->point_count; i++)
    for (int32_t j = 0; j + 1 < b->point_count; j++) {
      const line_point *a1 = &a->points[i], *a2 = &a->points[i + 1];
      const line_point *b1 = &b->points[j], *b2 = &b->points[j + 1];
      if (segments_cross_xz(a1, a2, b1, b2) && segments_cross_xz(b1, b2, a1, a2)) return 1;
    }
  return 0;
}

// On equal crossings, whether candidate is the worse line to keep than taken.
static int lines_prune_prefers(const line_slot *candidate, const line_slot *taken) {
  if (candidate->uses > 0 && taken->uses == 0) return 1;
  if (candidate->uses > 0 && taken->uses > 0)
    return candidate->two_section_sum / candidate->uses < taken->two_section_sum / taken->uses;
  if (candidate->uses == 0 && taken->uses == 0) return candidate->two_section_ticks < taken->two_section_ticks;
  return 0;
}

// The slot crossing the most other lines (at least one), -1 when none crosses.
static int32_t lines_most_crossing(const line_slot *row) {
  int32_t crossings[lines_row_slots] = {};
  for (int32_t l = 0; l < lines_row_slots; l++) {
    if (row[l].point_count < 2) continue;
    for (int32_t m = l + 1; m < lines_row_slots; m++)
      if (row[m].point_count >= 2 && lines_polylines_cross(&row[l], &row[m])) {
        crossings[l]++;
        crossings[m]++;
      }
  }
  int32_t taken = -1;
  for (int32_t l = 0; l < lines_row_slots; l++) {
    if (crossings[l] < 1) continue;
    if (taken < 0 || crossings[l] > crossings[taken] ||
        (crossings[l] == crossings[taken] && lines_prune_prefers(&row[l], &row[taken])))
      taken = l;
  }
  return taken;
}

void lines_prune(void) {
  if (!lines_db) return;
  int32_t rows = first_lap_sections < lines_db_rows ? first_lap_sections : lines_db_rows;
  for (int32_t r = 0; r < rows; r++) {
    line_slot *row = lines_db[r];
    int32_t n = 0;
    for (int32_t i = 0; i < lines_row_slots; i++) n += row[i].point_count > 0;
    for (; n >= lines_crowded; n -= 2) {
      int32_t taken = lines_most_crossing(row);
      if (taken >= 0) lines_slot_empty(&row[taken]);
      int32_t evicted = lines_pick_evict_slot(r);
      if (evicted >= 0) lines_slot_empty(&row[evicted]);
    }
  }
}
