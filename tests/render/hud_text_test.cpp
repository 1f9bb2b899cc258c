// What the HUD and the text overlay say: lap and race times, place and gaps on the pit
// board, the blue-flag list, the results board with its penalties, and the frame-rate,
// clock, ping, statistics and console lines. Riders are bike records without bodies on
// a two-gate track: the first lap is passes 0 and 1, every later lap two more, so pass
// 1, 3, 5... cross the lap line; the gate drops at tick 640.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "data/config.h"
#include "data/console.h"
#include "data/terrain.h"
#include "data/track.h"
#include "render/hud.h"
#include "render/model_draw.h"
#include "render/scene.h"
#include "render/shaders.h"
#include "sim/bike.h"
#include "sim/net_race_state.h"
#include "sim/race_results.h"

class HudText : public ::testing::Test {
 protected:
  int32_t sequence[4] = {1, 0, 1, 0};
  bike riders[4] = {};

  void SetUp() override {
    checkpoint_count = 2;
    lap_sequence = sequence;
    first_lap_gates = 2;
    lap_gates = 2;
    for (int32_t slot = 0; slot < bike_slot_count; slot++) bike_table[slot] = nullptr;
    race_start_tick = 640;
    race_current_tick = 0;
    race_final_lap = race_unset_lap;
    race_ranking_count = 0;
    race_results_final = 0;
    time_trial_mode = 0;
    net_socket = -1;
  }

  void TearDown() override {
    for (bike &b : riders)
      if (b.gate_ticks.data) growable_array_free(&b.gate_ticks);
    for (int32_t slot = 0; slot < bike_slot_count; slot++) bike_table[slot] = nullptr;
    lap_sequence = nullptr;
    checkpoint_count = first_lap_gates = lap_gates = 0;
  }

  // A rider in slot with a tick per pass (-1 unknown), ranked in the order made.
  bike *rider(int32_t slot, const char *number, const std::vector<int32_t> &ticks) {
    bike *b = &riders[slot];
    if (b->gate_ticks.data) growable_array_free(&b->gate_ticks);
    *b = bike{};
    growable_array_init(&b->gate_ticks, sizeof(int32_t));
    snprintf(b->number_text, sizeof b->number_text, "%s", number);
    b->slot = slot;
    for (size_t k = 0; k < ticks.size(); k++) bike_gate_time_set(b, (int32_t)k, ticks[k]);
    bike_gates_passed_set(b, (int32_t)ticks.size());
    bike_table[slot] = b;
    race_ranking[race_ranking_count++] = {slot, (int32_t)ticks.size(), ticks.empty() ? 0 : ticks.back()};
    return b;
  }
};

// Laps of 10 s, 11 s and 12 s from the gate drop: the best is the second lap (lap 1
// never counts), the last the third.
static const std::vector<int32_t> three_laps = {1200, 1920, 2600, 3328, 4000, 4864};

TEST(HudTime, MinutesSecondsAndFractionsAreTruncated) {
  struct time_case {
    double seconds;
    const char *tenths, *millis;
  } cases[] = {
      {0, "0:00.0", "0:00.000"},
      {1.0 / 128, "0:00.0", "0:00.007"},
      {59.9921875, "0:59.9", "0:59.992"},  // whole ticks: 7679 / 128
      {61.5, "1:01.5", "1:01.500"},
      {600, "10:00.0", "10:00.000"},
      {3599.96875, "59:59.9", "59:59.968"},
      {-3, "0:00.0", "0:00.000"},
  };
  for (const time_case &c : cases) {
    char text[32];
    hud_format_tenths(text, sizeof text, c.seconds);
    EXPECT_STREQ(text, c.tenths) << c.seconds;
    hud_format_millis(text, sizeof text, c.seconds);
    EXPECT_STREQ(text, c.millis) << c.seconds;
  }
}

