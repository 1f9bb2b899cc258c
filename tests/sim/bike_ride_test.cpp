// A headless ride: a bike built over an in-memory flat terrain, set on the ground and
// ticked at 1/128 s in the one physics world for two seconds. With nothing but
// gravity the rig falls as one body; tumbling, its joints still hold together; with
// its wheels and frame touching the ground and the per-tick update, it rides; laid
// on its side, the shipped shapes hold it on its bars and frame.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "data/terrain.h"
#include "sim/bike_assembly.h"
#include "sim/bike_physics.h"
#include "sim/contacts.h"
#include "sim/physics_world.h"
#include "sim/race_globals.h"
#include "test_support.h"

namespace {

const int ride_ticks = 256;  // two seconds

struct BikeRide : testing::Test {
  void SetUp() override {
    dInitODE2(0);
    ode_world = dWorldCreate();
    dWorldSetGravity(ode_world, 0, -32, 0);
    contact_group = dJointGroupCreate(0);
    // 65 x 65 samples 4 ft apart, all at 10 ft, one tile type of plain grip.
    heights.assign(65 * 65, 10.0f);
    tiles.assign(32 * 32, 0);
    terrain *t = track_terrain;
    t->heights = heights.data();
    t->tilemap = tiles.data();
    t->size_bits = 5;
    t->grid_size = 65;
    t->cell_size = 4;
    t->tile_size = 8;
    t->extent = 256;
    t->tile_count = 1;
    t->friction[0][0] = {1.0f, 1000.0f};
    t->roll_resist[0][0] = {0.5f, 1.0f, 1000.0f};
  }
  void TearDown() override {
    track_terrain->heights = nullptr;
    track_terrain->tilemap = nullptr;
    dJointGroupDestroy(contact_group);
    dWorldDestroy(ode_world);
    dCloseODE();
  }
  // A bike in the middle of the terrain with its tyres on the ground.
  bike *settled_bike(void) {
    bike *b = bike_create("crf250(2009)", 0, "1", nullptr, nullptr, nullptr, nullptr);
    float ground = bike_ground_height_at(track_terrain, 128, 128);
    const bike_wheel_info &rear = b->info.rear;
    bike_translate(b, 128, ground - (rear.position[1] - rear.ring_radius - rear.tyre_radius), 128);
    return b;
  }
  void tick(void) {
    dWorldStep(ode_world, tick_seconds);
    dJointGroupEmpty(contact_group);
  }
  // One race tick for one local bike: ground contacts, the step, the bike's update.
  void ride_tick(bike *b) {
    wheel_ground_contact(track_terrain, &b->front_wheel, 1);
    wheel_ground_contact(track_terrain, &b->rear_wheel, 1);
    part_ground_collide(b->frame_shape, b->bodies[bike_body_frame]);
    tick();
    bike_step(b, 1);
    race_current_tick++;
  }
  // A part's shape, posed on its body, against the ground; 1 when it touches.
  int part_ground_collide(shape *s, dBodyID body) {
    if (!s) return 0;
    const dReal *p = dBodyGetPosition(body), *r = dBodyGetRotation(body);
    float position[3] = {(float)p[0], (float)p[1], (float)p[2]}, rotation[9];
    for (int row = 0; row < 3; row++)
      for (int k = 0; k < 3; k++) rotation[3 * row + k] = (float)r[4 * row + k];
    return shape_ground_collide(s, body, position, rotation, track_terrain);
  }
  std::vector<float> heights;
  std::vector<unsigned char> tiles;
};

bool finite3(const dReal *v) { return std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]); }

double distance(const dReal *a, const dReal *b) {
  return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
}

void centre_of_mass(const bike *b, double out[3]) {
  double total = 0;
  out[0] = out[1] = out[2] = 0;
  for (dBodyID body : b->bodies) {
    dMass m;
    dBodyGetMass(body, &m);
    const dReal *p = dBodyGetPosition(body);
    for (int k = 0; k < 3; k++) out[k] += m.mass * p[k];
    total += m.mass;
  }
  for (int k = 0; k < 3; k++) out[k] /= total;
}

