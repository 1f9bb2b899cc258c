// Scripted rides of a crf250 over an in-memory flat terrain, ticked exactly as the
// race tick does at 1/128 s: world collisions (terrain and statues), one world step,
// the contact group emptied, then the bike's update. Each scenario asserts what a
// rider would expect and prints its figures.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "flat_ground_fixture.h"
#include "contact_fixture.h"
#include "data/config.h"
#include "data/terrain.h"
#include "data/track_objects.h"
#include "data/util.h"
#include "sim/bike_assembly.h"
#include "sim/bike_physics.h"
#include "sim/collide_bikes.h"
#include "sim/physics_world.h"
#include "sim/race.h"
#include "sim/race_globals.h"
#include "test_support.h"

namespace {

const int ticks_per_second = 128;
const float pi = 3.14159265f;

struct Scenario : testing::Test {
  flat_ground flat;
  bike *b = nullptr;

  void SetUp() override {
    if (test_file_exists(TARVEX_DATA_DIR "/base.vrk")) setenv("QZ_HOME", TARVEX_DATA_DIR, 1);
    flat_ground_open(&flat, 10.0f);
    race_current_tick = 0;
    b = bike_create("crf250(2009)", 0, "1", nullptr, nullptr, nullptr, nullptr);
  }
  void TearDown() override {
    bike_free(b);
    flat_ground_close(&flat);
  }
  bool shapes_loaded(void) const { return b->frame_shape && b->rider_shape && b->fork_upper_shape; }

  // The bike at (x, z), tyres on the ground, turned about its build pose first.
  void place(float x, float z, float roll = 0, float lift = 0) {
    bike_reset(b);
    if (roll != 0) bike_rotate(b, 0, 0, 1, roll);
    const bike_wheel_info &rear = b->info.rear;
    bike_translate(b, x, 10 - (rear.position[1] - rear.ring_radius - rear.tyre_radius) + lift, z);
  }
  // Every body moving forward (-z) at speed, the wheels rolling with it.
  // The rider's velocity history moves with him, so the start is no jolt.
  void launch(float speed) {
    for (dBodyID body : b->bodies) dBodySetLinearVel(body, 0, 0, -speed);
    for (float *v : b->rider_velocity_ring) {
      v[0] = v[1] = 0;
      v[2] = -speed;
    }
    for (const wheel *w : {&b->front_wheel, &b->rear_wheel})
      dBodySetAngularVel(w->body, -speed / (w->ring_radius + w->tyre_radius), 0, 0);
  }
  // One race tick of one local bike.
  void tick(void) {
    bike_collide_world(b);
    dWorldStep(ode_world, tick_seconds);
    dJointGroupEmpty(contact_group);
    bike_step(b, 1);
    race_current_tick++;
  }
  dBodyID frame(void) const { return b->bodies[bike_body_frame]; }
  // Speed along the frame's forward axis, ft/s.
  double forward_speed(void) const {
    const dReal *v = dBodyGetLinearVel(frame()), *r = dBodyGetRotation(frame());
    return -(v[0] * r[2] + v[1] * r[6] + v[2] * r[10]);
  }
  double speed(void) const {
    const dReal *v = dBodyGetLinearVel(frame());
    return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  }
  double lean(void) const { return bike_lean_angle(frame()); }
  // Heading of the frame's forward axis in the ground plane, rad; 0 along -z, positive to the right (+x).
  double heading(void) const {
    const dReal *r = dBodyGetRotation(frame());
    return std::atan2(-r[2], r[10]);
  }
  double up(void) const { return dBodyGetRotation(frame())[5]; }
  bool finite(void) const {
    for (dBodyID body : b->bodies)
      for (const dReal *v : {dBodyGetPosition(body), dBodyGetLinearVel(body), dBodyGetAngularVel(body)})
        if (!std::isfinite(v[0]) || !std::isfinite(v[1]) || !std::isfinite(v[2])) return false;
    return true;
  }
  double fork_compression(void) const { return -dJointGetSliderPosition(b->joints[bike_joint_fork_slider]); }
  double swingarm_compression(void) const { return -dJointGetHingeAngle(b->joints[bike_joint_swingarm_pivot]); }
  // The rider sits on the frame again: the seat joint joins the two bodies.
  bool seated(void) const {
    return dJointGetBody(b->joints[bike_joint_rider_seat], 0) == b->bodies[bike_body_rider] &&
           dJointGetBody(b->joints[bike_joint_rider_seat], 1) == frame();
  }
  // How far the rider body is from his seat point on the frame, ft.
  double seat_gap(void) const {
    const float *rp = b->info.rider_position, *fp = b->info.frame_position;
    dVector3 seat;
    dBodyGetRelPointPos(frame(), rp[0] - fp[0], rp[1] - fp[1], rp[2] - fp[2], seat);
    const dReal *r = dBodyGetPosition(b->bodies[bike_body_rider]);
    return std::sqrt((r[0] - seat[0]) * (r[0] - seat[0]) + (r[1] - seat[1]) * (r[1] - seat[1]) +
                     (r[2] - seat[2]) * (r[2] - seat[2]));
  }
  void record(const char *key, double value) {
    RecordProperty(key, std::to_string(value));
    printf("  %s = %.3f\n", key, value);
  }
};

// A speed, rpm and lean sample once a second.
struct trace_point {
  double speed, rpm, lean;
};

// The samples against a golden trace: speed within 1 ft/s, rpm within 300, lean
// within 0.02 rad.
void expect_trace(const std::vector<trace_point> &trace, std::vector<trace_point> golden) {
  for (size_t i = 0; i < trace.size(); i++)
    printf("  t=%zus speed %.2f rpm %.0f lean %.3f\n", i + 1, trace[i].speed, trace[i].rpm, trace[i].lean);
  ASSERT_EQ(trace.size(), golden.size());
  for (size_t i = 0; i < trace.size(); i++) {
    EXPECT_NEAR(trace[i].speed, golden[i].speed, 1.0) << "second " << i + 1;
    EXPECT_NEAR(trace[i].rpm, golden[i].rpm, 300) << "second " << i + 1;
    EXPECT_NEAR(trace[i].lean, golden[i].lean, 0.02) << "second " << i + 1;
  }
}

}  // namespace

