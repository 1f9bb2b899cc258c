// The bike interface: setter clamps, the crash lock on inputs, shifting, option
// flags, setup, gate times and the finish test, and the lean angle.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

#include "data/track.h"
#include "sim/bike.h"
#include "sim/race_globals.h"

namespace {

// A bike record without bodies: enough for everything but the body readers.
struct bare_bike {
  // Value-initialized by make_unique, so the tests can count on fields the constructor leaves
  // alone, such as gear and crash_timer, starting at zero. The record lives on the heap, and
  // bike_table can hold its address.
  std::unique_ptr<bike> b = std::make_unique<bike>();
  // The order matters: the defaults are worked out from the info row, for example a final drive of
  // 51/13 for row 0, so the row must be copied in first.
  explicit bare_bike(int row = 0) {
    b->info = bike_info_table[row];
    growable_array_init(&b->gate_ticks, sizeof(int32_t));
    bike_setup_defaults(b.get());
  }
  // Members are destroyed after this body has run, so the record is still there while its array is
  // freed.
  ~bare_bike() { growable_array_free(&b->gate_ticks); }
  // Keeps the tick array and gates_passed in step, with pass n stored at index n. Calls add up:
  // four ticks followed by one more make five passes.
  void add_gate_ticks(std::initializer_list<int32_t> ticks) {
    for (int32_t t : ticks) {
      vemo_array_append(&b->gate_ticks, &t);
      b->gates_passed++;
    }
  }
};

// A physics world with one body for the body readers.
struct BikeBody : ::testing::Test {
  dWorldID world = nullptr;
  dBodyID body = nullptr;
  // ODE must be initialized before a world is created, and a body needs a world to belong to.
  void SetUp() override {
    dInitODE2(0);
    world = dWorldCreate();
    body = dBodyCreate(world);
  }
  // Destroying the world also destroys its bodies, including any that a test adds, so none is
  // destroyed on its own. ODE is closed last.
  void TearDown() override {
    dWorldDestroy(world);
    dCloseODE();
  }
  // Sets the orientation outright instead of adding to the present one, so one pose leaves nothing
  // behind for the next.
  void turn(const dQuaternion q) { dBodySetQuaternion(body, q); }
};

}  // namespace

// Every ordered comparison with NaN is false, so a clamp made of plain less-than and greater-than
// tests would let it through.
const float nan_value = std::numeric_limits<float>::quiet_NaN();

