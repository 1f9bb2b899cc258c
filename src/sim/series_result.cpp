// The points-series result of the race being left or just finished: the final
// ranking once the results are final, else the ranking as it stands.
#include "sim/race_results.h"
#include "sim/series.h"

// A player who cut the course is not placed while the results are not final.
static int32_t player_clean(const bike *b) { return race_missed_gate_penalty(b) == 0; }

void series_record_result(void) {
  const race_result_entry *ranking = race_results_final ? race_final_ranking : race_ranking;
  series_record_ranking(ranking, race_ranking_count, race_results_final, player_clean);
}