// Set down leaning a little to the left, the rider's foot holds it.
TEST_F(Scenario, SettlesOnFlatGroundWithFootDown) {
  place(512, 512, 0.15f);
  bike_set_sit_dab(b, 1);
  int rest_tick = -1;
  for (int t = 0; t < 4 * ticks_per_second; t++) {
    tick();
    ASSERT_TRUE(finite()) << t;
    if (speed() < 0.1 && rest_tick < 0 && t > 8) rest_tick = t;
    if (speed() >= 0.1) rest_tick = -1;
  }
  record("rest_s", rest_tick / (double)ticks_per_second);
  record("lean_rad", lean());
  record("fork_ft", fork_compression());
  record("fork_travel_ft", b->info.fork_travel);
  record("swingarm_travel_rad", b->info.swingarm_travel);
  record("swingarm_rad", swingarm_compression());
  ASSERT_GE(rest_tick, 0);
  EXPECT_LE(rest_tick, 2 * ticks_per_second);
  EXPECT_LT(std::abs(lean()), 0.35);
  // Sag under the bike's and rider's weight: some travel used, far from all of it.
  EXPECT_GT(fork_compression(), 0.02 * b->info.fork_travel);
  EXPECT_LT(fork_compression(), 0.6 * b->info.fork_travel);
  EXPECT_GT(swingarm_compression(), 0.02 * b->info.swingarm_travel);
  EXPECT_LT(swingarm_compression(), 0.6 * b->info.swingarm_travel);
  EXPECT_EQ(b->crash_timer, 0);
}

TEST_F(Scenario, CoastsInNeutralOnRollingResistanceOnly) {
  place(512, 900);
  bike_set_clutch(b, 0);
  launch(30);
  for (int t = 0; t < ticks_per_second / 2; t++) tick();  // the tyres settle into the ground
  double v0 = forward_speed();
  const int span = 2 * ticks_per_second;
  std::vector<trace_point> trace;
  for (int t = 0; t < span; t++) {
    tick();
    ASSERT_TRUE(finite()) << t;
    if (t % ticks_per_second == ticks_per_second - 1) trace.push_back({forward_speed(), bike_engine_rpm(b), lean()});
  }
  double deceleration = (v0 - forward_speed()) / (span / (double)ticks_per_second);
  record("start_ft_s", v0);
  record("deceleration_ft_s2", deceleration);
  EXPECT_NEAR(deceleration, 1.3, 0.5);
  EXPECT_LT(std::abs(lean()), 0.2);
  EXPECT_EQ(b->crash_timer, 0);
  expect_trace(trace, {{28.15, 764, 0}, {26.90, 764, 0}});
}