// The setter and the field it writes are both held as pointers, so one loop can check them all.
// The crash timer is zero here, which leaves the throttle, lean, dab and back-up setters unlocked.
TEST(BikeSetters, ClampToTheirRanges) {
  struct clamp_case {
    const char *name;
    void (*set)(bike *, float);
    float bike::*field;
    float lo, hi;
  };
  static const clamp_case cases[] = {
      {"throttle", bike_set_throttle, &bike::throttle, 0, 1},
      {"clutch", bike_set_clutch, &bike::clutch, 0, 1},
      {"front brake", bike_set_front_brake, &bike::front_brake, 0, 1},
      {"rear brake", bike_set_rear_brake, &bike::rear_brake, 0, 1},
      {"steer", bike_set_steer, &bike::steer, -1, 1},
      {"sit dab", bike_set_sit_dab, &bike::sit_dab, 0, 1},
      {"back up", bike_set_back_up, &bike::back_up, 0, 1},
      {"lean", bike_set_lean, &bike::lean, -1, 1},
      {"roll damping", bike_set_roll_damping, &bike::roll_damping, 0, 200},
      {"leveling", bike_set_leveling, &bike::leveling, 0, 200},
      {"roll limit factor", bike_set_roll_limit_factor, &bike::roll_limit_factor, 0, 64},
      {"roll limit angle", bike_set_roll_limit_angle, &bike::roll_limit_angle, 0, 3.1415927f},
      {"steering damping", bike_set_steering_damping, &bike::steering_damping, 0, 100},
      {"steering strength", bike_set_steering_strength, &bike::steering_strength, 0, 200},
      {"max steering force", bike_set_max_steering_force, &bike::max_steering_force, 0, 1000},
      {"direct steering", bike_set_direct_steering, &bike::direct_steering, 0, 1},
      {"slow damping speed", bike_set_slow_damping_speed, &bike::slow_damping_speed, 0, 100},
      {"slow damping factor", bike_set_slow_damping_factor, &bike::slow_damping_factor, 1, 10},
      {"landing falloff", bike_set_landing_damping_falloff, &bike::landing_damping_falloff, 0, 1},
      {"landing factor", bike_set_landing_damping_factor, &bike::landing_damping_factor, 1, 3},
      {"auto clutch rpm", bike_set_auto_clutch_rpm, &bike::auto_clutch_rpm, 0, 5000},
      {"front brake torque", bike_set_front_brake_torque, &bike::front_brake_torque, 0, 500},
      {"rear brake torque", bike_set_rear_brake_torque, &bike::rear_brake_torque, 0, 500},
      {"max dab speed", bike_set_max_dab_speed, &bike::max_dab_speed, 16, 30},
  };
  bare_bike bb;
  bike *b = bb.b.get();
  for (const clamp_case &c : cases) {
    // The middle of the range must be stored unchanged; 1000 beyond either end must land exactly
    // on that end.
    float inside = (c.lo + c.hi) / 2;
    c.set(b, inside);
    EXPECT_EQ(b->*c.field, inside) << c.name;
    c.set(b, c.hi + 1000);
    EXPECT_EQ(b->*c.field, c.hi) << c.name;
    c.set(b, c.lo - 1000);
    EXPECT_EQ(b->*c.field, c.lo) << c.name;
    c.set(b, nan_value);
    // NaN counts as 0 and is then brought into the range: steer, from -1 to 1, becomes 0, while
    // max dab speed, from 16 to 30, becomes 16.
    EXPECT_EQ(b->*c.field, c.lo > 0 ? c.lo : 0) << c.name;
  }
}

// While the crash timer runs, these four inputs stay at their initial zero. Clutch, brakes and
// steering still take new values.
TEST(BikeSetters, CrashLocksThrottleLeanDabAndBackUp) {
  bare_bike bb;
  bike *b = bb.b.get();
  b->crash_timer = 200;
  bike_set_throttle(b, 1);
  bike_set_lean(b, -1);
  bike_set_sit_dab(b, 1);
  bike_set_back_up(b, 1);
  bike_set_clutch(b, 0.5f);
  bike_set_front_brake(b, 0.25f);
  bike_set_rear_brake(b, 0.75f);
  bike_set_steer(b, -0.5f);
  EXPECT_EQ(b->throttle, 0);
  EXPECT_EQ(b->lean, 0);
  EXPECT_EQ(b->sit_dab, 0);
  EXPECT_EQ(b->back_up, 0);
  EXPECT_EQ(b->clutch, 0.5f);
  EXPECT_EQ(b->front_brake, 0.25f);
  EXPECT_EQ(b->rear_brake, 0.75f);
  EXPECT_EQ(b->steer, -0.5f);
}

TEST(BikeShift, OneGearPerPressWithinTheGearsTheBikeHas) {
  bare_bike crf(0), kx125(9);
  for (bike *b : {crf.b.get(), kx125.b.get()}) {
    // Eight presses are more than either bike has gears, so both must stop at their top gear. The
    // zero after each press is the release that lets the next one count.
    for (int press = 0; press < 8; press++) {
      bike_shift(b, 1);
      bike_shift(b, 0);
    }
  }
  EXPECT_EQ(crf.b->gear, 4);  // its sixth ratio is -1
  EXPECT_EQ(kx125.b->gear, 5);

  // The loop ended with a release, so the first shift below is a fresh press.
  bike *b = crf.b.get();
  bike_gear_set(b, 0);
  bike_shift(b, 1);
  bike_shift(b, 1);  // held: no second shift
  EXPECT_EQ(b->gear, 1);
  bike_shift(b, -1);  // a change of direction is a new press
  EXPECT_EQ(b->gear, 0);
  bike_shift(b, 0);
  bike_shift(b, -1);  // below first gear
  EXPECT_EQ(b->gear, 0);
  bike_shift(b, 0);
  bike_shift(b, 2);  // not a direction
  EXPECT_EQ(b->gear, 0);
  // A value that is not a direction is not remembered as a press either.
  EXPECT_EQ(b->last_shift, 0);
  // One remaining tick is enough to block shifting, and the blocked press is not recorded.
  b->crash_timer = 1;
  bike_shift(b, 1);
  EXPECT_EQ(b->gear, 0);
  EXPECT_EQ(b->last_shift, 0);

  // Setting the gear directly is limited to the bike's own gears, 0 to 4 here, but is not blocked
  // by the crash timer, which is still 1.
  bike_gear_set(b, 99);
  EXPECT_EQ(b->gear, 4);
  bike_gear_set(b, -3);
  EXPECT_EQ(b->gear, 0);
}

