// Race start on the built test track "straight": who rides in which slot for the
// slot codes given, what a time trial starts from, when the track is loaded again;
// and the robot roster, the old bike names and the setup the player's bike takes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "data/config.h"
#include "data/terrain.h"
#include "data/texture.h"
#include "data/track.h"
#include "sim/bike.h"
#include "sim/lines.h"
#include "sim/physics_world.h"
#include "sim/race.h"
#include "sim/race_globals.h"
#include "sim/series.h"
#include "test_support.h"

namespace {

// The index in setting_track.current picks a folder here: 0 is the built track, and 1 names one
// that does not exist, for the failed load.
const char *const folders[] = {"straight", "no_such_track"};

// Gives each test its own ODE world and contact group, which bikes need for their bodies and
// joints. Gravity acts along -y, so x and z span the ground.
struct PhysicsWorld : testing::Test {
  void SetUp() override {
    dInitODE2(0);
    ode_world = dWorldCreate();
    dWorldSetGravity(ode_world, 0, -32, 0);
    contact_group = dJointGroupCreate(0);
  }
  void TearDown() override {
    // Bikes are freed while the world still exists: dWorldDestroy destroys the bodies left in it,
    // and a bike freed afterwards would hold dangling body handles.
    for (int32_t slot = 0; slot < race_slot_count; slot++) race_free_slot(slot);
    // track_dir is tested first, so track_terrain is read only when a track has been named.
    if (track_dir && track_terrain->heights) track_unload();
    track_dir = nullptr;
    dJointGroupDestroy(contact_group);
    dWorldDestroy(ode_world);
    dCloseODE();
  }
};

// Tests fill codes by slot and pass it to start. A code left at zero asks for no rider in that
// slot.
struct RaceStart : PhysicsWorld {
  int32_t codes[race_slot_count] = {};

