// Gates, laps and results: the lap arithmetic of the pass counts, the gate-time
// array, lap times, the ranking order, the field's average across a gap, cutting
// penalties, the final lap of a timed race, who is waited for before the results
// become final, and the points-series result taken from them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "race_results_fixture.h"
#include "sim/series.h"
#include "test_support.h"

static void no_timing(void) {
  checkpoint_count = first_lap_gates = lap_gates = first_lap_sections = lap_sections = 0;
  lap_sequence = nullptr;
}

TEST_F(RaceFixture, LapsAndSectionsFollowThePassCount) {
  struct lap_case {
    int32_t passes, laps, in_lap, sections;
  } cases[] = {
      {0, 0, 0, 0}, {1, 0, 1, 1}, {2, 0, 2, 1},  // the second first-lap gate begins no section
      {3, 1, 1, 2}, {4, 1, 2, 2}, {5, 1, 3, 3},  // nor does the first gate of a later lap
      {6, 2, 1, 4}, {8, 2, 3, 5}, {9, 3, 1, 6},
  };
  for (const lap_case &c : cases) {
    bike *b = rider(0, "1", steady(c.passes, 0, 100));
    EXPECT_EQ(bike_gates_passed(b), c.passes);
    EXPECT_EQ(bike_laps_completed(b), c.laps) << c.passes;
    EXPECT_EQ(bike_gate_in_lap(b), c.in_lap) << c.passes;
    EXPECT_EQ(gates_timed_count(c.passes), c.sections) << c.passes;
  }
  bike *b = rider(0, "1", steady(5, 0, 100));
  no_timing();
  EXPECT_EQ(bike_laps_completed(b), 0);
  EXPECT_EQ(bike_gate_in_lap(b), 0);
  EXPECT_EQ(gates_timed_count(5), 0);
  EXPECT_EQ(bike_lap_time(b, 1), 0.0f);
}

TEST_F(RaceFixture, GateTimeSetGrowsWithUnknownPassesAndNeverPastTheArray) {
  bike *b = rider(0, "1", {});
  bike_gate_time_set(b, 40, 777);
  EXPECT_EQ(b->gate_ticks.count, 41);
  EXPECT_EQ(b->gate_ticks.capacity, 64);
  EXPECT_EQ(bike_gate_time(b, 0), -1);
  EXPECT_EQ(bike_gate_time(b, 39), -1);
  EXPECT_EQ(bike_gate_time(b, 40), 777);
  bike_gate_time_set(b, -1, 5);
  bike_gate_time_set(b, 3, 9);
  EXPECT_EQ(b->gate_ticks.count, 41);
  EXPECT_EQ(bike_gate_time(b, 3), 9);

  // An array that can grow no more: the growth fails at once and nothing is written.
  growable_array kept = b->gate_ticks;
  int32_t cells[2] = {1, 2};
  b->gate_ticks = {cells, 0x40000000, 0x40000000, sizeof(int32_t)};
  bike_gate_time_set(b, 0x40000000 + 3, 5);
  EXPECT_EQ(b->gate_ticks.count, 0x40000000);
  EXPECT_EQ(b->gate_ticks.data, cells);
  bike_gate_time_set(b, 1, 8);
  EXPECT_EQ(cells[1], 8);
  b->gate_ticks = kept;
}

TEST_F(RaceFixture, GatesPassedSetCutsTheTimesAndUnfinishesOnlyWhenSetBack) {
  struct set_case {
    int32_t n, finished, passes, times;
  } cases[] = {{3, 0, 3, 3}, {5, 1, 5, 5}, {7, 1, 7, 5}, {-2, 0, 0, 0}};
  for (const set_case &c : cases) {
    bike *b = rider(0, "1", steady(5, 0, 100));
    b->finished = 1;
    b->section_mishap = 2;
    bike_gates_passed_set(b, c.n);
    EXPECT_EQ(b->finished, c.finished) << c.n;
    EXPECT_EQ(b->gates_passed, c.passes) << c.n;
    EXPECT_EQ(b->gate_ticks.count, c.times) << c.n;
    EXPECT_EQ(b->section_mishap, 0) << c.n;
  }
}