TEST(BikeOptions, FlagsRoundTrip) {
  struct flag_case {
    void (*set)(bike *, int32_t);
    int32_t (*get)(const bike *);
    uint8_t bit;
  };
  static const flag_case cases[] = {
      {bike_set_steer_term_flag, bike_steer_term_flag, 0x01},
      {bike_set_front_antilock, bike_front_antilock, 0x08},
      {bike_set_rear_antilock, bike_rear_antilock, 0x10},
      {bike_set_auto_shift, bike_auto_shift, 0x20},
      {bike_set_dab_when_stopped, bike_dab_when_stopped, 0x40},
      {bike_set_arcade_physics, bike_arcade_physics, 0x80},
  };
  bare_bike bb;
  bike *b = bb.b.get();
  // The defaults are 0x01 for the steer term, 0x08 for front antilock and 0x04, which belongs to
  // the stop-wheelies setting.
  EXPECT_EQ(b->option_flags, 0x0D);
  for (const flag_case &c : cases) {
    // Starting from all clear shows that a setter sets its own bit alone; starting from all ones
    // further down shows that it clears only that bit.
    b->option_flags = 0;
    c.set(b, 3);  // only bit 0 of the value counts
    EXPECT_EQ(b->option_flags, c.bit);
    EXPECT_EQ(c.get(b), 1);
    b->option_flags = 0xFF;
    c.set(b, 2);
    EXPECT_EQ(b->option_flags, 0xFF & ~c.bit);
    EXPECT_EQ(c.get(b), 0);
  }
  // This option is two bits wide, so only the low two bits of the value count: 6 reads back as 2.
  // The starting value 0xF9 leaves just 0x02 and 0x04 clear, and the other flags must survive.
  static const int32_t wheelies[][2] = {{0, 0}, {3, 3}, {2, 2}, {6, 2}, {1, 1}};
  for (const auto &w : wheelies) {
    b->option_flags = 0xF9;
    bike_set_stop_wheelies(b, w[0]);
    EXPECT_EQ(bike_stop_wheelies(b), w[1]);
    EXPECT_EQ(b->option_flags & 0xF9, 0xF9);
  }
}

