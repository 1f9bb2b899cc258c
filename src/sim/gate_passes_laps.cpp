// How pass counts map onto the laps and line sections of the loaded track: the
// first lap's entries of lap_sequence, then the same lap_gates entries every lap.
#include "data/track.h"
#include "sim/race_results.h"

int race_timing_present(void) {
  return checkpoint_count > 0 && first_lap_gates > 0 && lap_gates > 0 && lap_sequence;
}

int32_t race_laps_for_passes(int32_t passes) {
  if (!race_timing_present() || passes < first_lap_gates) return 0;
  return (passes - first_lap_gates) / lap_gates + 1;
}

int64_t race_lap_end_pass(int32_t n) {
  return first_lap_gates - 1 + static_cast<int64_t>(n - 1) * lap_gates;
}

static int32_t sections_among(const int32_t *entries, int32_t count) {
  int32_t sections = 0;
  for (int32_t i = 0; i < count; i++)
    if (entries[i] < lap_entry_no_section) sections++;
  return sections;
}

int32_t gates_timed_count(int32_t n) {
  if (!race_timing_present() || n <= 0) return 0;
  if (n < first_lap_gates) return sections_among(lap_sequence, n);
  int32_t m = n - first_lap_gates;
  return first_lap_sections + (m / lap_gates) * lap_sections +
         sections_among(lap_sequence + first_lap_gates, m % lap_gates);
}