TEST_F(RaceFixture, LapTimesCountLapOneFromTheGateDropAndUnknownTicksGiveZero) {
  struct lap_time_case {
    const char *why;
    std::vector<int32_t> ticks;
    float laps[5];  // lap -1, 0, 1, 2, 3
  } cases[] = {
      {"all known (the unknown pass 4 is inside lap 2)",
       {1000, 1500, 2000, 2500, -1, 3200, 3500, 3800, 4100},
       {7.03125f, 0, 10.625f, 9.375f, 7.03125f}},
      {"first lap line unknown", {1000, 1500, -1, 2500, 2900, 3200, 3500, 3800, 4100}, {7.03125f, 0, 0, 0, 7.03125f}},
      {"lap 3 not completed", {1000, 1500, 2000, 2500, 2900, 3200}, {9.375f, 0, 10.625f, 9.375f, 0}},
  };
  for (const lap_time_case &c : cases) {
    bike *b = rider(0, "1", c.ticks);
    for (int n = -1; n <= 3; n++) EXPECT_EQ(bike_lap_time(b, n), c.laps[n + 1]) << c.why << ", lap " << n;
    EXPECT_EQ(bike_lap_time(b, 4), 0.0f) << c.why;
  }
}

TEST(RaceResults, OrderIsPassesThenLastGateThenSlot) {
  race_result_entry entries[] = {{0, 5, 300}, {4, 0, 0}, {3, 5, 200}, {1, 6, 900}, {2, 5, 200}};
  heap_sort(entries, 5, sizeof entries[0], results_cmp);
  const int32_t slots[] = {1, 2, 3, 0, 4};
  for (int i = 0; i < 5; i++) EXPECT_EQ(entries[i].slot, slots[i]) << i;
}

TEST_F(RaceFixture, FieldAverageAcrossAGapCountsKnownSpansOnEveryLap) {
  rider(0, "1", steady(9, 0, 1000));
  rider(1, "2", steady(6, 0, 1200));
  rider(2, "3", {1100, -1, 3000, 4000, 5000, -1, 7000});
  race_ranking_count = 3;
  for (int32_t i = 0; i < 3; i++) race_ranking[i] = {i, 0, 0};
  struct avg_case {
    int32_t from, to, ticks;
  } cases[] = {
      {-1, 0, 1100},   // from the race's tick 0
      {0, 2, 2200},    // the third rider skipped pass 1
      {1, 3, 2200},
      {3, 5, 2200},    // every lap: 2000 twice, 2400 once; the third rider has none known
      {6, 7, 1066},    // the same place on laps 2 and 3: 1000, 1200, 1000
      {20, 22, 2000},  // a later lap's gap is taken at its place in every lap
      {0, 9, race_no_gate_ticks},  // nobody has made pass 9
  };
  for (const avg_case &c : cases) EXPECT_EQ(timing_avg_gate_ticks(c.from, c.to), c.ticks) << c.from << "-" << c.to;
}

