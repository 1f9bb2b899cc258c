// A small timed track and riders whose gate passes are written by hand, for the
// results tests: three gates; the first lap passes 1, 2 (no section), 0, every
// later lap 1 (no section), 2, 0, so pass 2 and every third pass after it cross
// the lap line (gate 0). The riders are bike records without bodies: only their
// gate passes, names and numbers are set.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "data/track.h"
#include "sim/bike.h"
#include "sim/net_race_state.h"
#include "sim/race_results.h"

class RaceFixture : public ::testing::Test {
 protected:
  static constexpr int rider_max = 4;
  int32_t sequence[6] = {1, 100002, 0, 100001, 2, 0};
  bike riders[rider_max] = {};

  void SetUp() override {
    checkpoint_count = 3;
    lap_sequence = sequence;
    first_lap_gates = 3;
    lap_gates = 3;
    first_lap_sections = 2;
    lap_sections = 2;
    track_dir = "oval";
    for (int32_t slot = 0; slot < bike_slot_count; slot++) {
      bike_table[slot] = nullptr;
      bike_kind[slot] = 1;
      net_slot_tick[slot] = 0;
    }
    net_socket = -1;
    race_current_tick = 0;
    race_start_tick = 640;
    race_time_limit = 0;
    race_laps = 2;
    race_final_lap = 2;
    race_halfway_lap = 1;
    race_results_final = 0;
    race_ranking_count = 0;
  }

  void TearDown() override {
    for (bike &b : riders)
      if (b.gate_ticks.data) growable_array_free(&b.gate_ticks);
    for (int32_t slot = 0; slot < bike_slot_count; slot++) bike_table[slot] = nullptr;
    lap_sequence = nullptr;
    checkpoint_count = first_lap_gates = lap_gates = first_lap_sections = lap_sections = 0;
  }

  // A rider in the slot with the given tick per pass (-1 unknown).
  bike *rider(int32_t slot, const char *number, const std::vector<int32_t> &ticks, int32_t kind = 2) {
    bike *b = &riders[slot];
    if (b->gate_ticks.data) growable_array_free(&b->gate_ticks);
    *b = bike{};
    growable_array_init(&b->gate_ticks, sizeof(int32_t));
    b->info.name = "crf250(2009)";
    snprintf(b->number_text, sizeof b->number_text, "%s", number);
    b->slot = slot;
    for (size_t k = 0; k < ticks.size(); k++) bike_gate_time_set(b, static_cast<int32_t>(k), ticks[k]);
    bike_gates_passed_set(b, static_cast<int32_t>(ticks.size()));
    bike_table[slot] = b;
    bike_kind[slot] = kind;
    return b;
  }

  // Ticks start + step * (k + 1) for passes 0..count-1.
  static std::vector<int32_t> steady(int32_t count, int32_t start, int32_t step) {
    std::vector<int32_t> ticks;
    for (int32_t k = 0; k < count; k++) ticks.push_back(start + step * (k + 1));
    return ticks;
  }

  // Makes one more pass at the tick, as the gate step does, and updates.
  static void pass(bike *b, int32_t tick) {
    race_current_tick = tick;
    bike_gate_time_set(b, b->gates_passed, tick);
    bike_gates_passed_set(b, b->gates_passed + 1);
    race_results_update();
  }
};
