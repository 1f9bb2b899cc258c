// The engine, clutch, gearbox and brakes: the torque grid, the clutch's own slip at
// low revs, the automatic gearbox and its guards, antilock and the wheelie limiter,
// and the cancelling of the joints' net forces.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "bike_rig_fixture.h"

namespace {

const float nan_value = std::numeric_limits<float>::quiet_NaN();

TEST(BikeDrivetrainTables, TorqueIndexIsTheNearestGridEntry) {
  struct row {
    float rpm;
    int32_t index;
  } rows[] = {
      {2387, 5},      // 250 rad/s: 5.27 truncated
      {24249, 48},    // 48.998
      {24250, 49},    // from here on the last entry
      {1e9f, 49},
      {0, 0},
      {-3000, 0},     // a crank driven backwards reads the idle entry
      {nan_value, 0},
  };
  for (const row &r : rows) EXPECT_EQ(bike_torque_index(r.rpm), r.index) << r.rpm;
}

TEST(BikeDrivetrainTables, ThrottleBlendsClosedAndOpenTables) {
  const bike_info *row0 = &bike_info_table[0];
  // 4000 rpm: entry 8, closed -3, open 5.
  EXPECT_FLOAT_EQ(bike_torque_table(row0, 4000, 0), -3);
  EXPECT_FLOAT_EQ(bike_torque_table(row0, 4000, 1), 5);
  EXPECT_FLOAT_EQ(bike_torque_table(row0, 4000, 0.5f), 1);
  // The closed table holds the engine near idle: +2 at 0 rpm, 0 at 1000 rpm.
  EXPECT_FLOAT_EQ(bike_torque_table(row0, 0, 0), 2);
  EXPECT_FLOAT_EQ(bike_torque_table(row0, 1000, 0), 0);
}

TEST(BikeDrivetrainTables, ClutchSlipsByItselfBelowAutoRpmPlus2000) {
  struct row {
    float clutch, rpm, auto_rpm, engagement;
  } rows[] = {
      {1, 5500, 5000, 0.25f},
      {1, 5000, 5000, 0},
      {1, 3000, 5000, 0},
      {1, 7000, 5000, 1},
      {0.5f, 9000, 5000, 0.5f},
      {0.1f, 5500, 5000, 0.1f},  // the lever wins when it is further out
      {0, 6000, 5000, 0},
      {1, 1000, 0, 0.5f},
  };
  for (const row &r : rows)
    EXPECT_FLOAT_EQ(bike_clutch_engagement(r.clutch, r.rpm, r.auto_rpm), r.engagement) << r.rpm << " " << r.clutch;
}

TEST(BikeDrivetrainTables, AngleWrapStaysWithinHalfATurn) {
  const float pi = 3.14159265358979f;
  struct row {
    float in, out;
  } rows[] = {
      {0, 0}, {3, 3}, {-3, -3}, {3.5f, 3.5f - 2 * pi}, {-3.5f, -3.5f + 2 * pi}, {6, 6 - 2 * pi}, {20 * pi + 1, 1},
  };
  for (const row &r : rows) EXPECT_NEAR(bike_angle_wrap(r.in), r.out, 1e-4) << r.in;
  EXPECT_TRUE(std::isnan(bike_angle_wrap(nan_value)));
}

TEST(BikeDrivetrainTables, AutomaticGearboxStaysWithinTheGearsTheBikeHas) {
  const bike_info *crf = &bike_info_table[0], *kx125 = &bike_info_table[9];
  struct row {
    const bike_info *info;
    int32_t gear;
    float rpm;
    int32_t want;
  } rows[] = {
      {crf, 4, 13000, 4},   // a 250 has no sixth gear
      {kx125, 4, 13000, 5},
      {kx125, 5, 13000, 5},
      {crf, 0, 0, 0},
      {crf, 2, 7000, 1},
      {crf, 2, 10000, 2},   // between the thresholds
      {crf, 2, 12600, 3},
  };
  for (const row &r : rows) EXPECT_EQ(bike_auto_shift_gear(r.info, r.gear, r.rpm), r.want) << r.info->name << r.rpm;
}

TEST(BikeDrivetrainTables, BrakeReleasesOnlyWhereTheOptionsSaySo) {
  struct row {
    uint8_t flags;
    float front_depth, front_slip, rear_depth, rear_slip;
    float front_limit, rear_limit;
  } rows[] = {
      {0, 0.1f, 10, 0.1f, 10, 250, 250},
      {bike_option_front_antilock, 0.1f, 2.5f, 0.1f, 0, 0, 250},    // front slides
      {bike_option_front_antilock, 0.1f, 1.5f, 0.1f, 0, 250, 250},  // front rolls
      {bike_option_front_antilock, 0, 10, 0.1f, 0, 250, 250},       // front in the air
      {bike_option_rear_antilock, 0.1f, 0, 0.1f, 3, 250, 0},
      {bike_option_rear_antilock, 0.1f, 0, 0, 3, 250, 250},
      {bike_option_stop_stoppie, 0.1f, 0, 0, 0, 0, 250},             // only the front touches
      {bike_option_stop_stoppie, 0.1f, 0, 0.1f, 0, 250, 250},
  };
  for (const row &r : rows) {
    bike b = {};
    b.option_flags = r.flags;
    b.front_brake = b.rear_brake = 1;
    b.front_brake_torque = b.rear_brake_torque = 250;
    b.front_wheel.depth = r.front_depth;
    b.front_wheel.contact_velocity[0] = r.front_slip;
    b.rear_wheel.depth = r.rear_depth;
    b.rear_wheel.contact_velocity[2] = r.rear_slip;
    EXPECT_FLOAT_EQ(bike_front_brake_limit(&b), r.front_limit) << int(r.flags) << " " << r.front_slip;
    EXPECT_FLOAT_EQ(bike_rear_brake_limit(&b), r.rear_limit) << int(r.flags) << " " << r.rear_slip;
  }
}

using BikeDrivetrain = BikeRig;

TEST_F(BikeDrivetrain, WheelieLimiterCutsDriveButNotEngineBraking) {
  place(0, 0);
  b->option_flags = bike_option_stop_wheelie;
  b->rear_wheel.depth = 0.1f;
  b->engine_speed = 8000 / (float)bike_rpm_per_rad_s;
  b->throttle = 1;
  dBodyID frame = b->bodies[bike_body_frame];
  dBodySetAngularVel(frame, 0, 0, 0);
  EXPECT_EQ(bike_engine_torque(b), 0);
  dBodySetAngularVel(frame, -1, 0, 0);  // pitching nose-down: drive stays
  EXPECT_FLOAT_EQ(bike_engine_torque(b), bike_torque_table(&b->info, bike_engine_rpm(b), 1));
  dBodySetAngularVel(frame, 0, 0, 0);
  b->throttle = 0;
  EXPECT_LT(bike_engine_torque(b), 0);
  EXPECT_FLOAT_EQ(bike_engine_torque(b), bike_torque_table(&b->info, bike_engine_rpm(b), 0));
}

TEST_F(BikeDrivetrain, DisengagedClutchLetsTheEngineRunFree) {
  place(0, 0);
  b->clutch = 0;
  b->throttle = 1;
  b->engine_speed = 600;
  float torque = bike_engine_torque(b), before = b->engine_speed;
  bike_drivetrain_step(b);
  EXPECT_FLOAT_EQ(b->engine_speed, before + tick_seconds * torque / b->engine_inertia);
  const dReal *wheel_torque = dBodyGetTorque(b->bodies[bike_body_rear_wheel]);
  EXPECT_EQ(wheel_torque[0], 0);
  EXPECT_EQ(wheel_torque[1], 0);
  EXPECT_EQ(wheel_torque[2], 0);
}

TEST_F(BikeDrivetrain, EngagedClutchDrivesTheRearWheelForward) {
  place(0, 0);
  b->clutch = 1;
  b->engine_speed = 9000 / (float)bike_rpm_per_rad_s;
  bike_drivetrain_step(b);
  // Rolling forward is a negative turn about the wheel's axle (+x).
  EXPECT_LT(dBodyGetTorque(b->bodies[bike_body_rear_wheel])[0], 0);
  EXPECT_GT(dBodyGetTorque(b->bodies[bike_body_frame])[0], 0);
  EXPECT_LT(b->engine_speed, 9000 / (float)bike_rpm_per_rad_s);  // the wheel holds the engine back
  EXPECT_LE(std::fabs(b->clutch_windup), 3.14159265f);
}

TEST_F(BikeDrivetrain, AutomaticShiftingNeedsALoadedRearThatDoesNotSpin) {
  place(0, 0);
  b->option_flags = bike_option_auto_shift;
  dMatrix3 r;
  race_current_tick = 64;
  b->gear = 2;
  bike_drivetrain_step(b);  // rear suspension unloaded
  EXPECT_EQ(b->gear, 2);

  dRFromAxisAndAngle(r, 1, 0, 0, -0.1);  // rear axle up: the rear suspension compressed
  dBodySetRotation(b->bodies[bike_body_swingarm], r);
  ASSERT_LT(dJointGetHingeAngle(b->joints[bike_joint_swingarm_pivot]), -0.01);
  b->rear_wheel.depth = 0.1f;
  b->rear_wheel.contact_velocity[2] = 3;  // wheelspin
  bike_drivetrain_step(b);
  EXPECT_EQ(b->gear, 2);
  race_current_tick = 65;  // not a multiple of 32
  b->rear_wheel.contact_velocity[2] = 1;
  bike_drivetrain_step(b);
  EXPECT_EQ(b->gear, 2);
  race_current_tick = 96;  // the wheel stands still: far below the shift-down rpm
  bike_drivetrain_step(b);
  EXPECT_EQ(b->gear, 1);
}

TEST_F(BikeDrivetrain, BrakesAreAxleMotorsSetEveryTick) {
  place(0, 0);
  b->front_brake = 1;
  b->rear_brake = 0.5f;
  bike_drivetrain_step(b);
  EXPECT_FLOAT_EQ(dJointGetHingeParam(b->joints[bike_joint_front_axle], dParamFMax), 250);
  EXPECT_FLOAT_EQ(dJointGetHingeParam(b->joints[bike_joint_rear_axle], dParamFMax), 125);
  EXPECT_EQ(dJointGetHingeParam(b->joints[bike_joint_front_axle], dParamVel), 0);
  b->front_brake = 0;
  bike_drivetrain_step(b);
  EXPECT_EQ(dJointGetHingeParam(b->joints[bike_joint_front_axle], dParamFMax), 0);
}

TEST_F(BikeDrivetrain, JointForceCancellingTakesOutTheNetForce) {
  place(0, 0);
  race_current_tick = 5;
  for (dJointFeedback &f : b->joint_feedback) f = {};
  b->joint_feedback[bike_joint_front_axle].f1[1] = 10;
  b->joint_feedback[bike_joint_rear_axle].f2[1] = 6;
  bike_cancel_joint_forces(b);
  const dReal *force = dBodyGetForce(b->bodies[bike_body_frame]);
  EXPECT_NEAR(force[1], -16, 1e-9);
  EXPECT_NEAR(force[0], 0, 1e-9);
  EXPECT_TRUE(all_finite());

  // A joint that has lost a body (the rider thrown off) stops the whole operation.
  clear_forces();
  dJointAttach(b->joints[bike_joint_rider_seat], 0, 0);
  bike_cancel_joint_forces(b);
  EXPECT_EQ(dBodyGetForce(b->bodies[bike_body_frame])[1], 0);
  // Nor does it act in the first ticks of a race.
  bike_rider_seat_attach(b);
  race_current_tick = 1;
  bike_cancel_joint_forces(b);
  EXPECT_EQ(dBodyGetForce(b->bodies[bike_body_frame])[1], 0);
}

}  // namespace