TEST_F(RaceFixture, CuttersAreChargedTheTimeSavedInWholeLapsWhenItExceedsABestLap) {
  struct cut_case {
    const char *why;
    std::vector<int32_t> ticks;  // of the rider in slot 2
    int32_t penalty;
    int32_t order[3];
    int32_t gates, last_tick;
  } cases[] = {
      {"clean", steady(9, 200, 1000), 0, {0, 1, 2}, 9, 9200},
      {"skipped a gate, no faster than the field plus a second",
       {1050, -1, 3200, 4150, 5100, 6050, 7000, 7950, 8900}, 0, {2, 0, 1}, 9, 8900},
      {"skipped a gate and saved time", {1050, -1, 2500, 3500, 4500, 5500, 6500, 7500, 8500}, 678, {0, 1, 2}, 9, 9178},
      // 3 x 1928 against a best lap of 1200: two laps go, the rest is time; a third
      // lap would leave fewer passes than the first lap has.
      {"cut every lap", {1000, -1, 1200, 2200, -1, 2400, 3400, -1, 3600, 4600}, 5784, {0, 1, 2}, 4, 4600 + 3384},
  };
  for (const cut_case &c : cases) {
    race_laps = race_final_lap = 3;
    race_results_final = 0;
    rider(0, "1", steady(9, 0, 1000));
    rider(1, "2", steady(9, 100, 1000));
    bike *cutter = rider(2, "3", c.ticks);
    race_results_update();
    ASSERT_EQ(race_results_final, 1) << c.why;
    EXPECT_EQ(race_missed_gate_penalty(cutter), c.penalty) << c.why;
    for (int i = 0; i < 3; i++) EXPECT_EQ(race_final_ranking[i].slot, c.order[i]) << c.why << ", place " << i;
    const race_result_entry &e = race_final_ranking[c.order[0] == 2 ? 0 : 2];
    EXPECT_EQ(e.gates, c.gates) << c.why;
    EXPECT_GE(e.gates, first_lap_gates) << c.why;
    EXPECT_EQ(e.last_tick, c.last_tick) << c.why;
  }
}

TEST_F(RaceFixture, BestLapSkipsLapOneAndUnknownLaps) {
  int32_t ticks;
  EXPECT_EQ(bike_best_lap(rider(0, "1", {100, 200, 300, 500, 600, 700, 800, 900, 1000}), &ticks), 3);
  EXPECT_EQ(ticks, 300);
  EXPECT_EQ(bike_best_lap(rider(0, "1", {100, 200, 300, 500, 600, -1, 800, 900, 1400}), &ticks), 0);
  EXPECT_EQ(ticks, 0);
  EXPECT_EQ(bike_best_lap(rider(0, "1", steady(5, 0, 100)), &ticks), 0);
}

// The leader passes a gate every 1000 ticks, so the lap line at 3000, 6000, ...;
// one lap after the time limit.
TEST_F(RaceFixture, TimedRaceFinishesTheLapInProgressWhenTheTimeRanOutThenTheLaps) {
  struct timed_case {
    int32_t limit, final_lap, halfway_lap;
  } cases[] = {
      {3000, 2, 1},  // the first pass after the limit is the lap-1 crossing: lap 1 was in progress
      {2999, 2, 1},
      {3001, 3, 1},  // lap 1 ended before the limit: lap 2 was in progress
      {6000, 3, 1},  // halfway at the lap-1 crossing, the limit at the lap-2 crossing
  };
  for (const timed_case &c : cases) {
    race_time_limit = c.limit;
    race_laps = 1;
    race_final_lap = race_halfway_lap = race_unset_lap;
    race_results_final = 0;
    bike *leader = rider(0, "1", {});
    for (int32_t tick = 1000; tick <= 6000; tick += 1000) pass(leader, tick);
    EXPECT_EQ(race_final_lap, c.final_lap) << c.limit;
    EXPECT_EQ(race_halfway_lap, c.halfway_lap) << c.limit;
  }
}

TEST_F(RaceFixture, ALapCrossingReportedLateBeforeTheLimitMovesTheFinishOn) {
  race_time_limit = 3000;
  race_laps = 1;
  race_final_lap = race_halfway_lap = race_unset_lap;
  bike *leader = rider(0, "1", {});
  for (int32_t tick = 1000; tick <= 3000; tick += 1000) pass(leader, tick);
  ASSERT_EQ(race_final_lap, 2);
  bike *remote = rider(1, "2", {}, 1);
  race_current_tick = 3050;
  bike_gate_time_set(remote, 0, 1100);
  bike_gate_time_set(remote, 1, 2100);
  bike_gate_time_set(remote, 2, 2990);
  bike_gates_passed_set(remote, 3);
  race_results_update();
  EXPECT_EQ(race_final_lap, 3);
  race_results_update();
  EXPECT_EQ(race_final_lap, 3);
}

