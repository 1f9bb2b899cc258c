// Which line of a full section gives way: the one robots are expected to ride
// slowest, lines nobody else starts near looking faster, and the lines robots
// ride without failing protected while they are few.
#include <cstdint>

#include "sim/lines.h"

enum {
  lines_healthy_quorum = 23,  // below this many healthy lines they are never evicted
};

// Squared distance below which two lines start at the same place, ft^2.
static const float lines_start_near = 4.0f;

int32_t lines_slot_estimate(const line_slot *slot) {
  int64_t estimate;
  if (slot->uses > 0) {
    int64_t tries = static_cast<int64_t>(slot->uses) + slot->failures;
    estimate = slot->two_section_sum / slot->uses;
    if (tries > 0) estimate += static_cast<int64_t>(lines_failure_ticks) * slot->failures / tries;
  } else {
    estimate = static_cast<int64_t>(slot->two_section_ticks) * 5 / 4;
    if (slot->failures > 0) estimate += lines_failure_ticks;
  }
  if (estimate > INT32_MAX) return INT32_MAX;
  if (estimate < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(estimate);
}

static int lines_starts_alone(const line_slot *row, int32_t i) {
  const float *a = row[i].points[0].position;
  for (int32_t j = 0; j < lines_row_slots; j++) {
    if (j == i || row[j].point_count <= 0) continue;
    const float *b = row[j].points[0].position;
    float dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
    if (dx * dx + dy * dy + dz * dz < lines_start_near) return 0;
  }
  return 1;
}

int32_t lines_pick_evict_slot(int32_t row) {
  if (!lines_db || row < 0 || row >= lines_db_rows) return -1;
  const line_slot *slots = lines_db[row];
  int64_t estimate[lines_row_slots];
  int32_t healthy = 0;
  for (int32_t i = 0; i < lines_row_slots; i++) {
    estimate[i] = lines_slot_estimate(&slots[i]);
    if (slots[i].failures < slots[i].uses) healthy++;
  }
  for (int32_t i = 0; i < lines_row_slots; i++)
    if (slots[i].point_count <= 0 || lines_starts_alone(slots, i)) estimate[i] = estimate[i] * 3 / 4;
  int32_t pick = -1;
  for (int32_t i = 0; i < lines_row_slots; i++) {
    if (slots[i].point_count <= 0) continue;
    if (healthy < lines_healthy_quorum && slots[i].failures < slots[i].uses) continue;
    if (pick < 0 || estimate[i] > estimate[pick]) pick = i;
  }
  return pick;
}
