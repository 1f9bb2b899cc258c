// A robot's driving rules on a bike standing in its build pose: where it is along
// its buffer, the radius of the path to a target, speed control on the ground
// and in the air, care before a take-off, a robot with nothing to ride, and
// defined controls where speeds or distances are zero.
#include "autopilot_fixture.h"

namespace {

const float pi = 3.14159265f;

using AutopilotDrive = AutopilotBike;

TEST_F(AutopilotDrive, ProgressAlongTheBuffer) {
  // Points 10 and 5 ft behind the frame, then 5 and 10 ft ahead.
  set_line({point_at(0, -10), point_at(0, -5), point_at(0, 5), point_at(0, 10)}, 0);
  struct row {
    int32_t robot_point;
    float progress;
  } rows[] = {
      {0, 0},    // nothing tested
      {1, 1},    // the first tested point is behind
      {2, 2},    // the same: the point after it is not looked at
      {3, 2.5f}, // halfway between the last point behind and the first ahead
      {4, 2.5f}, // a used-up buffer is tested from its last point
  };
  for (const row &r : rows) {
    SCOPED_TRACE(testing::Message() << "robot_point " << r.robot_point);
    b->robot_point = r.robot_point;
    EXPECT_NEAR(autopilot_line_progress(b), r.progress, 1e-4);
  }
  set_line({point_at(0, 5), point_at(0, 10)}, 2);
  EXPECT_EQ(autopilot_line_progress(b), 0);  // no point behind
  set_line({point_at(0, -5), point_at(0, 15)}, 2);
  EXPECT_NEAR(autopilot_line_progress(b), 1.25f, 1e-4);
}

TEST_F(AutopilotDrive, LookaheadRadius) {
  struct row {
    const char *name;
    float turn_radius, x, ahead, radius, tolerance;
  } rows[] = {
      {"behind, to the right", 1e6f, 0, -5, 10, 0},
      {"behind, to the left", 1e6f, -1, -5, -10, 0},
      {"beside, not ahead", 50, 5, 0, 10, 0},
      {"riding straight, target to the right", 1e6f, 10, 10, 1000.0f / 60, 1e-2f},
      {"riding straight, target to the left", -1e6f, -10, 10, -1000.0f / 60, 1e-2f},
      {"on the turn circle", 10, 10, 10, 10, 1e-3f},
      {"on the left turn circle", -10, -10, 10, -10, 1e-3f},
      {"straight ahead on a slight right turn", 1e6f, 0, 20, -5e5f, 1e4f},
      {"no radius at all", INFINITY, 10, 10, 1000.0f / 60, 1e-2f},
  };
  autopilot_frame body;
  autopilot_body_frame(b, &body);
  for (const row &r : rows) {
    SCOPED_TRACE(r.name);
    line_point target = point_at(r.x, r.ahead);
    float radius = autopilot_lookahead(b, r.turn_radius, &body, target.position);
    ASSERT_TRUE(std::isfinite(radius));
    EXPECT_NEAR(radius, r.radius, r.tolerance);
  }
  // A target dead ahead while turning right lies inside the turn: it pulls the path left.
  line_point target = point_at(0, 20);
  EXPECT_LT(autopilot_lookahead(b, 30, &body, target.position), 0);
}

TEST_F(AutopilotDrive, SpeedControlOnTheGround) {
  struct row {
    float speed, target;
    int32_t gear;
    float rpm_below_shift, throttle, brake, clutch;
    int crashed;
  } rows[] = {
      {10, 20, 1, 0, 1, 0, 1, 0},      {19.5f, 20, 1, 0, 0.5f, 0, 1, 0}, {20, 20, 1, 0, 0, 0, 1, 0},
      {20.5f, 20, 1, 0, 0, 0.5f, 1, 0}, {25, 20, 1, 0, 0, 1, 1, 0},      {10, 20, 0, 500, 1, 0, 0.5f, 0},
      {10, 20, 0, 1000, 1, 0, 0, 0},   {10, 20, 0, -10, 1, 0, 1, 0},     {10, 20, 1, 0, 0, 0, 1, 1},
  };
  b->rear_wheel.depth = 0.1f;
  for (const row &r : rows) {
    SCOPED_TRACE(testing::Message() << r.speed << " ft/s for " << r.target << " in gear " << r.gear);
    b->gear = r.gear;
    b->engine_speed = (b->info.shift_down_rpm - r.rpm_below_shift) * 2 * pi / 60;
    b->crash_timer = r.crashed ? 100 : 0;
    autopilot_speed_control(b, r.speed, r.target);
    EXPECT_NEAR(b->throttle, r.throttle, 1e-4);
    EXPECT_NEAR(b->front_brake, r.brake, 1e-4);
    EXPECT_NEAR(b->rear_brake, r.brake, 1e-4);
    EXPECT_NEAR(b->clutch, r.clutch, 1e-3);
  }
}

TEST_F(AutopilotDrive, SpeedControlInTheAir) {
  struct row {
    const char *name;
    float pitch_rate, front_above_rear, throttle, clutch, rear_brake;
  } rows[] = {
      {"level", 0, 0, 0, 0.125f, 0},
      {"front high: brake the rear wheel", 0, 2, 0, 0, 1},
      {"front high, nosing down fast", -0.5f, 2, 0, 0.125f, 0},
      {"nosing down very fast: throttle", -1, 0, 1, 0.125f, 0},
      {"rear high, nosing down: throttle", -0.5f, -1, 1, 0.125f, 0},
      {"rear high, nosing up", 0.5f, -1, 0, 0.125f, 0},
  };
  b->rear_wheel.depth = 0;
  const dReal *rear = dBodyGetPosition(b->rear_wheel.body);
  dReal front[3] = {dBodyGetPosition(b->front_wheel.body)[0], 0, dBodyGetPosition(b->front_wheel.body)[2]};
  for (const row &r : rows) {
    SCOPED_TRACE(r.name);
    dBodySetPosition(b->front_wheel.body, front[0], rear[1] + r.front_above_rear, front[2]);
    dBodySetAngularVel(b->bodies[bike_body_frame], r.pitch_rate, 0, 0);
    autopilot_speed_control(b, 30, 30);
    EXPECT_EQ(b->throttle, r.throttle);
    EXPECT_EQ(b->clutch, r.clutch);
    EXPECT_EQ(b->rear_brake, r.rear_brake);
    EXPECT_EQ(b->front_brake, 0);
  }
}

// With a take-off half a second ahead the grip limit is ignored and the robot
// holds at least the recorded speed + 2.
TEST_F(AutopilotDrive, TakeOffAheadKeepsTheThrottleOpen) {
  launch(20);
  b->rear_wheel.depth = 0.1f;
  b->gear = 2;
  for (int jump = 0; jump < 2; jump++) {
    SCOPED_TRACE(jump ? "take-off ahead" : "no take-off");
    std::vector<line_point> points = {point_at(0, -5, 20), point_at(0, 5, 20)};
    for (int i = 2; i < 20; i++) points.push_back(point_at(0, 5.0f * i, jump && i < 6 ? -20.0f : 20.0f));
    set_line(points, 2);
    // The front tyre slides: without the take-off that leaves no throttle.
    b->front_wheel.contact_velocity[0] = 20;
    b->robot_drive_state.last_throttle = 0;
    b->robot_advance_tick = race_current_tick;
    autopilot_drive(b);
    EXPECT_EQ(b->throttle, jump ? 1.0f : 0.0f);
    EXPECT_EQ(b->front_brake, 0);
  }
}

TEST_F(AutopilotDrive, NoLinesHoldsStillWithBrakesOn) {
  struct row {
    const char *name;
    int with_database, points, robot_point;
  } rows[] = {
      {"no database", 0, 0, 0},
      {"no line in the section", 1, 0, 0},
      {"buffer used up", 1, 3, 3},
  };
  for (const row &r : rows) {
    SCOPED_TRACE(r.name);
    lines_free();
    first_lap_sections = lap_sections = r.with_database;
    if (r.with_database) lines_create(2);
    std::vector<line_point> points;
    for (int i = 0; i < r.points; i++) points.push_back(point_at(0, 400.0f + 10 * i));
    set_line(points, r.robot_point);
    b->throttle = b->steer = 1;
    b->front_brake = b->rear_brake = b->sit_dab = 0;
    autopilot_step(b);
    EXPECT_EQ(b->throttle, 0);
    EXPECT_EQ(b->clutch, 0);
    EXPECT_EQ(b->front_brake, 1);
    EXPECT_EQ(b->rear_brake, 1);
    EXPECT_EQ(b->steer, 0);
    EXPECT_EQ(b->sit_dab, 1);
    EXPECT_EQ(b->option_flags & 0x3E, 0x3E);
  }
  // A human's controls are never touched.
  b->personality = 0;
  b->throttle = 1;
  autopilot_step(b);
  EXPECT_EQ(b->throttle, 1);
}

// A bike at rest, upright, with every point of its buffer on the frame itself:
// zero speeds and zero-length offsets everywhere, and still numbers out.
TEST_F(AutopilotDrive, StandingBikeOnItsOwnPointsGetsDefinedControls) {
  std::vector<line_point> points(12, point_at(0, 0, 0));
  for (int state = 0; state <= 3; state++) {
    SCOPED_TRACE(testing::Message() << "robot_state " << state);
    set_line(points, 3);
    b->robot_state = state;
    b->gates_passed = 1;
    b->robot_advance_tick = race_current_tick;
    b->rear_wheel.depth = b->front_wheel.depth = 0.1f;
    if (state == 0) {
      autopilot_drive(b);
    } else {
      autopilot_recover(b);
    }
    EXPECT_TRUE(inputs_finite());
  }
  autopilot_frame motion;
  autopilot_motion_frame(b, &motion);
  EXPECT_EQ(motion.right[0], 1);
  EXPECT_EQ(motion.back[2], 1);
  // Another rider standing exactly where this one stands.
  bike *other = bike_create("crf250(2009)", 1, "2", nullptr, nullptr, nullptr, nullptr);
  bike_translate(other, 500, 10, 500);
  bike_translate(b, 0, 0, 0);
  float speed = autopilot_rider_follow(b, 0, &motion, 0, 10, other);
  EXPECT_TRUE(std::isfinite(speed));
  bike_free(other);
}

TEST_F(AutopilotDrive, StuckRobotRecovers) {
  set_line({point_at(0, 20), point_at(0, 30), point_at(0, 40)}, 0);
  // Three seconds without reaching a point: recovery.
  b->robot_advance_tick = race_current_tick - 3 * 128 - 1;
  b->robot_state = 0;
  autopilot_drive(b);
  EXPECT_EQ(b->robot_state, 3);
  // After 40 s the target is moved on and the clock restarts.
  b->robot_advance_tick = race_current_tick - 41 * 128;
  autopilot_recover(b);
  EXPECT_EQ(b->robot_point, race_current_tick % 3);
  EXPECT_EQ(b->robot_advance_tick, race_current_tick);
  // From 19 s on the bike is dragged toward its target with half its weight lifted.
  b->robot_point = 2;
  b->robot_advance_tick = race_current_tick - 20 * 128;
  dBodySetForce(b->bodies[bike_body_frame], 0, 0, 0);
  autopilot_recover(b);
  EXPECT_NEAR(dBodyGetForce(b->bodies[bike_body_frame])[1], 16 * b->total_mass, 1e-3);
  EXPECT_LT(dBodyGetForce(b->front_wheel.body)[2], 0);  // pulled forward toward the point
  EXPECT_EQ(b->throttle, 0);
  EXPECT_EQ(b->sit_dab, 1);
  // Each point reached lowers the recovery state by one.
  b->robot_state = 3;
  b->robot_advance_tick = race_current_tick;
  set_line({point_at(0, 20), point_at(0, 30), point_at(0, 40)}, 0);
  autopilot_step(b);
  EXPECT_EQ(b->robot_point, 1);
  EXPECT_EQ(b->robot_state, 2);
}

}  // namespace

