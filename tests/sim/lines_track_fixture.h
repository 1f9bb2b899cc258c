// A bike in a fresh physics world on a track of six timing gates on a straight
// line (gate i at z = -100 (i + 1), facing -z, 20 ft reach; laps of the first four
// unless a test sets other laps), with the racing-line
// database allocated for the track's sections and the verbose log in a file. The
// bike's bodies are put where a test wants them; nothing is stepped.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "data/console.h"
#include "data/terrain.h"
#include "data/track.h"
#include "data/util.h"
#include "sim/bike.h"
#include "sim/bike_assembly.h"
#include "sim/lines.h"
#include "sim/physics_world.h"
#include "sim/race_globals.h"
#include "test_support.h"

struct LinesTrack : testing::Test {
  float ground[9] = {};
  std::vector<checkpoint> gates;
  std::vector<int32_t> sequence;
  std::string log_path;
  bike *b = nullptr;

  void SetUp() override {
    log_path = test_home + "/lines.log";
    setenv("VEMO_LOGFILE", log_path.c_str(), 1);
    log_verbose = 1;
    dInitODE2(0);
    ode_world = dWorldCreate();
    dWorldSetGravity(ode_world, 0, -32, 0);
    contact_group = dJointGroupCreate(0);
    track_terrain->heights = ground;
    track_terrain->grid_size = 3;
    track_terrain->cell_size = 100;
    track_terrain->extent = 200;
    race_current_tick = 0;
    race_start_tick = 0;
    race_time_limit = 0;
    race_laps = race_final_lap = 3;
    race_halfway_lap = 2;
    race_results_final = 0;
    race_ranking_count = 0;
    set_track({0, 1, 2, 3}, {0, 1, 2, 3});
    b = bike_create("crf250(2009)", 0, "1", nullptr, nullptr, nullptr, nullptr);
    bike_table[0] = b;
    bike_kind[0] = 0;
    set_speed(30);
  }
  void TearDown() override {
    for (int32_t i = 0; i < bike_slot_count; i++) {
      if (bike_table[i]) bike_free(bike_table[i]);
      bike_table[i] = nullptr;
    }
    lines_free();
    checkpoints = nullptr;
    lap_sequence = nullptr;
    checkpoint_count = first_lap_gates = lap_gates = first_lap_sections = lap_sections = 0;
    dJointGroupDestroy(contact_group);
    dWorldDestroy(ode_world);
    contact_group = nullptr;
    ode_world = nullptr;
    dCloseODE();
    track_terrain->heights = nullptr;
  }

  // Lap lists of checkpoint indices (+100000: the gate ends no section).
  void set_track(const std::vector<int32_t> &first, const std::vector<int32_t> &lap) {
    gates.assign(6, checkpoint{});
    for (int i = 0; i < 6; i++) {
      gates[i].centre[2] = -100.0f * (i + 1);
      gates[i].direction[2] = -1;
      gates[i].radius = 20;
    }
    sequence = first;
    sequence.insert(sequence.end(), lap.begin(), lap.end());
    checkpoints = gates.data();
    checkpoint_count = 6;
    lap_sequence = sequence.data();
    first_lap_gates = static_cast<int32_t>(first.size());
    lap_gates = static_cast<int32_t>(lap.size());
    first_lap_sections = lap_sections = 0;
    for (int32_t e : first) first_lap_sections += e < lap_entry_no_section;
    for (int32_t e : lap) lap_sections += e < lap_entry_no_section;
    lines_create(first_lap_sections + lap_sections);
  }
  void set_speed(float speed) { dBodySetLinearVel(b->bodies[bike_body_frame], 0, 0, -speed); }
  // Front wheel at (x, z), the frame 2 ft behind it.
  void place(float x, float z) {
    dBodySetPosition(b->bodies[bike_body_front_wheel], x, 1, z);
    dBodySetPosition(b->bodies[bike_body_frame], x, 2, z + 2);
  }
  void tick(void) {
    lines_learn_step(b);
    race_current_tick++;
  }
  // The bike rides for that many ticks well away from every gate, in a lane of its own.
  void ride(int ticks, float lane) {
    for (int i = 0; i < ticks; i++) {
      place(500 + lane, -50.0f * (i % 8));
      tick();
    }
  }
  // One tick with the front wheel just beyond the checkpoint.
  void pass(int index) {
    place(0, gates[index].centre[2] - 1);
    tick();
  }
  int32_t tick_of(int32_t k) const { return bike_gate_time(b, k); }
  int row_lines(int32_t row) const {
    int n = 0;
    for (const line_slot &slot : lines_db[row]) n += slot.point_count > 0;
    return n;
  }
  // A line of `points` points in slot i of the row: starting at (x, 0, z), 4 ft apart along -z.
  line_slot *put_line(int32_t row, int32_t i, int32_t points, float x, float z, int32_t two_section_ticks) {
    line_slot *slot = &lines_db[row][i];
    lines_slot_empty(slot);
    slot->points = static_cast<line_point *>(xmalloc(sizeof(line_point) * points));
    for (int32_t j = 0; j < points; j++) slot->points[j] = line_point{{x, 0, z - 4.0f * j}, 30, 0};
    slot->point_count = points;
    slot->section_ticks = two_section_ticks / 2;
    slot->two_section_ticks = two_section_ticks;
    slot->line_id = ++line_id_counter;
    return slot;
  }
  std::string log(void) const { return test_read_file(log_path); }
};