  void SetUp() override {
    if (!test_file_exists(TARVEX_DATA_DIR "/tracks.vrk")) GTEST_SKIP() << "no built data";
    setenv("QZ_HOME", TARVEX_DATA_DIR, 1);
    PhysicsWorld::SetUp();
    lines_install_track_hooks();
    track_folders = (const char **)folders;
    track_folder_count = 2;
    setting_track.current = 0;
  }
  // A null slot array asks for a time trial. Passing codes asks for a race, even when every code
  // is zero.
  void start(const int32_t *slots = nullptr) { race_start(slots, 0, 0, 0, 2, 0); }
  // Turns a robot's number back into its roster row, since row r carries number 20 + r: number 42
  // gives row 22. The slot must hold a robot from the roster.
  static int32_t roster_row(int32_t slot) { return atoi(bike_number(bike_table[slot])) - 20; }
};

TEST_F(RaceStart, ATimeTrialStartsLongAfterTheGateWithThePlayerAlone) {
  // Cleared first, so the value 1 found below must have been written by race_start.
  for (float &drop : starting_gate_drop) drop = 0;
  start();
  EXPECT_TRUE(time_trial_mode);
  EXPECT_EQ(race_current_tick, time_trial_start_tick);
  // Compared in seconds: the clock starts more than ten seconds, or 1280 ticks at 128 a second,
  // beyond the gate drop.
  EXPECT_GT(race_current_tick * tick_seconds, race_start_tick * tick_seconds + 10);
  for (float drop : starting_gate_drop) EXPECT_EQ(drop, 1.0f);
  ASSERT_NE(bike_table[0], nullptr);
  EXPECT_EQ(bike_kind[0], 0);
  EXPECT_EQ(watched_slot, 0);
  for (int32_t slot = 1; slot < race_slot_count; slot++) EXPECT_EQ(bike_table[slot], nullptr) << slot;
  // On the run-up to the lap line: two gates before it, one pass made.
  EXPECT_EQ(bike_table[0]->gates_passed, first_lap_gates - 2 > 0 ? first_lap_gates - 2 : 0);
}

TEST_F(RaceStart, ARaceResetsTheGateAndDropsItThirteenToFifteenSecondsIn) {
  for (float &drop : starting_gate_drop) drop = 0;
  codes[0] = rider_slot_human;
  start(codes);
  EXPECT_FALSE(time_trial_mode);
  EXPECT_EQ(race_current_tick, 0);
  EXPECT_EQ(race_hold_ticks, 640);
  // At 128 ticks a second 1664 ticks are 13 s and 1920 are 15 s. The upper bound is excluded, so
  // the latest drop is at tick 1919; the hold of 640 ticks is 5 s.
  EXPECT_GE(race_start_tick, 1664);
  EXPECT_LT(race_start_tick, 1920);
  for (float drop : starting_gate_drop) EXPECT_EQ(drop, 1.0f);
  EXPECT_EQ(race_final_lap, 2);
  EXPECT_EQ(race_halfway_lap, 1);
}

TEST_F(RaceStart, NobodyAtTheGateMakesSlotZeroARobotAndWatchesIt) {
  // A leftover value from an earlier race, so that slot 0 below has to come from this start.
  watched_slot = 17;
  start(codes);
  ASSERT_NE(bike_table[0], nullptr);
  EXPECT_EQ(bike_kind[0], 2);
  EXPECT_GT(bike_table[0]->personality, 0);
  EXPECT_EQ(watched_slot, 0);
  for (int32_t slot = 1; slot < race_slot_count; slot++) EXPECT_EQ(bike_table[slot], nullptr) << slot;
}

// The lowest slot with a human code gets the player. Later human codes leave their slots empty
// instead of turning into robots.
TEST_F(RaceStart, OnlyTheFirstHumanIsThePlayer) {
  codes[3] = codes[5] = codes[9] = rider_slot_human;
  codes[4] = rider_slot_robot;
  start(codes);
  ASSERT_NE(bike_table[3], nullptr);
  EXPECT_EQ(bike_kind[3], 0);
  EXPECT_EQ(watched_slot, 3);
  EXPECT_EQ(bike_kind[4], 2);
  EXPECT_EQ(bike_table[5], nullptr);
  EXPECT_EQ(bike_table[9], nullptr);
  // The player stands at his own gate place as the robot stands at the next one.
  float offset[2][2];
  // Takes slot 3 (the player) and slot 4 (the robot), and measures how far each main body is from
  // its own gate place on the ground plane. The 6-unit bound is needed because two equal offsets
  // alone could both be far off.
  for (int32_t i = 0; i < 2; i++) {
    const dReal *p = dBodyGetPosition(bike_main_body(bike_table[3 + i]));
    offset[i][0] = (float)p[0] - starting_gate_pos[3 + i][0];
    offset[i][1] = (float)p[2] - starting_gate_pos[3 + i][2];
    EXPECT_LT(std::hypot(offset[i][0], offset[i][1]), 6.0f);
  }
  EXPECT_NEAR(offset[0][0], offset[1][0], 0.01);
  EXPECT_NEAR(offset[0][1], offset[1][1], 0.01);
}

TEST_F(RaceStart, RobotCodesPickTheirRowsAndFallBackToTheCursorsRow) {
  // The roster has 20 rows of 125s: the 21st "2 stroke" robot rides whatever is next.
  for (int32_t slot = 0; slot < 21; slot++) codes[slot] = rider_slot_robot_125;
  // The code carries the rider's number, not the row: 42 is row 22.
  codes[21] = rider_slot_series + 42;
  codes[22] = rider_slot_robot_250;
  start(codes);
  for (int32_t slot = 0; slot < 23; slot++) {
    ASSERT_NE(bike_table[slot], nullptr) << slot;
    EXPECT_EQ(bike_kind[slot], 2) << slot;
    // Slots 0 to 22 are all robots without a gap, so the slot is also the cursor into
    // roster_order. A row chosen by class or number must therefore end up at that cursor:
    // roster_order[21] has to be 22 for the rider numbered 42.
    EXPECT_EQ(roster_row(slot), roster_order[slot]) << "robot " << slot << " rides the row at its cursor";
  }
  for (int32_t slot = 0; slot < 20; slot++) EXPECT_NE(strstr(bike_name(bike_table[slot]), "125"), nullptr) << slot;
  EXPECT_EQ(strstr(bike_name(bike_table[20]), "125"), nullptr);
  EXPECT_STREQ(bike_number(bike_table[21]), "42");
  EXPECT_NE(strstr(bike_name(bike_table[22]), "250"), nullptr);
}

TEST_F(RaceStart, TheSameTrackIsNotLoadedAgain) {
  codes[0] = rider_slot_human;
  start(codes);
  ASSERT_NE(bike_table[0], nullptr);
  // Both values are noted after the first start has loaded the track. The pointer alone would
  // prove little, because a freed array can be allocated again at the same address.
  int32_t generation = texture_generation;
  const float *heights = track_terrain->heights;
  start(codes);
  EXPECT_EQ(texture_generation, generation);
  EXPECT_EQ(track_terrain->heights, heights);
  ASSERT_NE(bike_table[0], nullptr);
}

TEST_F(RaceStart, ATrackThatDoesNotLoadLeavesNoRace) {
  codes[0] = rider_slot_human;
  start(codes);
  // The failing start follows a good one, so the empty slots also show that the earlier race's
  // bikes were removed.
  setting_track.current = 1;
  start(codes);
  for (int32_t slot = 0; slot < race_slot_count; slot++) EXPECT_EQ(bike_table[slot], nullptr) << slot;
  EXPECT_EQ(race_current_tick, 0);
  EXPECT_EQ(race_ranking_count, 0);
}

TEST(RobotRoster, RowsCarryTheirNumbersBikesAndLooks) {
  for (int32_t i = 0; i < robot_roster_count; i++) {
    const robot_roster_entry &e = robot_roster[i];
    EXPECT_EQ(atoi(e.number), 20 + i);
    // Roster rows may hold old bike names, which have to be remapped before the lookup: row 21
    // says "crf250" and rides "crf250(2009)".
    EXPECT_NE(bike_info_find(bike_name_remap(e.bike_name)), nullptr) << e.bike_name;
  }
  const struct {
    int32_t row;
    const char *personality, *bike, *gear, *helmet, *graphics, *wheels;
  } rows[] = {
      {3, "korvan", "kx125", "@rider_body-alt1.png", nullptr, "@kx125-alt1.png", "@wheels-alt1.png"},
      {21, "dobb", "crf250", "@rider_body-alt2.png", "@rider_head-alt2.png", nullptr, nullptr},
      {39, "dobb", "yz250f_se(2006)", nullptr, nullptr, nullptr, nullptr},
      {56, "korvan", "yz250f", "@rider_body-alt1.png", "@rider_head-alt1.png", nullptr, nullptr},
      {79, "selm", "rmz250", "@rider_body-alt1.png", "@rider_head-alt1.png", "@rmz250-alt1.png",
       "@wheels-alt1.png"},
  };
  // Two null pointers count as equal, and strcmp runs only when neither is null.
  auto same = [](const char *a, const char *b) { return a == b || (a && b && strcmp(a, b) == 0); };
  for (const auto &r : rows) {
    const robot_roster_entry &e = robot_roster[r.row];
    SCOPED_TRACE(e.number);
    EXPECT_STREQ(e.personality, r.personality);
    EXPECT_STREQ(e.bike_name, r.bike);
    EXPECT_TRUE(same(e.gear_texture, r.gear));
    EXPECT_TRUE(same(e.helmet_texture, r.helmet));
    EXPECT_TRUE(same(e.graphics_texture, r.graphics));
    EXPECT_TRUE(same(e.wheel_texture, r.wheels));
  }
}

// No entry is swapped with itself, so every shuffle is one cycle through all rows.
TEST(RobotRoster, EveryShuffleIsOneCycleAndRepeatsForItsSeed) {
  for (uint32_t seed : {0u, 1u, 38400u, 123456789u}) {
    robot_roster_shuffle(seed);
    // A copy is needed because the second shuffle overwrites roster_order.
    int32_t order[robot_roster_count];
    memcpy(order, roster_order, sizeof order);
    int32_t length = 0, row = 0;
    // Follows the order from row 0 until it comes back to 0. An order {1, 2, 0} takes three steps,
    // a full cycle, while {1, 0, 2} returns after two and fails. The length limit ends a walk
    // caught in a loop that never reaches row 0.
    do {
      row = order[row];
      length++;
    } while (row != 0 && length <= robot_roster_count);
    EXPECT_EQ(length, robot_roster_count) << seed;
    // This call starts from an already shuffled table, so an equal result means that the order
    // depends on the seed alone.
    robot_roster_shuffle(seed);
    EXPECT_EQ(memcmp(order, roster_order, sizeof order), 0) << seed;
  }
}

TEST(BikeNameRemap, OldNamesRideAsTheCurrentRows) {
  const struct {
    const char *old_name, *new_name;
  } cases[] = {{"crf250", "crf250(2009)"}, {"kx250f", "kx250f(2009)"}, {"rmz250", "rmz250(2009)"},
               {"yz250f", "yz250f(2009)"}, {"yz250f(2007)", "yz250f(2007)"}, {"kx125", "kx125"},
               {"crf250(2009)", "crf250(2009)"}};
  // The whole name has to match: "yz250f" is remapped but "yz250f(2007)" stays, as do names that
  // have no newer form.
  for (const auto &c : cases) EXPECT_STREQ(bike_name_remap(c.old_name), c.new_name);
  EXPECT_EQ(bike_name_remap(nullptr), nullptr);
}

// The player's bike against one set up through the setters with the converted values.
TEST_F(PhysicsWorld, TheSetupReachesTheBikeInBikeUnits) {
  setting_roll_limit_angle.value = 90;
  setting_max_dab_speed.value = 15;
  setting_stop_wheelies.current = 1;  // "Yes"
  setting_front_brake.current = 0;    // "Normal"
  setting_auto_shift.current = 0;
  setting_fork_compression_adjustment.value = 80;
  setting_fork_spring_rate_adjustment.value = 30;
  setting_shock_preload_adjustment.value = 70;
  setting_rider_yspring.value = 20;
  setting_rider_zdamping.value = 90;
  setting_front_sprocket_adjustment.value = 1;
  setting_rear_sprocket_adjustment.value = -2;
  setting_rider_mass_distribution.value = 0.45;
  bike *applied = bike_create("kx250f(2009)", 0, "1", nullptr, nullptr, nullptr, nullptr);
  bike *expected = bike_create("kx250f(2009)", 1, "1", nullptr, nullptr, nullptr, nullptr);
  // Entering both bikes in the table lets TearDown free them through race_free_slot.
  bike_table[0] = applied;
  bike_table[1] = expected;
  bike_apply_setup(applied);
  bike_set_roll_limit_angle(expected, (float)(M_PI / 2));
  // 15 becomes 22, the ratio between miles per hour and feet per second.
  bike_set_max_dab_speed(expected, 22.0f);
  // The menu choice is not the bike's value: choice 1 is stored as 3.
  bike_set_stop_wheelies(expected, 3);
  bike_set_front_antilock(expected, 0);
  bike_set_auto_shift(expected, 0);
  // Two scales meet here: compression 80 becomes 1.3, which is 0.5 + 80/100, while spring rate 30
  // becomes plain 30/100. The other arguments belong to adjustments this test does not set.
  bike_set_fork(expected, 1.3f, 1.0f, 0.3f, 0.5f, 0.5f);
  bike_set_shock(expected, 1.0f, 1.0f, 0.5f, 0.7f);
  // The vertical spring is the first argument here, while the forward damping below is the second,
  // so a swapped pair would show up in the comparisons.
  bike_set_rider_springs(expected, 0.2f, 0.5f);
  bike_set_rider_damping(expected, 0.5f, 0.9f);
  bike_set_sprockets(expected, 1, -2);
  bike_set_rider_mass_distribution(expected, 0.45f);
  EXPECT_FLOAT_EQ(bike_roll_limit_angle(applied), bike_roll_limit_angle(expected));
  EXPECT_FLOAT_EQ(applied->max_dab_speed, expected->max_dab_speed);
  EXPECT_EQ(bike_stop_wheelies(applied), 3);
  EXPECT_EQ(bike_front_antilock(applied), 0);
  EXPECT_EQ(bike_auto_shift(applied), 0);
  // The test does not set the arcade setting, so the bike is compared with whatever it currently
  // holds.
  EXPECT_EQ(bike_arcade_physics(applied), setting_arcade.current);
  EXPECT_FLOAT_EQ(applied->fork_compression, expected->fork_compression);
  EXPECT_FLOAT_EQ(applied->fork_spring, expected->fork_spring);
  EXPECT_FLOAT_EQ(applied->shock_preload, expected->shock_preload);
  EXPECT_FLOAT_EQ(applied->rider_vertical_spring, expected->rider_vertical_spring);
  EXPECT_FLOAT_EQ(applied->rider_forward_damping, expected->rider_forward_damping);
  // Sprocket changes are compared through the final drive they produce.
  EXPECT_FLOAT_EQ(applied->final_drive, expected->final_drive);
  EXPECT_FLOAT_EQ(applied->total_mass, expected->total_mass);
}

}  // namespace