// Most of the defaults lie halfway along their range: fork compression is 60 of 120, shock rebound
// 600 of 1200, and the springs are the mean of their two ends. The fork oil instead starts at its
// setting 0 value.
TEST(BikeSetup, DefaultsAndSetters) {
  bare_bike bb;
  bike *b = bb.b.get();
  EXPECT_FLOAT_EQ(b->final_drive, 51.0f / 13.0f);
  EXPECT_EQ(b->fork_compression, 60);
  EXPECT_EQ(b->shock_rebound, 600);
  EXPECT_FLOAT_EQ(b->fork_spring, (510.69641f + 698.84772f) / 2);
  EXPECT_FLOAT_EQ(b->shock_preload, 0.0275f / 2);
  EXPECT_EQ(b->fork_oil, 0.4166667f);
  EXPECT_EQ(b->rider_forward_damping, 0.5f);
  EXPECT_EQ(b->max_dab_speed, 30);
  EXPECT_FLOAT_EQ(b->roll_limit_angle, 3.1415927f / 4);
  EXPECT_EQ(b->max_steering_force, 400);
  EXPECT_EQ(b->rear_brake_torque, 250);

  // The arguments are added to the stock teeth, front first: 13 - 1 = 12 and 51 + 2 = 53, a ratio
  // of about 4.417.
  bike_set_sprockets(b, -1, 2);
  EXPECT_FLOAT_EQ(b->final_drive, 53.0f / 12.0f);
  bike_set_sprockets(b, -20, -60);  // neither sprocket below three teeth
  EXPECT_FLOAT_EQ(b->final_drive, 1);

  // The order is compression, rebound, spring, preload, oil, each limited to 0 to 1 before it is
  // scaled: 3 acts as 1 and gives 120, -1 acts as 0. For the oil, 1 gives the smaller value.
  bike_set_fork(b, 3, -1, 1, 0, 1);
  EXPECT_EQ(b->fork_compression, 120);
  EXPECT_EQ(b->fork_rebound, 0);
  EXPECT_EQ(b->fork_spring, 698.84772f);
  EXPECT_EQ(b->fork_preload, 0);
  EXPECT_EQ(b->fork_oil, 0.25f);
  // Same order as the fork but without oil: 0.5 gives 400, 2 acts as 1 and gives 1200, and 9 acts
  // as 1 and gives the full preload.
  bike_set_shock(b, 0.5f, 2, 0, 9);
  EXPECT_EQ(b->shock_compression, 400);
  EXPECT_EQ(b->shock_rebound, 1200);
  EXPECT_EQ(b->shock_spring, 2217.4976f);
  EXPECT_EQ(b->shock_preload, 0.0275f);
  bike_set_rider_springs(b, 2, -1);
  bike_set_rider_damping(b, 0.25f, 0.75f);
  EXPECT_EQ(b->rider_vertical_spring, 1);
  EXPECT_EQ(b->rider_forward_spring, 0);
  EXPECT_EQ(b->rider_vertical_damping, 0.25f);
  EXPECT_EQ(b->rider_forward_damping, 0.75f);
}

TEST(BikeGetters, RecordValues) {
  bare_bike bb(10);
  bike *b = bb.b.get();
  b->engine_speed = 1000;
  // Engine speed is in radians per second, and 1000 * 60 / (2 * pi) is 9549.3 rpm.
  EXPECT_FLOAT_EQ(bike_engine_rpm(b), 9549.296585513721f);
  EXPECT_STREQ(bike_name(b), "rm125");
  EXPECT_EQ(bike_engine_value(b), 13750);
  EXPECT_EQ(bike_engine_kind(b), 1);
  // A mishap in the section asks for the marker, but a finished bike no longer gets one.
  b->section_mishap = 1;
  EXPECT_EQ(bike_needs_gate_marker(b), 1);
  b->finished = 1;
  EXPECT_EQ(bike_needs_gate_marker(b), 0);
}

// The answer is -1 for any pass that has not been recorded, whether the array is empty, the index
// is past the last pass or it is negative.
TEST(BikeGateTime, OnlyRecordedPasses) {
  bare_bike bb;
  bike *b = bb.b.get();
  EXPECT_EQ(bike_gate_time(b, 0), -1);
  bb.add_gate_ticks({100, 250});
  EXPECT_EQ(bike_gate_time(b, 0), 100);
  EXPECT_EQ(bike_gate_time(b, 1), 250);
  EXPECT_EQ(bike_gate_time(b, 2), -1);
  EXPECT_EQ(bike_gate_time(b, -1), -1);
}

// Two bikes in slots 0 (leader) and 1 on a track of 2 first-lap gates and 3 per lap.
struct BikeFinish : ::testing::Test {
  bare_bike leader, rider;
  // Passes count from zero, so the lap line is crossed at pass 1 and then every three passes, at
  // 4. The table and ranking are globals that merely point at or number the two bikes.
  void SetUp() override {
    first_lap_gates = 2;
    lap_gates = 3;
    race_final_lap = 2;  // finish pass: (2 - 1) * 3 + 2 - 1 = 4
    bike_table[0] = leader.b.get();
    bike_table[1] = rider.b.get();
    race_ranking[0] = {0, 0, 0};
    race_ranking[1] = {1, 0, 0};
    race_ranking_count = 2;
  }
  // Runs before the fixture's members are destroyed, so the table does not keep pointers to freed
  // bikes for later tests.
  void TearDown() override {
    bike_table[0] = bike_table[1] = nullptr;
    race_ranking_count = 0;
  }
};