// How far apart the two bodies' copies of a joint's anchor have drifted, ft.
double anchor_gap(dJointID j) {
  dVector3 a, b;
  switch (dJointGetType(j)) {
    case dJointTypeHinge:
      dJointGetHingeAnchor(j, a);
      dJointGetHingeAnchor2(j, b);
      return distance(a, b);
    case dJointTypeHinge2:
      dJointGetHinge2Anchor(j, a);
      dJointGetHinge2Anchor2(j, b);
      return distance(a, b);
    default:
      return 0;
  }
}

}  // namespace

TEST_F(BikeRide, SettledBikeStandsOnTheGround) {
  bike *b = settled_bike();
  const dReal *rear = dBodyGetPosition(b->bodies[bike_body_rear_wheel]);
  EXPECT_NEAR(rear[1] - b->info.rear.ring_radius - b->info.rear.tyre_radius, 10, 1e-5);
  bike_free(b);
}

TEST_F(BikeRide, WithOnlyGravityTheRigFallsAsOneBody) {
  bike *b = settled_bike();
  double start[3], end[3];
  centre_of_mass(b, start);
  dReal offsets[bike_body_count][3];
  const dReal *frame = dBodyGetPosition(b->bodies[bike_body_frame]);
  for (int i = 0; i < bike_body_count; i++)
    for (int k = 0; k < 3; k++) offsets[i][k] = dBodyGetPosition(b->bodies[i])[k] - frame[k];
  for (int t = 0; t < ride_ticks; t++) tick();
  centre_of_mass(b, end);
  // The step's semi-implicit integration drops g dt^2 n (n + 1) / 2 in n steps.
  double drop = 32.0 / (128.0 * 128.0) * ride_ticks * (ride_ticks + 1) / 2;
  EXPECT_NEAR(start[1] - end[1], drop, 1e-3);
  EXPECT_NEAR(end[0], start[0], 1e-6);
  EXPECT_NEAR(end[2], start[2], 1e-6);
  frame = dBodyGetPosition(b->bodies[bike_body_frame]);
  for (int i = 0; i < bike_body_count; i++) {
    ASSERT_TRUE(finite3(dBodyGetPosition(b->bodies[i]))) << i;
    for (int k = 0; k < 3; k++) EXPECT_NEAR(dBodyGetPosition(b->bodies[i])[k] - frame[k], offsets[i][k], 1e-3) << i;
  }
  bike_free(b);
}

TEST_F(BikeRide, TumblingTheJointsHoldTogetherWithinTheirStops) {
  bike *b = settled_bike();
  dBodySetAngularVel(b->bodies[bike_body_frame], 3, 5, 2);
  dBodySetAngularVel(b->bodies[bike_body_front_wheel], 50, 0, 0);
  dBodySetAngularVel(b->bodies[bike_body_rear_wheel], -40, 0, 0);
  dBodySetLinearVel(b->bodies[bike_body_fork_lower], 0, 4, 0);
  const bike_info &info = b->info;
  double worst_gap = 0;
  for (int t = 0; t < ride_ticks; t++) {
    tick();
    for (dBodyID body : b->bodies) {
      ASSERT_TRUE(finite3(dBodyGetPosition(body))) << "tick " << t;
      ASSERT_TRUE(finite3(dBodyGetAngularVel(body))) << "tick " << t;
    }
    for (dJointID j : b->joints) worst_gap = std::max(worst_gap, anchor_gap(j));
    const double slack = 0.05;
    double steer = dJointGetHingeAngle(b->joints[bike_joint_steering_head]);
    EXPECT_LE(std::abs(steer), M_PI / 4 + slack) << "tick " << t;
    double fork = dJointGetSliderPosition(b->joints[bike_joint_fork_slider]);
    EXPECT_GE(fork, -info.fork_travel - slack) << "tick " << t;
    EXPECT_LE(fork, slack) << "tick " << t;
    double swing = dJointGetHingeAngle(b->joints[bike_joint_swingarm_pivot]);
    EXPECT_GE(swing, -info.swingarm_travel - slack) << "tick " << t;
    EXPECT_LE(swing, slack) << "tick " << t;
  }
  EXPECT_LT(worst_gap, 0.02);
  bike_free(b);
}