TEST_F(RaceFixture, OnlineAStaleRemoteRiderIsNotWaitedFor) {
  struct online_case {
    const char *why;
    int32_t socket;
    uint32_t remote_state_tick;
    int remote_only, final_results, file;
  } cases[] = {
      {"newest state a second old", 3, 6000 - 128, 0, 1, 1},
      {"newest state just under a second old", 3, 6000 - 127, 0, 0, 0},
      {"offline every rider is waited for", -1, 6000 - 128, 0, 0, 0},
      {"only the stale rider: final, but its winner has not finished", 3, 0, 1, 1, 0},
  };
  std::string results = test_xdg_data + "/Tarvex/results.txt";
  for (const online_case &c : cases) {
    std::remove(results.c_str());
    for (bike *&b : bike_table) b = nullptr;
    net_socket = c.socket;
    race_results_final = 0;
    race_current_tick = 6000;
    if (!c.remote_only) rider(0, "1", steady(6, 0, 1000), 0);
    rider(1, "2", {1100, 2100}, 1);
    net_slot_tick[1] = c.remote_state_tick;
    race_results_update();
    EXPECT_EQ(race_results_final, c.final_results) << c.why;
    EXPECT_EQ(test_file_exists(results), c.file == 1) << c.why;
  }
  net_socket = -1;
}

TEST_F(RaceFixture, WithoutTimingATimedRaceHasNoLapsAndNeverEnds) {
  no_timing();
  race_time_limit = 1000;
  race_laps = 1;
  race_final_lap = race_halfway_lap = race_unset_lap;
  bike *b = rider(0, "1", {100, 200, 300});
  race_current_tick = 2000;
  race_results_update();
  EXPECT_EQ(race_halfway_lap, 1);
  EXPECT_EQ(race_final_lap, 2);
  EXPECT_EQ(race_results_final, 0);
  EXPECT_EQ(bike_laps_completed(b), 0);
  EXPECT_EQ(timing_avg_gate_ticks(3, 5), race_no_gate_ticks);
}

TEST_F(RaceFixture, AnEmptyRaceDoesNotBecomeFinal) {
  race_results_update();
  EXPECT_EQ(race_ranking_count, 0);
  EXPECT_EQ(race_results_final, 0);
}

// A series of robot riders 10, 11 and 12 (12 does not race) with one event on the
// oval; the player (slot 0) cut the first lap.
TEST_F(RaceFixture, SeriesResultPlacesACutterOnlyOnceTheResultsAreFinal) {
  std::string points;
  for (int k = 0; k < 80; k++) points += std::to_string(k < 40 ? 40 - k : 0) + " ";
  test_write_file(test_qz_home + "/cup.series", "\"Cup\"\n3 Novice\n10 11 12\n1\nA oval\n0 2\n" + points + "\n");
  const char *tracks[] = {"oval"};
  track_folders = tracks;
  track_folder_count = 1;
  struct series_case {
    const char *why;
    int others_finished;
    int32_t positions[4];  // riders 10, 11, 12 and the player; 3 = not placed
  } cases[] = {
      {"left early: a cutter is not placed", 0, {0, 1, 3, 3}},
      {"final: placed after the penalty", 1, {0, 1, 3, 2}},
  };
  for (const series_case &c : cases) {
    ASSERT_EQ(series_load_all(), 1);
    series_table[0].events_run = 0;  // the first case stored its result
    series_active = series_active_event = 0;
    race_results_final = 0;
    rider(0, "99", {1000, -1, 1200, 4000, 5000, 6000}, 0);
    rider(1, "10", steady(c.others_finished ? 6 : 4, 100, 1000));
    rider(2, "11", steady(c.others_finished ? 6 : 3, 200, 1000));
    race_results_update();
    EXPECT_EQ(race_results_final, c.others_finished) << c.why;
    if (!race_results_final) series_record_result();
    EXPECT_EQ(series_active, -1) << c.why;
    for (int k = 0; k < 4; k++) EXPECT_EQ(series_table[0].events[0].positions[k], c.positions[k]) << c.why << " " << k;
  }
  series_free_all();
}