TEST_F(HudText, GapsCountFromTheLastCommonGate) {
  rider(0, "1", three_laps);
  rider(1, "2", {1300, 2000, 2700, 3500});
  rider(2, "3", {1250, -1, 2800});
  struct gap_case {
    race_result_entry own, reference;
    int32_t ticks;
  } cases[] = {
      {{1, 6, 5000}, {0, 6, 4864}, -136},  // same passes: the last ticks
      {{0, 6, 4864}, {1, 6, 5000}, 136},
      {{1, 4, 3500}, {0, 6, 4864}, -172},  // pass 3: 3500 against 3328
      {{2, 3, 2800}, {1, 4, 3500}, -100},  // pass 2: 2800 against 2700
      {{2, 2, -1}, {1, 4, 3500}, 0},       // pass 1 unknown for slot 2
      {{0, 0, 0}, {1, 0, 0}, 0},
  };
  for (const gap_case &c : cases)
    EXPECT_EQ(hud_gap_ticks(&c.own, &c.reference), c.ticks) << c.own.slot << " " << c.own.gates;
}

TEST_F(HudText, PitBoardShowsPlaceGapAndLapTimes) {
  rider(0, "21", three_laps);
  rider(1, "7", {1300, 2000, 2700, 3500});
  hud_pit_board board;
  ASSERT_EQ(hud_pit_board_make(0, &board), 1);
  EXPECT_STREQ(board.number, "21");
  EXPECT_STREQ(board.place, "L4 P1");
  EXPECT_STREQ(board.gap, "+1.3 ");  // 172 ticks ahead of the second at pass 3
  EXPECT_STREQ(board.laps, "Last - 0:12.0 \nBest - 0:11.0");
  ASSERT_EQ(hud_pit_board_make(1, &board), 1);
  EXPECT_STREQ(board.place, "L3 P2");
  EXPECT_STREQ(board.gap, "-1.3 ");
  EXPECT_STREQ(board.laps, "Last - 0:11.7 \nBest - 0:11.7");  // lap 2: 1500 ticks
  EXPECT_EQ(hud_pit_board_make(5, &board), 0);
  EXPECT_EQ(hud_pit_board_make(-1, &board), 0);
}

TEST_F(HudText, PitBoardEdges) {
  // Alone and within the first lap: no gap to show, no lap yet.
  rider(0, "5", {900});
  hud_pit_board board;
  ASSERT_EQ(hud_pit_board_make(0, &board), 1);
  EXPECT_STREQ(board.place, "L1 P1");
  EXPECT_STREQ(board.gap, "+0.0 ");
  EXPECT_STREQ(board.laps, "");
  // One lap done: still no "Last - " and best lap 0.
  rider(0, "5", {900, 1920});
  race_ranking_count = 1;
  EXPECT_EQ(hud_best_lap(&riders[0]), 0);
  ASSERT_EQ(hud_pit_board_make(0, &board), 1);
  EXPECT_STREQ(board.place, "L2 P1");
  EXPECT_STREQ(board.laps, "");
  // A time trial shows the place alone and its own lap times, a missing last lap left out.
  time_trial_mode = 1;
  time_trial_last_lap = 0;
  time_trial_best_lap = 7700;
  ASSERT_EQ(hud_pit_board_make(0, &board), 1);
  EXPECT_STREQ(board.place, "P1");
  EXPECT_STREQ(board.laps, "Best - 1:00.1");
}

TEST_F(HudText, BestLapSkipsLapsWithoutATime) {
  struct best_case {
    std::vector<int32_t> ticks;
    int32_t best;
  } cases[] = {
      {three_laps, 2},
      {{1200, 1920, 2600, 3584, 4000, 4864}, 3},              // lap 2 slower
      {{1200, 1920, 2600, -1, 4000, 4864}, 3},                // neither lap has a time
      {{1200, 1920, 2600, -1, 4000, 4864, 5500, 6300}, 4},    // the first lap with one
      {{1200, 1920, 2600}, 0},
  };
  for (const best_case &c : cases) {
    race_ranking_count = 0;
    EXPECT_EQ(hud_best_lap(rider(0, "1", c.ticks)), c.best) << c.ticks.size() << " passes";
  }
}