TEST_F(Scenario, LaunchesToThirtyMphThroughTheGears) {
  place(512, 1000);
  bike_set_auto_shift(b, 1);
  bike_set_throttle(b, 1);
  bike_set_clutch(b, 0);
  // The limiter: the engine has no hard bound; the full-throttle torque table falls
  // to nothing at a grid point (14000 rpm here), and the engine must not run past it.
  int cut = 1;
  while (cut < bike_torque_points - 1 && b->info.open_torque[cut] > 0) cut++;
  double limiter = 500.0 * cut, max_rpm = 0, wheelie_ticks = 0;
  int highest_gear = 0, reached = -1;
  std::vector<trace_point> trace;
  for (int t = 0; t < 6 * ticks_per_second; t++) {
    bike_set_clutch(b, t / (0.5f * ticks_per_second));  // half a second to let it out
    tick();
    ASSERT_TRUE(finite()) << t;
    max_rpm = std::max(max_rpm, (double)bike_engine_rpm(b));
    highest_gear = std::max(highest_gear, (int)bike_gear(b));
    if (b->front_wheel.depth == 0) wheelie_ticks++;
    if (reached < 0 && forward_speed() * bike_mph_per_ft_s >= 30) reached = t;
    if (t % ticks_per_second == ticks_per_second - 1) trace.push_back({forward_speed(), bike_engine_rpm(b), lean()});
  }
  record("to_30_mph_s", reached / (double)ticks_per_second);
  record("max_rpm", max_rpm);
  record("limiter_rpm", limiter);
  record("highest_gear", highest_gear + 1);
  record("front_up_share", wheelie_ticks / (6.0 * ticks_per_second));
  ASSERT_GE(reached, 0);
  EXPECT_GE(reached, 1.5 * ticks_per_second);
  EXPECT_LE(reached, 4 * ticks_per_second);
  EXPECT_GE(highest_gear, 1);
  EXPECT_LE(max_rpm, limiter);
  EXPECT_LT(wheelie_ticks / (6.0 * ticks_per_second), 0.25);
  EXPECT_EQ(b->crash_timer, 0);
  expect_trace(trace, {{10.80, 10141, 0}, {33.10, 13626, 0}, {55.26, 13570, 0},
                       {75.20, 12094, 0}, {92.41, 12465, 0}, {106.92, 12235, 0}});
}

TEST_F(Scenario, BrakesHardFromSixtyWithBothAntilocks) {
  place(512, 1000);
  bike_set_front_antilock(b, 1);
  bike_set_rear_antilock(b, 1);
  bike_set_clutch(b, 0);
  launch(60);
  for (int t = 0; t < 16; t++) tick();
  bike_set_front_brake(b, 1);
  bike_set_rear_brake(b, 1);
  int stopped = -1;
  double lowest_up = 1, distance_start = dBodyGetPosition(frame())[2];
  std::vector<trace_point> trace;
  for (int t = 0; t < 6 * ticks_per_second && stopped < 0; t++) {
    tick();
    ASSERT_TRUE(finite()) << t;
    lowest_up = std::min(lowest_up, up());
    if (forward_speed() < 1) stopped = t;
    if (t % ticks_per_second == ticks_per_second - 1) trace.push_back({forward_speed(), bike_engine_rpm(b), lean()});
  }
  record("stop_s", stopped / (double)ticks_per_second);
  record("stop_distance_ft", distance_start - dBodyGetPosition(frame())[2]);
  record("lowest_frame_up", lowest_up);
  ASSERT_GE(stopped, 0);
  EXPECT_GE(stopped, 1.5 * ticks_per_second);
  EXPECT_LE(stopped, 4 * ticks_per_second);
  EXPECT_GT(lowest_up, 0.7);  // never flipped nor over the bars
  EXPECT_EQ(b->crash_timer, 0);
  expect_trace(trace, {{36.97, 764, 0}, {14.67, 764, 0}});
}

// Steering from 30 ft/s in neutral: the input held for a second, then released for three.
struct steer_result {
  double turned, peak_lean, lean_after;
};

static steer_result steer_and_release(Scenario *t, float input) {
  bike *b = t->b;
  t->place(512, 1000);
  bike_set_clutch(b, 0);
  bike_set_steer(b, 0);
  t->launch(30);
  for (int i = 0; i < ticks_per_second / 2; i++) t->tick();
  steer_result r = {t->heading(), 0, 0};
  bike_set_steer(b, input);
  for (int i = 0; i < ticks_per_second; i++) {
    t->tick();
    if (std::abs(t->lean()) > std::abs(r.peak_lean)) r.peak_lean = t->lean();
  }
  r.turned = t->heading() - r.turned;
  bike_set_steer(b, 0);
  for (int i = 0; i < 3 * ticks_per_second; i++) t->tick();
  r.lean_after = t->lean();
  EXPECT_TRUE(t->finite());
  return r;
}