// Both bikes have all five passes, so the lack of a usable leader is the only thing that holds
// back the finish. The slot has to be checked before it is used as an index.
TEST_F(BikeFinish, NoLeaderNoFinish) {
  leader.add_gate_ticks({10, 20, 30, 40, 50});
  rider.add_gate_ticks({11, 21, 31, 41, 51});
  race_ranking_count = 0;
  EXPECT_EQ(bike_check_finished(rider.b.get()), 0);
  race_ranking_count = 2;
  race_ranking[0].slot = 5;  // an empty slot
  EXPECT_EQ(bike_check_finished(rider.b.get()), 0);
  race_ranking[0].slot = 40;
  EXPECT_EQ(bike_check_finished(rider.b.get()), 0);
  race_ranking[0].slot = -1;
  EXPECT_EQ(bike_check_finished(rider.b.get()), 0);
  EXPECT_EQ(rider.b->finished, 0);
}

TEST_F(BikeFinish, AtOrAfterTheLeadersFinish) {
  leader.add_gate_ticks({10, 20, 30, 40});
  rider.add_gate_ticks({11, 21, 31, 41, 51});
  EXPECT_EQ(bike_check_finished(rider.b.get()), 0);  // leader not yet through pass 4
  // The leader's fifth tick is pass 4, the finish at tick 50. The leader is measured against his
  // own time, so an equal tick counts, and the rider's 51 comes after it.
  leader.add_gate_ticks({50});
  EXPECT_EQ(bike_check_finished(leader.b.get()), 1);
  EXPECT_EQ(bike_check_finished(rider.b.get()), 1);
  EXPECT_EQ(rider.b->finished, 1);
}

// A rider who is a lap down finishes at his first lap line after the leader's finish. Tick 5 is
// before 50; later, pass 1 at tick 60 is enough although he never reaches pass 4.
TEST_F(BikeFinish, ReferenceIsTheLatestLapLine) {
  leader.add_gate_ticks({10, 20, 30, 40, 50});
  bike *b = rider.b.get();
  rider.add_gate_ticks({5});  // still on the first lap: reference pass 0, before the finish
  EXPECT_EQ(bike_check_finished(b), 0);
  rider.add_gate_ticks({60, 70, 80});  // 4 passes: last lap line was pass 1 at tick 60
  EXPECT_EQ(bike_check_finished(b), 1);
}

// The leader's finish tick is -1, unknown. A bare comparison would find 51 later than -1 and
// finish the rider, so that value must be tested for.
TEST_F(BikeFinish, UnknownTicksAndTracksWithoutLaps) {
  leader.add_gate_ticks({10, 20, 30, 40, -1});
  rider.add_gate_ticks({11, 21, 31, 41, 51});
  EXPECT_EQ(bike_check_finished(rider.b.get()), 0);
  // With no gates per lap, the lap line cannot be found by dividing by lap_gates. The finish is (1
  // - 1) * 0 + 2 - 1 = 1, where the leader has tick 20, and the rider's 21 is later.
  lap_gates = 0;
  race_final_lap = 1;  // finish pass 1
  EXPECT_EQ(bike_check_finished(rider.b.get()), 1);
}