namespace {

TEST_F(AutopilotDrive, ProbeQuadCorners) {
  autopilot_frame frame = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  const float origin[3] = {10, 0, 20};
  float q[4][3];
  autopilot_probe_quad(q, origin, &frame, -2, -5, 2, 4);
  const float want[4][2] = {{8, 15}, {8, 24}, {12, 24}, {12, 15}};
  for (int k = 0; k < 4; k++) {
    EXPECT_EQ(q[k][0], want[k][0]);
    EXPECT_EQ(q[k][2], want[k][1]);
  }
}

TEST_F(AutopilotDrive, FollowingAnotherRider) {
  bike *other = bike_create("crf250(2009)", 1, "2", nullptr, nullptr, nullptr, nullptr);
  bike_table[0] = b;
  bike_table[1] = other;
  autopilot_frame motion;
  autopilot_motion_frame(b, &motion);  // standing: heading -z
  struct row {
    float gap, side, target;
    int cleared;
  } rows[] = {
      {10, 0, 15, 0},                  // too close: three quarters of its speed
      {50, 0, 30, 0},                  // far enough to close in at leisure
      {25, 0, 20, 1},                  // closing fast: its speed, and the ride is not charged
      {28, 0, 30 - 10.0f * 2 / 3, 1},  // the blend begins
  };
  for (const row &r : rows) {
    SCOPED_TRACE(testing::Message() << r.gap << " ft ahead");
    const dReal *p = frame_position();
    float here[3] = {(float)p[0], (float)p[1], (float)p[2]};
    bike_reset(other);
    const dReal *o = dBodyGetPosition(other->bodies[bike_body_frame]);
    bike_translate(other, here[0] + r.side - (float)o[0], here[1] - (float)o[1], here[2] - r.gap - (float)o[2]);
    dBodySetLinearVel(other->bodies[bike_body_frame], 0, 0, -20);
    for (int32_t &id : b->recent_line_ids) id = 7;
    float target = autopilot_rider_follow(b, 1e6f, &motion, 30, 30, other);
    EXPECT_NEAR(target, r.target, 1e-3);
    EXPECT_EQ(b->recent_line_ids[2] == 0, r.cleared != 0);
  }
  // Who is in the way: a rider ahead whose rectangle crosses this one's. Only edges
  // of the same index are compared, so one on exactly this heading is not seen.
  launch(30);
  struct lane {
    float side, gap, drift;
    int in_the_way;
  } lanes[] = {{0, 10, -5, 1}, {0, 10, 0, 0}, {10, 10, -5, 0}, {0, -10, -5, 0}};
  for (const lane &l : lanes) {
    SCOPED_TRACE(testing::Message() << l.side << " ft aside, " << l.gap << " ft ahead, drift " << l.drift);
    bike_reset(other);
    const dReal *p = frame_position(), *o = dBodyGetPosition(other->bodies[bike_body_frame]);
    bike_translate(other, (float)(p[0] + l.side - o[0]), (float)(p[1] - o[1]), (float)(p[2] - l.gap - o[2]));
    dBodySetLinearVel(other->bodies[bike_body_frame], l.drift, 0, -20);
    EXPECT_EQ(autopilot_rider_ahead(b) == other, l.in_the_way != 0);
  }
}

}  // namespace