TEST_F(HudText, BlueFlagNamesRidersAboutToLapTheWatchedOne) {
  // The leader in slot 0 against the watched rider in slot 1: flagged when the leader
  // has just passed, less than 3 s later, a gate the watched rider passed at most 15 s
  // before his own last pass, a lap or more ahead.
  struct flag_case {
    std::vector<int32_t> watched, leader;
    const char *text;
  } cases[] = {
      {{1000, 2000, 3000}, {900, 1700, 2300, 2700, 3200}, " 7 "},
      {{1000, 2000, 3000}, {900, 1700, 2300, 2700, 3384}, ""},   // 3 s behind
      {{1000, 2000, 3000}, {900, 1700, 2300, 2700, 2999}, ""},   // passed it before him
      {{1000, 2000, 3000}, {900, 1500, 1800, 2100}, " 7 "},      // the gate before his last
      {{1000, 2000, 4000}, {900, 1500, 1800, 2100}, ""},         // that pass 15.6 s back
      {{1000}, {900, 1500, 1800, 2100}, ""},                      // still in the first lap
      {{1000, 2000, 3000}, {900, 1700, 2300}, ""},                // on the same lap
  };
  char text[64];
  for (const flag_case &c : cases) {
    race_ranking_count = 0;
    rider(0, "7", c.leader);
    rider(1, "12", c.watched);
    hud_blue_flag_text(1, text, sizeof text);
    EXPECT_STREQ(text, c.text) << c.leader.back();
    hud_blue_flag_text(0, text, sizeof text);  // nobody ranked ahead of the leader
    EXPECT_STREQ(text, "");
  }
  // Two at once, in ranking order; with the watched rider alone nobody.
  race_ranking_count = 0;
  rider(0, "7", {900, 1700, 2300, 2700, 3200});
  rider(2, "9", {950, 1750, 2350, 2750, 3250});
  rider(1, "12", {1000, 2000, 3000});
  hud_blue_flag_text(1, text, sizeof text);
  EXPECT_STREQ(text, " 7  9 ");
  hud_blue_flag_text(1, text, 5);  // no room for the second: never half a number
  EXPECT_STREQ(text, " 7 ");
  race_ranking_count = 0;
  rider(1, "12", {1000, 2000, 3000});
  hud_blue_flag_text(1, text, sizeof text);
  EXPECT_STREQ(text, "");
}

TEST_F(HudText, ResultsBoardListsFinishedRiders) {
  bike *a = rider(0, "21", three_laps);
  bike *b = rider(1, "7", {1300, 2000, 2700, 3500, 4100, 4994});
  rider(2, "3", {1250, 1990, 2800, 3600, 4200});
  static hud_results_board board;
  EXPECT_EQ(hud_results_board_make(&board), 0);  // the leader has not finished
  a->finished = 1;
  b->finished = 1;
  ASSERT_EQ(hud_results_board_make(&board), 1);
  EXPECT_STREQ(board.title, "Unofficial Results");
  ASSERT_EQ(board.row_count, 2);  // slot 2 is still riding
  struct row_case {
    int32_t slot;
    const char *number, *laps, *gap, *best, *best_lap;
  } rows[] = {
      {0, " 21", "L3", "  0.000", "0:11.000", "(2)"},
      {1, "  7", "L3", "  1.016", "0:11.671", "(3)"},  // 130 ticks behind
  };
  for (int i = 0; i < 2; i++) {
    const hud_results_row &r = board.rows[i];
    EXPECT_EQ(r.slot, rows[i].slot);
    EXPECT_STREQ(r.number, rows[i].number);
    EXPECT_STREQ(r.laps, rows[i].laps);
    EXPECT_STREQ(r.gap, rows[i].gap);
    EXPECT_STREQ(r.best, rows[i].best);
    EXPECT_STREQ(r.best_lap, rows[i].best_lap);
  }
  EXPECT_EQ(board.penalty_count, 0);
  EXPECT_STREQ(board.total, "");
}

TEST_F(HudText, FinalResultsShowRaceTimeAndPenalties) {
  bike *a = rider(0, "21", three_laps);
  bike *b = rider(1, "7", {1300, 2000, 2700, 3500, 4100, 4994});
  rider(2, "3", {1250, 1990, 2800, 3600, 4200, 5100});
  a->finished = b->finished = 1;
  // The leader on the road lost 2.5 s; slot 2 a lap and half a second.
  race_results_final = 1;
  race_final_ranking[0] = {1, 6, 4994};
  race_final_ranking[1] = {0, 6, 4864 + 320};
  race_final_ranking[2] = {2, 4, 5100 + 64};
  static hud_results_board board;
  ASSERT_EQ(hud_results_board_make(&board), 1);
  EXPECT_STREQ(board.title, "Final Results");
  ASSERT_EQ(board.row_count, 2);
  EXPECT_EQ(board.rows[0].slot, 1);
  EXPECT_STREQ(board.rows[0].gap, "  0.000");
  EXPECT_STREQ(board.rows[1].gap, "  1.484");  // 190 ticks behind with the penalty
  EXPECT_STREQ(board.total, "Total Race Time: 0:34.015");
  ASSERT_EQ(board.penalty_count, 2);
  EXPECT_STREQ(board.penalties[0], " 21 penalized 2.50 seconds for cutting track");
  EXPECT_STREQ(board.penalties[1], "  3 penalized 1 lap 0.50 seconds for cutting track");
}