// Forward is -z and up is +y; a lean to the left is positive. On its side the bike reads a quarter
// turn, the largest value, and upside down it reads 0 again. With the nose vertical there is no
// heading to lean about, so the answer is 0 whatever the roll.
TEST_F(BikeBody, LeanAngleOfPoses) {
  struct pose {
    const char *name;
    double axis1[3], angle1;  // first turn (in the world)
    double axis2[3], angle2;  // then this turn (in the world)
    double lean;
  };
  const double pi = M_PI;
  static const pose poses[] = {
      {"upright", {0, 1, 0}, 0, {0, 1, 0}, 0, 0},
      {"leaning right", {0, 0, -1}, pi / 6, {0, 1, 0}, 0, -pi / 6},
      {"leaning left", {0, 0, -1}, -pi / 6, {0, 1, 0}, 0, pi / 6},
      {"on its right side", {0, 0, -1}, pi / 2, {0, 1, 0}, 0, -pi / 2},
      {"heading +x, leaning right", {0, 0, -1}, pi / 6, {0, 1, 0}, -pi / 2, -pi / 6},
      {"nose straight up", {1, 0, 0}, pi / 2, {0, 1, 0}, 0, 0},
      {"nose straight down", {1, 0, 0}, -pi / 2, {0, 1, 0}, 0, 0},
      {"nose up, turned about its heading", {0, 0, -1}, pi / 3, {1, 0, 0}, pi / 2, 0},
      {"upside down", {0, 0, -1}, pi, {0, 1, 0}, 0, 0},
  };
  for (const pose &p : poses) {
    dQuaternion q1, q2, q;
    dQFromAxisAndAngle(q1, p.axis1[0], p.axis1[1], p.axis1[2], p.angle1);
    dQFromAxisAndAngle(q2, p.axis2[0], p.axis2[1], p.axis2[2], p.angle2);
    // The right-hand factor acts first, so the bike is rolled by q1 and then turned or pitched by
    // q2, both about world axes.
    dQMultiply0(q, q2, q1);
    turn(q);
    EXPECT_NEAR(bike_lean_angle(body), p.lean, 1e-5) << p.name;
  }
}

// As the nose nears the vertical, the level part of the heading shrinks to nothing, and scaling it
// to unit length would divide by almost zero. The offsets step toward that point, each with rolls
// through a full turn.
TEST_F(BikeBody, LeanAngleIsANumberNearTheVertical) {
  for (double off : {0.0, 1e-12, 1e-8, 1e-6, 1e-3}) {
    for (double roll = -M_PI; roll <= M_PI; roll += M_PI / 8) {
      dQuaternion q1, q2, q;
      dQFromAxisAndAngle(q1, 0, 0, -1, roll);
      dQFromAxisAndAngle(q2, 1, 0, 0, M_PI / 2 - off);
      dQMultiply0(q, q2, q1);
      turn(q);
      float lean = bike_lean_angle(body);
      ASSERT_TRUE(std::isfinite(lean)) << off << " " << roll;
      // The small margin is for rounding: pi / 2 as a float is slightly greater than the double.
      EXPECT_LE(std::fabs(lean), M_PI / 2 + 1e-6);
    }
  }
}

TEST_F(BikeBody, SpeedAndMassDistribution) {
  bare_bike bb;
  bike *b = bb.b.get();
  b->bodies[bike_body_frame] = body;
  // Belongs to the fixture's world and goes away with it in TearDown.
  b->bodies[bike_body_rider] = dBodyCreate(world);
  dBodySetLinearVel(body, 0, 0, -22);
  // Velocities are in feet per second: 22 * 3600 / 5280 = 15 mph.
  EXPECT_FLOAT_EQ(bike_speed_mph(b), 15);
  // Half a turn about the vertical makes +z the forward direction, so the speed must again come
  // out positive.
  dQuaternion q;
  dQFromAxisAndAngle(q, 0, 1, 0, M_PI);
  turn(q);
  dBodySetLinearVel(body, 0, 0, 22);
  EXPECT_NEAR(bike_speed_mph(b), 15, 1e-4);

  // The rider's 4.6875 is split between his own body and the frame, and the total stays at 8.9275.
  // A share of 0.5 gives 2.34375 and 6.58375. The share is held between 0.01 and 1, so the rider's
  // body keeps some mass, which ODE requires.
  struct share_case {
    float share, rider;
  };
  static const share_case shares[] = {{0.5f, 0.5f}, {1.0f / 3, 1.0f / 3}, {0, 0.01f}, {2, 1}};
  for (const share_case &s : shares) {
    bike_set_rider_mass_distribution(b, s.share);
    dMass frame, rider;
    dBodyGetMass(body, &frame);
    dBodyGetMass(b->bodies[bike_body_rider], &rider);
    EXPECT_NEAR(rider.mass, s.rider * 4.6875, 1e-5) << s.share;
    EXPECT_NEAR(frame.mass, 4.24 + (1 - s.rider) * 4.6875, 1e-5) << s.share;
  }
}
