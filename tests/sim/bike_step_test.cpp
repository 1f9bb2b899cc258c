// The per-tick bike update: nothing for bikes not simulated here, no NaN on
// degenerate states, ejection thresholds, the crash hold and recovery, the
// slow-speed aids lasting one tick, the steering in the air and the suspension ramps.
#include <gtest/gtest.h>

#include <cmath>

#include "bike_rig_fixture.h"
#include "sim/collide_bikes.h"

namespace {

// Each test poses one bike with the rig's place, overwrites body velocities or rider inputs, then
// calls either the whole bike_step or a single stage of it. Results are read back from the bike
// record, the joints and the forces ODE accumulates until its next step. The global
// race_current_tick is set by hand wherever the tick matters. The long runs alternate bike_step
// with world_step, so forces added by one update act in the following physics step.
const float pi = 3.14159265358979f;

using BikeStep = BikeRig;

TEST_F(BikeStep, NotSimulatedLeavesTheBikeUntouched) {
  place(0, 0);
  dBodySetLinearVel(b->bodies[bike_body_rider], 40, 0, 0);
  b->sit_dab = 1;
  bike_step(b, 0);
  EXPECT_EQ(b->crash_timer, 0);
  EXPECT_EQ(b->rider_velocity_ring[0][0], 0);
  EXPECT_EQ(b->sit_dab, 1);
  // ODE keeps added forces until the world is stepped, and no step runs here, so even a single
  // force added by the update would still show.
  for (dBodyID body : b->bodies) {
    EXPECT_EQ(dBodyGetForce(body)[0], 0);
    EXPECT_EQ(dBodyGetTorque(body)[0], 0);
  }
  // Throwing the rider detaches the seat joint, so finding him still in its first slot shows that
  // the ejection did not run either.
  EXPECT_EQ(dJointGetBody(b->joints[bike_joint_rider_seat], 0), b->bodies[bike_body_rider]);
}

// Degenerate states: standing still, wheels off the ground, the front wheel rolling
// with nothing under the stabiliser's divisions, every option at once.
TEST_F(BikeStep, NoNumberGoesBadOnDegenerateStates) {
  struct row {
    const char *name;
    uint8_t flags;
    float height;            // above the build pose; the ground is not collided here
    int wheels_on_ground;    // both wheel records say they touch
    float front_spin;        // front wheel rate about its axle, rad/s
    float sit_dab, back_up, throttle, clutch, steer, lean;
    float direct_steering, slow_damping_speed, landing_damping_falloff;
    int thrown;              // the rider thrown off on the first tick
  } rows[] = {
      {"still in the air", 0, 5, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0.25f, 0},
      {"still on the ground", 0x0D, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0.25f, 0},
      {"every option, every input", 0xFF, 0, 1, 0, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0},
      {"dab when stopped", bike_option_dab_when_stopped, 0, 1, 0, 1, 0, 0, 0, -1, -1, 1, 0, 0, 0},
      {"rolling, lean target", 0x0D, 0, 1, -20, 1, 0, 1, 1, 0.5f, 0.5f, 0, 0, 0, 0},
      {"rolling, slow damping", 0x0D, 0, 1, -20, 0, 0, 1, 1, -1, 0, 0.5f, 100, 0, 0},
      {"in the air, full throttle", 0x3F, 20, 0, 0, 0, 0, 1, 1, 1, 0, 1, 0, 1, 0},
      {"thrown off in the air", 0x0D, 5, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0.25f, 1},
      {"thrown off, arcade", 0xFF, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0.25f, 1},
  };
  for (const row &r : rows) {
    SCOPED_TRACE(r.name);
    place(0, r.height);
    b->option_flags = r.flags;
    b->sit_dab = r.sit_dab;
    b->back_up = r.back_up;
    b->throttle = r.throttle;
    b->clutch = r.clutch;
    b->steer = r.steer;
    b->lean = r.lean;
    b->direct_steering = r.direct_steering;
    b->slow_damping_speed = r.slow_damping_speed;
    b->landing_damping_falloff = r.landing_damping_falloff;
    // Set once before the loop, so the throw must come from the first tick; 40 is well over the
    // 31.5 that throws him in EjectionThresholds.
    if (r.thrown) dBodySetLinearVel(b->bodies[bike_body_rider], 0, 0, 40);
    // The global itself is the loop counter, so code that depends on the tick sees time advance.
    for (race_current_tick = 0; race_current_tick < 40; race_current_tick++) {
      // Contacts and wheel spin are written again before each update, because the physics step in
      // between can change the spin and no ground collision runs here to renew the contacts.
      if (r.wheels_on_ground) wheels_down();
      if (r.front_spin != 0) dBodySetAngularVel(b->bodies[bike_body_front_wheel], r.front_spin, 0, 0);
      bike_step(b, 1);
      // Checked on both sides of world_step, so a failure tells whether the update or the physics
      // step went bad.
      ASSERT_TRUE(all_finite()) << "tick " << race_current_tick;
      ASSERT_TRUE(std::isfinite(b->engine_speed) && std::isfinite(b->clutch_windup));
      ASSERT_TRUE(std::isfinite(b->landing_damping) && std::isfinite(b->foot_down));
      world_step();
      ASSERT_TRUE(all_finite()) << "after the step of tick " << race_current_tick;
    }
    // The hold starts at 512 and drops by at most one a tick, so after 40 ticks a thrown rider
    // still has at least 472 left.
    EXPECT_EQ(b->crash_timer > 0, r.thrown != 0);
    // One NaN or infinite coordinate makes the sum non-finite, so a single test covers all three.
    for (const bike_limb_point &limb : b->limb_points)
      EXPECT_TRUE(std::isfinite(limb.position[0] + limb.position[1] + limb.position[2]));
  }
}

TEST_F(BikeStep, EjectionThresholds) {
  struct row {
    const char *name;
    float rider_speed;  // along +z, the frame standing still
    float ring_speed;   // what the rider's velocity was four ticks ago
    int thrown;
  } rows[] = {
      {"31.5 ft/s against the frame", 31.5f, 31.5f, 1},
      {"30 ft/s against the frame", 30, 30, 0},
      {"30 ft/s gained in four ticks", 30, 0, 0},
      {"45 ft/s gained in four ticks", 30, -15, 1},
  };
  for (const row &r : rows) {
    SCOPED_TRACE(r.name);
    // The row after a thrown one expects a zero timer and an attached seat, so place has to undo
    // the previous ejection.
    place(0, 0);
    dBodySetLinearVel(b->bodies[bike_body_rider], 0, 0, r.rider_speed);
    race_current_tick = 9;
    // Every ring entry gets the same velocity, so the result does not hang on which slot tick 9
    // picks as four ticks ago.
    for (float(&v)[3] : b->rider_velocity_ring) v[0] = v[1] = 0, v[2] = r.ring_speed;
    bike_check_ejection(b);
    EXPECT_EQ(b->crash_timer, r.thrown ? 512 : 0);
    EXPECT_EQ(dJointGetBody(b->joints[bike_joint_rider_seat], 0) == nullptr, r.thrown != 0);
  }
}

TEST_F(BikeStep, ThrownRiderIsHeldWhileTumblingThenSeatedAgain) {
  place(0, 0);
  dBodySetLinearVel(b->bodies[bike_body_rider], 0, 0, 40);
  bike_check_ejection(b);
  ASSERT_EQ(b->crash_timer, 512);
  // At 3 ft/s the rider still counts as tumbling and the timer stays at 512; the 1 ft/s set after
  // the loop lets it fall to 511. The speed is set again on each pass so that every call sees the
  // same motion.
  for (int i = 0; i < 3; i++) {
    dBodySetLinearVel(b->bodies[bike_body_rider], 0, 3, 0);
    bike_crash_step(b);
    // No physics step runs here, so contact joints are dropped by hand before the next pass can
    // add more.
    dJointGroupEmpty(contact_group);
  }
  EXPECT_EQ(b->crash_timer, 512);
  dBodySetLinearVel(b->bodies[bike_body_rider], 0, 1, 0);
  bike_crash_step(b);
  EXPECT_EQ(b->crash_timer, 511);

  // The last tick of the count: back at the seat point, turned like the frame, attached.
  dBodySetPosition(b->bodies[bike_body_rider], 90, 3, 95);
  // Skips the rest of the count. The rider was put 10 ft off in x and 1.5 ft too low, so the seat
  // position checked below can only come from being moved back.
  b->crash_timer = 1;
  bike_crash_step(b);
  EXPECT_EQ(b->crash_timer, 0);
  const dReal *p = dBodyGetPosition(b->bodies[bike_body_rider]);
  EXPECT_NEAR(p[0], 100, 1e-5);
  EXPECT_NEAR(p[1], 4.5, 1e-5);
  EXPECT_NEAR(p[2], 104.12, 1e-4);
  EXPECT_EQ(dJointGetBody(b->joints[bike_joint_rider_seat], 0), b->bodies[bike_body_rider]);
  EXPECT_EQ(dJointGetBody(b->joints[bike_joint_rider_seat], 1), b->bodies[bike_body_frame]);
}

TEST_F(BikeStep, LooseFeetStayAboveTheGroundAndBelowTheHips) {
  place(0, 0);
  dBodySetLinearVel(b->bodies[bike_body_rider], 0, 0, 40);
  bike_check_ejection(b);
  ASSERT_EQ(b->crash_timer, 512);
  // One foot is driven hard down and the other hard up, so each limit is pushed against; both feet
  // are then checked against both limits.
  b->limb_points[0].velocity[1] = -200;
  b->limb_points[1].velocity[1] = 500;
  for (int i = 0; i < 20; i++) rider_limbs_step(b);
  dVector3 hip;
  const float *h = b->info.hip_points[0];
  // The world is not stepped during the loop. One hip's height serves as the limit for both feet.
  dBodyGetRelPointPos(b->bodies[bike_body_rider], h[0], h[1], h[2], hip);
  for (int side = 0; side < 2; side++) {
    const float *p = b->limb_points[side].position;
    EXPECT_GE(p[1], 0.25f - 1e-5) << side;
    EXPECT_LE(p[1], hip[1] - 1 + 1e-4) << side;  // the plane 1 ft below the hips
    EXPECT_TRUE(std::isfinite(p[0]) && std::isfinite(p[2]));
  }
}

TEST_F(BikeStep, LimbConstraintsMoveThePointAndTakeTheBodysMotion) {
  place(0, 0);
  dBodyID rider = b->bodies[bike_body_rider];
  // With the body at rest, a corrected point should end with no speed along the constraint
  // direction.
  dBodySetLinearVel(rider, 0, 0, 0);
  const dReal *c = dBodyGetPosition(rider);
  float anchor[3] = {(float)c[0], (float)c[1], (float)c[2]};
  struct row {
    float offset[3], velocity[3];
    float want_offset[3], want_velocity[3];
  } rows[] = {
      {{0, 0, 1}, {0, 0, 5}, {0, 0, 1}, {0, 0, 5}},           // within reach: untouched
      {{0, 0, 4}, {1, 0, 5}, {0, 0, 2}, {1, 0, 0}},           // pulled in, outward speed gone
      {{0, 0, 0}, {1, 2, 3}, {0, 0, 0}, {1, 2, 3}},           // at the anchor: no direction
  };
  for (const row &r : rows) {
    float p[3], v[3];
    for (int k = 0; k < 3; k++) p[k] = anchor[k] + r.offset[k], v[k] = r.velocity[k];
    // Position and velocity are changed in place. In the second row the point is 4 ft out with a
    // reach of 2, so it moves to 2 and loses its outward 5, while the sideways 1 stays.
    bike_constrain_distance(rider, anchor, 2, p, v);
    for (int k = 0; k < 3; k++) {
      EXPECT_NEAR(p[k] - anchor[k], r.want_offset[k], 1e-4) << k;
      EXPECT_NEAR(v[k], r.want_velocity[k], 1e-4) << k;
    }
  }
  const float up[3] = {0, 1, 0};
  // Starts 3 ft behind the plane and moving further away at 4; it must land on the plane with that
  // speed gone and the 1 along the plane kept.
  float p[3] = {anchor[0], anchor[1] - 3, anchor[2]}, v[3] = {1, -4, 0};
  bike_constrain_plane(rider, anchor, up, p, v);
  EXPECT_NEAR(p[1], anchor[1], 1e-4);
  EXPECT_NEAR(v[0], 1, 1e-6);
  EXPECT_NEAR(v[1], 0, 1e-6);
}

TEST_F(BikeStep, BackingUpWalksOnlyBelowDabSpeedLow) {
  place(0, 0);
  b->back_up = 1;
  race_current_tick = 32;  // the pulse at its peak: 4 ft/s backwards
  // Forward is -z, so this is 3 ft/s forwards and the walking force has to come out along +z.
  set_velocity(0, 0, -3);
  bike_slow_speed_aids(b);
  EXPECT_EQ(b->sit_dab, 1);
  EXPECT_NEAR(dBodyGetForce(b->bodies[bike_body_frame])[2], 2000, 1e-3);

  // The first call left both a force and sit_dab behind; without clearing them the checks at 6
  // ft/s would see the old values.
  clear_forces();
  b->sit_dab = 0;
  set_velocity(0, 0, -6);
  bike_slow_speed_aids(b);
  EXPECT_EQ(b->sit_dab, 0);
  EXPECT_EQ(dBodyGetForce(b->bodies[bike_body_frame])[2], 0);
}

TEST_F(BikeStep, DabWhenStoppedBrakesForOneTickOnly) {
  place(0, 0);
  b->option_flags = bike_option_dab_when_stopped;
  wheels_down();
  bike_step(b, 1);
  EXPECT_EQ(b->front_brake, 0);
  EXPECT_EQ(b->rear_brake, 0);
  EXPECT_EQ(b->sit_dab, 0);
  // The brake acts as the axle motor's force limit. It stands at full torque although the brake
  // inputs already read 0 again, which shows they were raised only for the duration of the update.
  EXPECT_FLOAT_EQ(dJointGetHingeParam(b->joints[bike_joint_front_axle], dParamFMax), b->front_brake_torque);
  EXPECT_FLOAT_EQ(dJointGetHingeParam(b->joints[bike_joint_rear_axle], dParamFMax), b->rear_brake_torque);
  EXPECT_GT(b->foot_down, 0);  // sat down for the tick, so the assist put a foot down
}

TEST_F(BikeStep, InTheAirTheStandardModelOnlyCentresAndAddsTheInput) {
  place(0, 5);
  b->front_wheel.depth = 0;
  b->steer = 0.5f;
  b->landing_damping = 1;
  dVector3 axis;
  const float *upper = b->info.fork_upper_position, *lower = b->info.fork_lower_position;
  // The steering axis runs from the lower to the upper fork point. It is normalised in frame
  // coordinates, then turned into world space to match the torque ODE reports.
  dReal s[3] = {upper[0] - lower[0], upper[1] - lower[1], upper[2] - lower[2]};
  dReal length = std::sqrt(s[0] * s[0] + s[1] * s[1] + s[2] * s[2]);
  dBodyVectorToWorld(b->bodies[bike_body_frame], s[0] / length, s[1] / length, s[2] / length, axis);
  struct row {
    uint8_t flags;
    float torque;
  } rows[] = {{bike_option_steer_term, 1.5f * 75 * 0.5f}, {0, 0}};
  for (const row &r : rows) {
    clear_forces();
    b->option_flags = r.flags;
    bike_steer_standard(b);
    const dReal *t = dBodyGetTorque(b->bodies[bike_body_front_wheel]);
    // The dot product keeps only the torque about the steering axis. The fork is straight after
    // place, so centring adds nothing and the steer term alone gives 1.5 * 75 * 0.5 = 56.25, or 0
    // with the option off.
    EXPECT_NEAR(t[0] * axis[0] + t[1] * axis[1] + t[2] * axis[2], r.torque, 1e-3);
    EXPECT_EQ(b->landing_damping, b->landing_damping_factor);
  }
}

TEST_F(BikeStep, SuspensionHasNoForceAtFullExtension) {
  place(0, 0);
  // Both directions of travel are tried, because damping alone must not produce a force at zero
  // compression. Compression is negative in these calls.
  for (float v : {-5.0f, 0.0f, 5.0f}) {
    EXPECT_EQ(bike_fork_force(b, 0, v), 0) << v;
    EXPECT_EQ(bike_shock_moment(b, 0, v), 0) << v;
  }
  EXPECT_GT(bike_fork_force(b, -0.5f, 0), 0);
  EXPECT_GT(bike_shock_moment(b, -0.2f, 0), 0);
  // Compressing is resisted more than standing still; full compression stays finite.
  EXPECT_GT(bike_fork_force(b, -0.5f, -2), bike_fork_force(b, -0.5f, 0));
  EXPECT_TRUE(std::isfinite(bike_fork_force(b, -b->info.fork_travel, 0)));
  // The bike is still in its build pose, so the slider motor must be left with a force limit of 0,
  // which in ODE switches it off.
  bike_fork_step(b);
  EXPECT_EQ(dJointGetSliderParam(b->joints[bike_joint_fork_slider], dParamFMax), 0);
}

// The whole update against the real ground contacts: the bike settles on its
// springs, stands on "Dab When Stopped", then rides off forward on the throttle.
TEST_F(BikeStep, SettlesOnTheGroundThenRidesOffForward) {
  // Static, because track_terrain keeps a pointer to it and a failed ASSERT leaves the test before
  // the pointer is cleared at the end.
  static unsigned char tiles[1] = {0};
  track_terrain->tilemap = tiles;
  track_terrain->size_bits = 0;
  track_terrain->tile_size = 200;
  track_terrain->friction[0][0] = {1.0f, 0};
  place(0, 0);
  b->option_flags = bike_option_defaults | bike_option_dab_when_stopped;
  const int32_t settle_ticks = 2 * 128, ride_ticks = 4 * 128;
  for (race_current_tick = 0; race_current_tick < ride_ticks; race_current_tick++) {
    // The first 256 ticks run without throttle, so the springs must carry the weight by now; the
    // remaining 256 ride off with the inputs set here.
    if (race_current_tick == settle_ticks) {
      EXPECT_LT(dJointGetSliderPosition(b->joints[bike_joint_fork_slider]), -0.05);
      EXPECT_LT(dJointGetHingeAngle(b->joints[bike_joint_swingarm_pivot]), -0.01);
      EXPECT_LT(std::fabs(dBodyGetLinearVel(b->bodies[bike_body_frame])[2]), 0.5);
      EXPECT_NEAR(bike_lean_angle(b->bodies[bike_body_frame]), 0, 0.01);
      EXPECT_GT(b->foot_down, 0.5f);
      b->clutch = 1;
      b->throttle = 0.6f;
    }
    // The order matters: collision creates the contacts that world_step solves, and bike_step then
    // works from the resulting motion and wheel records.
    bike_collide_terrain(b);
    world_step();
    bike_step(b, 1);
    ASSERT_TRUE(all_finite()) << "tick " << race_current_tick;
  }
  EXPECT_EQ(b->crash_timer, 0);
  EXPECT_LT(dBodyGetLinearVel(b->bodies[bike_body_frame])[2], -10);
  EXPECT_GT(bike_engine_rpm(b), 4000);
  track_terrain->tilemap = nullptr;
}

// Up to half of max_dab the lean follows the power curve: at 15 of 30, 1 - (15/30)² = 0.75, and
// power 4 gives about 0.68 of the limit. Above that it rises with the square of speed, so 20 gives
// limit plus 175/675 of the way to a full turn, and from 30 on it stays at 2 pi.
TEST(BikeStepLean, ReachableLeanGrowsWithSpeed) {
  const float limit = pi / 4, max_dab = 30;
  struct row {
    float speed;
    int32_t power;
    float lean;
  } rows[] = {
      {0, 4, 0},
      {15, 4, limit * (1 - std::pow(0.75f, 4.0f))},
      {15, 32, limit * (1 - std::pow(0.75f, 32.0f))},
      {20, 4, limit + (2 * pi - limit) * (400 - 225) / (900.0f - 225)},
      {30, 4, 2 * pi},
      {45, 32, 2 * pi},
  };
  for (const row &r : rows) EXPECT_NEAR(bike_reachable_lean(r.speed, limit, max_dab, r.power), r.lean, 1e-5) << r.speed;
}

}  // namespace