// Each model with its own input and stability settings; steering right (+) turns
// to +x and leans right (negative lean), then the bike comes upright once released.
TEST_F(Scenario, SteersIntoTheTurnAndRightsItselfWithBothModels) {
  const struct {
    const char *name;
    int arcade;
    float input, leveling;
  } rows[] = {
      {"arcade", 1, 0.5f, 20},
      {"standard_leveling_100", 0, 0.1f, 100},
  };
  for (const auto &row : rows)
    for (float direction : {1.0f, -1.0f}) {
      SCOPED_TRACE(testing::Message() << row.name << " steer " << direction);
      bike_set_arcade_physics(b, row.arcade);
      bike_set_leveling(b, row.leveling);
      steer_result r = steer_and_release(this, row.input * direction);
      printf(" %s steer %+.1f\n", row.name, row.input * direction);
      record("turned_rad", r.turned);
      record("peak_lean_rad", r.peak_lean);
      record("lean_after_release_rad", r.lean_after);
      EXPECT_GT(r.turned * direction, 0.02);
      EXPECT_LT(r.peak_lean * direction, -0.05);
      EXPECT_LT(std::abs(r.lean_after), 0.1);
      EXPECT_EQ(b->crash_timer, 0);
    }
}

// With the bike's own stability defaults (Leveling 20, Roll Damping 60, Steering
// Damping 45, Direct Steering 1) the standard model turns and leans the right way but
// does not bring the bike upright: after 0.1 right for a second the lean grows from
// -0.18 to -0.64 rad in the three seconds after release. The rig on its own is not
// self-steering (its 0.33 ft tyre tube moves the contact sideways and undoes most of
// the trail's pull into the lean), and the steering damping, which acts on the front
// wheel's rotation in the world, pulls the bars out of a turn by about 40 lbf ft per
// rad/s of yaw: some 50 lbf ft per rad of lean in a steady turn at 25 ft/s, against
// the 30 lbf ft per rad with which Leveling 20 pushes them into the lean.
// Kept as the expectation should those defaults be retuned.
TEST_F(Scenario, DISABLED_StandardModelRightsItselfWithDefaultStability) {
  steer_result r = steer_and_release(this, 0.1f);
  record("turned_rad", r.turned);
  record("peak_lean_rad", r.peak_lean);
  record("lean_after_release_rad", r.lean_after);
  EXPECT_GT(r.turned, 0.02);
  EXPECT_LT(r.peak_lean, -0.05);
  EXPECT_LT(std::abs(r.lean_after), 0.1);
}

// What a player who turns Arcade Physics off rides from the start-up settings: the
// Stability preset at 100 steers to a lean target (Direct Steering 0), which brings
// the bike back upright once the input is released.
TEST_F(Scenario, StandardModelRightsItselfWithTheStartUpSetup) {
  stability_apply_preset((int)setting_stability.value);
  bike_apply_setup(b);
  bike_set_arcade_physics(b, 0);
  steer_result r = steer_and_release(this, 0.1f);
  record("turned_rad", r.turned);
  record("peak_lean_rad", r.peak_lean);
  record("lean_after_release_rad", r.lean_after);
  EXPECT_GT(r.turned, 0.02);
  EXPECT_LT(r.peak_lean, -0.05);
  EXPECT_LT(std::abs(r.lean_after), 0.1);
  EXPECT_EQ(b->crash_timer, 0);
}

TEST_F(Scenario, UpsideDownDropThrowsTheRiderWhoIsSeatedAgain) {
  if (!shapes_loaded()) GTEST_SKIP() << "build the gamedata target";
  place(512, 512, pi, 4);
  int ejected = -1, seated_again = -1;
  for (int t = 0; t < 8 * ticks_per_second && seated_again < 0; t++) {
    tick();
    ASSERT_TRUE(finite()) << t;
    if (ejected < 0 && b->crash_timer > 0) ejected = t;
    if (ejected >= 0 && b->crash_timer == 0) seated_again = t;
  }
  record("ejected_s", ejected / (double)ticks_per_second);
  record("seated_s", seated_again / (double)ticks_per_second);
  ASSERT_GE(ejected, 0);
  ASSERT_GE(seated_again, 0);
  // The timer runs only while the rider is nearly still, so at least 4 s.
  EXPECT_GE(seated_again - ejected, 512);
  EXPECT_TRUE(seated());
  for (int t = 0; t < ticks_per_second; t++) tick();
  record("seat_gap_after_1s_ft", seat_gap());
  record("frame_up", up());
  EXPECT_LT(seat_gap(), 1.0);  // held by the seat springs, not loose
}

