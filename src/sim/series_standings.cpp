// The finishing positions of the events run of a series: reading and writing its
// "_standings" file, totalling points into the standings of each round, and
// storing the result of the event just raced.
#include <cstdio>
#include <cstring>

#include "data/vfile.h"
#include "sim/bike.h"
#include "sim/series.h"

// One event's line: the 1-based places of riders 0..N-1 and of the player; 0 when a
// number is missing or names no place among the N + 1 entrants.
static int standings_read_event(vfile *f, int32_t entrants, int32_t *positions) {
  for (int32_t k = 0; k < entrants; k++) {
    int32_t place;
    if (vfile_scanf(f, "%d", &place) != 1 || place < 1 || place > entrants) return 0;
    positions[k] = place - 1;
  }
  return 1;
}

void series_standings_load(series *s) {
  s->events_run = 0;
  vfile *f = vfile_open(s->standings_path, "rb");
  if (!f) return;
  int32_t entrants = s->rider_count + 1;
  int32_t positions[series_max_positions];
  // Lines beyond the series' events are ignored: the file may be from a longer
  // version of the series.
  while (s->events_run < s->event_count && standings_read_event(f, entrants, positions)) {
    memcpy(s->events[s->events_run].positions, positions, sizeof(int32_t) * entrants);
    s->events_run++;
  }
  vfile_close(f);
}

// Ranks the entrants of a round-closing event by their running totals; level totals
// go to the better place in this event, then to the lower index.
static void standings_rank(series_event *e, const int32_t *totals, int32_t entrants) {
  int32_t taken[series_max_positions] = {};
  for (int32_t rank = 0; rank < entrants; rank++) {
    int32_t best = -1;
    for (int32_t k = 0; k < entrants; k++) {
      if (taken[k]) continue;
      if (best < 0 || totals[k] > totals[best] ||
          (totals[k] == totals[best] && e->positions[k] < e->positions[best]))
        best = k;
    }
    taken[best] = 1;
    e->standings[best] = rank;
  }
}

void series_standings_compute(series *s) {
  int32_t entrants = s->rider_count + 1;
  int32_t totals[series_max_positions] = {};
  for (int32_t i = 0; i < s->events_run; i++) {
    series_event *e = &s->events[i];
    for (int32_t k = 0; k < entrants; k++) totals[k] += e->points[e->positions[k]];
    if (e->round_points[0]) standings_rank(e, totals, entrants);
  }
}

int series_standings_save(const series *s) {
  vfile *f = vfile_open(s->standings_path, "wb");
  if (!f) return 0;
  for (int32_t i = 0; i < s->events_run; i++) {
    for (int32_t k = 0; k <= s->rider_count; k++) vfile_printf(f, "%d ", s->events[i].positions[k] + 1);
    vfile_printf(f, "\n");
  }
  vfile_close(f);
  return 1;
}

// The first series rider carrying the bike's race number, or -1.
static int32_t series_rider_of(const series *s, const bike *b) {
  char number[16];
  for (int32_t k = 0; k < s->rider_count; k++) {
    snprintf(number, sizeof number, "%d", s->race_numbers[k]);
    if (strcmp(number, b->number_text) == 0) return k;
  }
  return -1;
}

static void series_place_event(series *s, series_event *e, const race_result_entry *ranking, int32_t count,
                               int32_t results_final, int32_t (*player_clean)(const bike *b)) {
  int32_t n = s->rider_count;
  for (int32_t k = 0; k <= n; k++) e->positions[k] = n;
  int32_t place = 0;
  int32_t placed[series_max_positions] = {};
  if (count > bike_slot_count) count = bike_slot_count;
  for (int32_t i = 0; i < count; i++) {
    int32_t slot = ranking[i].slot;
    if (slot < 0 || slot >= bike_slot_count || !bike_table[slot]) continue;
    bike *b = bike_table[slot];
    if (bike_kind[slot] == 0 && !placed[n] && (results_final || (bike_check_finished(b) && player_clean(b)))) {
      e->positions[n] = place++;
      placed[n] = 1;
    }
    // Two bikes on one rider's number place that rider once, so every place stays
    // among the N + 1 entrants.
    int32_t rider = series_rider_of(s, b);
    if (rider >= 0 && !placed[rider]) {
      e->positions[rider] = place++;
      placed[rider] = 1;
    }
  }
}

void series_record_ranking(const race_result_entry *ranking, int32_t count, int32_t results_final,
                           int32_t (*player_clean)(const bike *b)) {
  if (series_active < 0 || series_active >= series_count) {
    series_active = series_active_event = -1;
    return;
  }
  series *s = &series_table[series_active];
  int32_t event = series_active_event;
  series_active = series_active_event = -1;
  if (event != s->events_run || event >= s->event_count) return;
  series_place_event(s, &s->events[event], ranking, count, results_final, player_clean);
  s->events_run++;
  series_standings_compute(s);
  series_standings_save(s);
}