TEST_F(BikeRide, OnTheGroundItRollsForwardUnderThrottleWithoutSinking) {
  bike *b = settled_bike();
  bike_set_clutch(b, 1);
  bike_set_throttle(b, 1);
  const dReal *start = dBodyGetPosition(b->bodies[bike_body_frame]);
  double start_z = start[2];
  double worst_gap = 0, lowest_wheel = 1e9;
  for (int t = 0; t < ride_ticks; t++) {
    ride_tick(b);
    for (dBodyID body : b->bodies) ASSERT_TRUE(finite3(dBodyGetPosition(body))) << "tick " << t;
    // The seat is the rider's soft suspension along its first axis: it gives by design.
    for (int j = 0; j < bike_joint_count; j++)
      if (j != bike_joint_rider_seat) worst_gap = std::max(worst_gap, anchor_gap(b->joints[j]));
    for (const wheel *w : {&b->front_wheel, &b->rear_wheel})
      lowest_wheel = std::min(lowest_wheel, dBodyGetPosition(w->body)[1] - 10 - w->ring_radius);
  }
  // The tyres squash into the ground but never through their section.
  EXPECT_GT(lowest_wheel, -b->info.rear.tyre_radius);
  EXPECT_LT(worst_gap, 0.05);
  EXPECT_LT(dBodyGetPosition(b->bodies[bike_body_frame])[2], start_z - 1);  // forward is -z
  EXPECT_GT(bike_engine_rpm(b), 0);
  EXPECT_EQ(b->crash_timer, 0);  // still seated
  EXPECT_LT(std::abs(bike_lean_angle(b->bodies[bike_body_frame])), 0.1f);
  bike_free(b);
}

// The shipped shapes: a bike laid on either side comes to rest on its bars and frame,
// its fork sliders and swingarm off the ground.
TEST_F(BikeRide, FallenBikeRestsOnItsBarsAndFrame) {
  if (!test_file_exists(TARVEX_DATA_DIR "/base.vrk")) GTEST_SKIP() << "build the gamedata target";
  setenv("QZ_HOME", TARVEX_DATA_DIR, 1);
  for (int side = -1; side <= 1; side += 2) {
    SCOPED_TRACE(side);
    bike *b = bike_create("crf250(2009)", 0, "1", nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(b->frame_shape, nullptr);
    ASSERT_NE(b->fork_upper_shape, nullptr);
    bike_rotate(b, 0, 0, 1, side * (float)M_PI / 2);  // on its left side (+1) or its right (-1)
    bike_translate(b, 128, 11.5f, 128);
    shape *shapes[bike_body_count] = {b->frame_shape,      nullptr,           nullptr,       b->fork_upper_shape,
                                      b->fork_lower_shape, b->swingarm_shape, b->rider_shape};
    for (int t = 0; t < ride_ticks; t++) {
      wheel_ground_contact(track_terrain, &b->front_wheel, 1);
      wheel_ground_contact(track_terrain, &b->rear_wheel, 1);
      for (int i = 0; i < bike_body_count; i++) part_ground_collide(shapes[i], b->bodies[i]);
      tick();
      for (dBodyID body : b->bodies) ASSERT_TRUE(finite3(dBodyGetPosition(body))) << "tick " << t;
    }
    EXPECT_LT(std::abs(dBodyGetLinearVel(b->bodies[bike_body_frame])[1]), 0.5);
    EXPECT_EQ(part_ground_collide(b->frame_shape, b->bodies[bike_body_frame]), 1);
    EXPECT_EQ(part_ground_collide(b->fork_upper_shape, b->bodies[bike_body_fork_upper]), 1);
    EXPECT_EQ(part_ground_collide(b->fork_lower_shape, b->bodies[bike_body_fork_lower]), 0);
    EXPECT_EQ(part_ground_collide(b->swingarm_shape, b->bodies[bike_body_swingarm]), 0);
    // The bars swing round as the bike goes down, so the front tyre may graze the
    // ground, but neither wheel carries the bike.
    for (const wheel *w : {&b->front_wheel, &b->rear_wheel}) {
      float point[3], normal[3], depth = 0;
      wheel_find_ground_contact(track_terrain, w, point, normal, &depth);
      EXPECT_LT(depth, 0.02f);
    }
    dJointGroupEmpty(contact_group);
    bike_free(b);
  }
}