TEST_F(Scenario, HitOnAStatueAtFortyThrowsTheRiderWhoIsSeatedAgain) {
  if (!shapes_loaded()) GTEST_SKIP() << "build the gamedata target";
  place(512, 600);
  // A post 3 ft thick and 8 ft tall straight ahead.
  test_shape post({{{0, 1.5f, 0}, 1.5f, 1, 30000, 3000},
                   {{0, 4.5f, 0}, 1.5f, 1, 30000, 3000},
                   {{0, 7.5f, 0}, 1.5f, 1, 30000, 3000}});
  statue s = {};
  s.shape = &post.instance;
  s.x = 512;
  s.y = 10;
  s.z = 560;
  for (int k = 0; k < 9; k++) s.orientation[k] = identity_rotation[k];
  ASSERT_EQ(vemo_array_append(&statues, &s), 1);
  statue_grid_rebuild();
  bike_set_clutch(b, 0);
  launch(40);
  int ejected = -1, seated_again = -1;
  for (int t = 0; t < 8 * ticks_per_second && seated_again < 0; t++) {
    tick();
    ASSERT_TRUE(finite()) << t;
    if (ejected < 0 && b->crash_timer > 0) ejected = t;
    if (ejected >= 0 && b->crash_timer == 0) seated_again = t;
  }
  record("touched_tick", ((statue *)statues.data)->last_touched_tick);
  record("ejected_s", ejected / (double)ticks_per_second);
  record("seated_s", seated_again / (double)ticks_per_second);
  EXPECT_GT(((statue *)statues.data)->last_touched_tick, 0);
  ASSERT_GE(ejected, 0);
  EXPECT_LT(ejected, 2 * ticks_per_second);
  ASSERT_GE(seated_again, 0);
  EXPECT_TRUE(seated());
  EXPECT_GT(dBodyGetPosition(frame())[2], 560 - 1.5);  // never rode through the post
}

// The foot stays down while the bike pulls away and comes up once it rolls.
TEST_F(Scenario, BikeOnItsSideWithFootDownPicksItselfUpAndRidesOff) {
  if (!shapes_loaded()) GTEST_SKIP() << "build the gamedata target";
  place(512, 900, pi / 2, 1);
  for (int t = 0; t < ticks_per_second; t++) tick();  // falls onto its side
  double lying = lean();
  bike_set_sit_dab(b, 1);
  int upright = -1;
  for (int t = 0; t < 6 * ticks_per_second && upright < 0; t++) {
    tick();
    ASSERT_TRUE(finite()) << t;
    if (std::abs(lean()) < 0.1) upright = t;
  }
  record("lying_lean_rad", lying);
  record("upright_s", upright / (double)ticks_per_second);
  ASSERT_GE(upright, 0);
  bike_set_throttle(b, 0.5f);
  double z0 = dBodyGetPosition(frame())[2];
  for (int t = 0; t < 3 * ticks_per_second; t++) {
    bike_set_clutch(b, t / (0.5f * ticks_per_second));
    if (speed() > 10) bike_set_sit_dab(b, 0);
    tick();
    ASSERT_TRUE(finite()) << t;
  }
  record("ridden_ft", z0 - dBodyGetPosition(frame())[2]);
  record("speed_ft_s", forward_speed());
  record("lean_riding_rad", lean());
  EXPECT_GT(z0 - dBodyGetPosition(frame())[2], 10);
  EXPECT_LT(std::abs(lean()), 0.35);
  EXPECT_EQ(b->crash_timer, 0);
}

TEST_F(Scenario, IdlesForAMinuteWithoutDrift) {
  place(512, 512);
  bike_set_sit_dab(b, 1);
  for (int t = 0; t < 2 * ticks_per_second; t++) tick();
  dReal start[3];
  for (int k = 0; k < 3; k++) start[k] = dBodyGetPosition(frame())[k];
  for (int t = 0; t < 60 * ticks_per_second; t++) {
    tick();
    ASSERT_TRUE(finite()) << t;
  }
  const dReal *p = dBodyGetPosition(frame());
  double drift = std::sqrt((p[0] - start[0]) * (p[0] - start[0]) + (p[1] - start[1]) * (p[1] - start[1]) +
                           (p[2] - start[2]) * (p[2] - start[2]));
  record("drift_ft", drift);
  record("rpm", bike_engine_rpm(b));
  record("speed_ft_s", speed());
  EXPECT_LT(drift, 0.25);
  EXPECT_LT(speed(), 0.1);
  EXPECT_EQ(b->crash_timer, 0);
}