class HudOverlay : public HudText {
 protected:
  void SetUp() override {
    HudText::SetUp();
    draw_fps = draw_time = draw_ping = 0;
    render_stats_on = 0;
    console_lines.overlay_count = 0;
  }
  std::vector<std::string> lines(void) {
    hud_overlay_lines out;
    hud_overlay_lines_make(&out);
    return std::vector<std::string>(out.lines, out.lines + out.count);
  }
};

TEST_F(HudOverlay, FrameRateIsTheSlowestFrameAndResets) {
  draw_fps = 1;
  frame_time_min = 0.01;
  frame_time_max = 0.04;
  EXPECT_EQ(lines(), std::vector<std::string>{"FPS - 25"});
  EXPECT_EQ(frame_time_min, 1.0);
  EXPECT_EQ(frame_time_max, 0.0);
  EXPECT_EQ(lines(), std::vector<std::string>{"FPS - 0"});  // no frame since
  draw_fps = 0;
  frame_time_max = 0.5;
  EXPECT_TRUE(lines().empty());
  EXPECT_EQ(frame_time_max, 0.0);  // reset even when not shown
}

TEST_F(HudOverlay, ClockAndPing) {
  struct clock_case {
    int32_t tick;
    const char *line;
  } clocks[] = {{0, "Time - 0:00.0 "}, {640, "Time - 0:00.0 "}, {640 + 9664, "Time - 1:15.5 "}};
  draw_time = 1;
  for (const clock_case &c : clocks) {
    race_current_tick = c.tick;
    EXPECT_EQ(lines(), std::vector<std::string>{c.line});
  }
  draw_time = 0;
  draw_ping = 1;
  race_current_tick = 5000;
  net_server_clock = 5008;
  net_slot_ping[5] = 16;
  EXPECT_TRUE(lines().empty());  // offline
  net_socket = 3;
  net_client_slot = 40;
  EXPECT_TRUE(lines().empty());  // no slot yet
  net_client_slot = 5;
  EXPECT_EQ(lines(), std::vector<std::string>{"Ping - 125ms (62ms offset)"});
  net_server_clock = 4990;
  EXPECT_EQ(lines(), std::vector<std::string>{"Ping - 125ms (-78ms offset)"});
  net_socket = -1;
  net_client_slot = net_no_slot;
}

TEST_F(HudOverlay, RenderStatisticsKeepTheirMaxima) {
  render_stats_on = 1;
  for (int32_t &m : render_stats_max) m = 0;
  track_terrain->ground_triangles = 900;
  track_terrain->ground_quads = 12;
  model_stats = {3000, 1000};
  billboards_drawn = 40;
  texture_changes = 25;
  shader_changes = 6;
  lines();
  track_terrain->ground_triangles = 800;
  model_stats = {4000, 1200};
  billboards_drawn = 10;
  std::vector<std::string> expect = {
      "Ground polygons - 800 max=900", "Model polygons - 1200 max=1200", "Billboards - 10 max=40",
      "Decals - 12 max=12",            "Texture Changes - 25 max=25",   "Shader Changes - 6 max=6",
  };
  EXPECT_EQ(lines(), expect);
  EXPECT_EQ(render_stats_max[render_stat_model_vertices], 4000);  // kept, never shown
}

TEST_F(HudOverlay, ConsoleLinesOldestFirstAcrossTheRingsEnd) {
  snprintf(console_lines.lines[998], console_line_size, "first");
  snprintf(console_lines.lines[999], console_line_size, "second");
  snprintf(console_lines.lines[0], console_line_size, "third");
  console_lines.write_index = 1;
  console_lines.overlay_count = 3;
  draw_fps = 1;
  frame_time_max = 0.02;
  std::vector<std::string> expect = {"FPS - 50", "first", "second", "third"};
  EXPECT_EQ(lines(), expect);
}
