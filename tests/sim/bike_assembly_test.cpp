// Bike assembly: the masses of the seven bodies, the kinds, bodies, anchors, axes and
// stops of the six joints, the rest pose and its seat joint, the moves of a whole bike,
// the drop of a remote rider to the ground and the choice of skins and their fallbacks.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "data/console.h"
#include "data/model.h"
#include "data/terrain.h"
#include "data/texture.h"
#include "sim/bike_assembly.h"
#include "sim/physics_world.h"
#include "test_support.h"

namespace {

// Gives each test its own ODE world, made before the test builds a bike. The tests free their
// bikes themselves, before TearDown: the world takes its bodies and joints with it, so a bike
// still held then would keep dead ids. No test steps the world; poses and velocities are set by
// hand.
struct BikeAssembly : testing::Test {
  void SetUp() override {
    dInitODE2(0);
    ode_world = dWorldCreate();
    dWorldSetGravity(ode_world, 0, -32, 0);
  }
  void TearDown() override {
    dWorldDestroy(ode_world);
    // Cleared so that nothing later in the run can reach the destroyed world through the global.
    ode_world = nullptr;
    dCloseODE();
  }
};

double body_mass(dBodyID body) {
  dMass m;
  dBodyGetMass(body, &m);
  return m.mass;
}

// Compares whole lines, so the shorter warning that bike_model_load prints for one file does not
// pass for the one naming two. It looks at every slot of the console's ring, whatever its age.
bool console_has(const std::string &text) {
  for (const auto &line : console_lines.lines)
    if (text == line) return true;
  return false;
}

// The default tolerance leaves room for rounding between float table values and ODE's dReal. A
// tolerance of 0 demands equality.
void near3(const dReal *got, const float want[3], double tolerance = 1e-5) {
  for (int k = 0; k < 3; k++) EXPECT_NEAR(got[k], want[k], tolerance) << "component " << k;
}

}  // namespace

TEST_F(BikeAssembly, MassesSumToTheRowAndSitOnTheBodyOrigins) {
  struct row {
    const char *name;
    double total, frame, fork, swingarm;
  } rows[] = {
      {"crf250(2009)", 12.68625, 4.24 + 3.125, 0.703125, 2 * 0.504375},
      {"cr125", 12.248125, 3.65375 + 3.125, 0.7396875, 2 * 0.541875},
  };
  for (const row &r : rows) {
    SCOPED_TRACE(r.name);
    bike *b = bike_create(r.name, 3, "12", nullptr, nullptr, nullptr, nullptr);
    EXPECT_NEAR(b->total_mass, r.total, 1e-5);
    EXPECT_NEAR(body_mass(b->bodies[bike_body_frame]), r.frame, 1e-6);
    EXPECT_NEAR(body_mass(b->bodies[bike_body_front_wheel]), 0.15625 + 0.40625, 1e-6);
    EXPECT_NEAR(body_mass(b->bodies[bike_body_rear_wheel]), 0.3125 + 0.46875, 1e-6);
    EXPECT_NEAR(body_mass(b->bodies[bike_body_fork_upper]), r.fork, 1e-6);
    EXPECT_NEAR(body_mass(b->bodies[bike_body_fork_lower]), r.fork, 1e-6);
    EXPECT_NEAR(body_mass(b->bodies[bike_body_swingarm]), r.swingarm, 1e-6);
    // Only a third of the rider's 4.6875 is on his own body. The other two thirds, 3.125, are the
    // second term of the frame's mass above.
    EXPECT_NEAR(body_mass(b->bodies[bike_body_rider]), 4.6875 / 3, 1e-6);
    // ODE takes a body's origin as its centre of mass, so a body built from several parts has to
    // be shifted until the offset is exactly zero.
    for (dBodyID body : b->bodies) {
      dMass m;
      dBodyGetMass(body, &m);
      EXPECT_EQ(m.c[0], 0);
      EXPECT_EQ(m.c[1], 0);
      EXPECT_EQ(m.c[2], 0);
    }
    // Mode 1 makes ODE integrate a body's turn as a finite rotation, which stays accurate for
    // fast-spinning wheels. The frame keeps the cheaper default.
    EXPECT_EQ(dBodyGetFiniteRotationMode(b->bodies[bike_body_front_wheel]), 1);
    EXPECT_EQ(dBodyGetFiniteRotationMode(b->bodies[bike_body_rear_wheel]), 1);
    EXPECT_EQ(dBodyGetFiniteRotationMode(b->bodies[bike_body_frame]), 0);
    EXPECT_EQ(b->slot, 3);
    bike_free(b);
  }
}

// A wheel's rim spheres sit on the ring: the inertia about the axle is the hub's plus
// the rim's ring term, the same about both other axes.
TEST_F(BikeAssembly, WheelInertiaIsThatOfARing) {
  bike *b = bike_create("crf250(2009)", 0, "1", nullptr, nullptr, nullptr, nullptr);
  dMass m;
  dBodyGetMass(b->bodies[bike_body_front_wheel], &m);
  const bike_wheel_info &w = b->info.front;
  // 0.4 m r² is a solid sphere's inertia about its centre. The rim's spheres contribute that term
  // with their summed mass, plus the shift out to the ring, so their number does not enter.
  double hub = 0.4 * w.hub_mass * w.hub_radius * w.hub_radius;
  double element = 0.4 * w.rim_mass * w.tyre_radius * w.tyre_radius;
  double ring = w.rim_mass * w.ring_radius * w.ring_radius;
  // ODE pads each matrix row to four entries, so the diagonal is at 0, 5 and 10. The axle is x and
  // gets the full ring term m R²; an axis across the ring gets half.
  EXPECT_NEAR(m.I[0], hub + element + ring, 1e-6);
  EXPECT_NEAR(m.I[5], hub + element + ring / 2, 1e-6);
  EXPECT_NEAR(m.I[10], hub + element + ring / 2, 1e-6);
  bike_free(b);
}

TEST_F(BikeAssembly, JointsTieTheBodiesAtTheirAnchorsWithTheirStops) {
  bike *b = bike_create("kx250f(2009)", 0, "7", nullptr, nullptr, nullptr, nullptr);
  const bike_info &i = b->info;
  float steer[3];
  // The steering axis runs from the lower fork to the upper one. Both the steering hinge and the
  // fork slider use it, so its sign decides which way they count as positive.
  for (int k = 0; k < 3; k++) steer[k] = i.fork_upper_position[k] - i.fork_lower_position[k];
  float length = std::sqrt(steer[0] * steer[0] + steer[1] * steer[1] + steer[2] * steer[2]);
  for (float &s : steer) s /= length;
  const float across[3] = {1, 0, 0}, none[3] = {0, 0, 0};
  const float inf = (float)dInfinity;
  // A slider has no anchor, so its row holds a placeholder that is not read. Infinite stops leave
  // the axles free to spin. The slider and the swingarm have a high stop of 0, so in the build
  // pose they are fully extended and can move only towards negative values.
  struct row {
    int joint, type, first, second;
    const float *anchor, *axis;
    float low, high;
  } rows[] = {
      {bike_joint_front_axle, dJointTypeHinge, bike_body_fork_lower, bike_body_front_wheel, i.front.position, across,
       -inf, inf},
      {bike_joint_rear_axle, dJointTypeHinge, bike_body_swingarm, bike_body_rear_wheel, i.rear.position, across, -inf,
       inf},
      {bike_joint_steering_head, dJointTypeHinge, bike_body_fork_upper, bike_body_frame, i.fork_upper_position, steer,
       (float)-M_PI / 4, (float)M_PI / 4},
      {bike_joint_fork_slider, dJointTypeSlider, bike_body_fork_upper, bike_body_fork_lower, none, steer,
       -i.fork_travel, 0},
      {bike_joint_swingarm_pivot, dJointTypeHinge, bike_body_swingarm, bike_body_frame, i.swingarm_pivot, across,
       -i.swingarm_travel, 0},
  };
  for (const row &r : rows) {
    SCOPED_TRACE(r.joint);
    dJointID j = b->joints[r.joint];
    EXPECT_EQ(dJointGetType(j), r.type);
    // The order of the two bodies matters as much as the pair: swapping them turns the sign of the
    // angle or position, and the stops would then limit the wrong direction.
    EXPECT_EQ(dJointGetBody(j, 0), b->bodies[r.first]);
    EXPECT_EQ(dJointGetBody(j, 1), b->bodies[r.second]);
    // ODE keeps this pointer and writes the joint's forces through it on each step, so the array
    // must outlive the joint and share its index.
    EXPECT_EQ(dJointGetFeedback(j), &b->joint_feedback[r.joint]);
    dVector3 v;
    if (r.type == dJointTypeHinge) {
      dJointGetHingeAnchor(j, v);
      near3(v, r.anchor);
      dJointGetHingeAxis(j, v);
      near3(v, r.axis);
      // An exact-style float comparison also accepts two equal infinities, which the axle rows
      // need.
      EXPECT_FLOAT_EQ((float)dJointGetHingeParam(j, dParamLoStop), r.low);
      EXPECT_FLOAT_EQ((float)dJointGetHingeParam(j, dParamHiStop), r.high);
      // The build pose is the zero of every angle and position, because ODE measures from the pose
      // in which anchor and axis were set.
      EXPECT_NEAR(dJointGetHingeAngle(j), 0, 1e-9);
    } else {
      dJointGetSliderAxis(j, v);
      near3(v, r.axis);
      EXPECT_FLOAT_EQ((float)dJointGetSliderParam(j, dParamLoStop), r.low);
      EXPECT_FLOAT_EQ((float)dJointGetSliderParam(j, dParamHiStop), r.high);
      EXPECT_NEAR(dJointGetSliderPosition(j), 0, 1e-9);
    }
  }
  dJointID seat = b->joints[bike_joint_rider_seat];
  EXPECT_EQ(dJointGetType(seat), dJointTypeHinge2);
  EXPECT_EQ(dJointGetBody(seat, 0), b->bodies[bike_body_rider]);
  EXPECT_EQ(dJointGetBody(seat, 1), b->bodies[bike_body_frame]);
  dVector3 v;
  dJointGetHinge2Anchor(seat, v);
  // The anchor is level with the rider but far ahead of the bike. On an arm of 50 ft, a turn of
  // 0.01 rad about the crosswise axis moves him about half a foot, almost straight up or down, so
  // the hinge acts nearly like a vertical slide.
  const float seat_anchor[3] = {0, i.rider_position[1], -50};
  near3(v, seat_anchor);
  dJointGetHinge2Axis1(seat, v);
  const float first_axis[3] = {0, (float)M_SQRT1_2, (float)M_SQRT1_2};
  near3(v, first_axis);
  dJointGetHinge2Axis2(seat, v);
  near3(v, across);
  // Equal stops lock the turn about the first axis, leaving the crosswise one for his movement.
  EXPECT_EQ(dJointGetHinge2Param(seat, dParamLoStop), 0);
  EXPECT_EQ(dJointGetHinge2Param(seat, dParamHiStop), 0);
  bike_free(b);
}

// Compressing the fork moves the lower fork up its legs: the slider position goes
// negative, towards its low stop, as the suspension expects.
TEST_F(BikeAssembly, ForkAndSwingarmCompressTowardsTheirLowStops) {
  bike *b = bike_create("crf250(2009)", 0, "1", nullptr, nullptr, nullptr, nullptr);
  const dReal *p = dBodyGetPosition(b->bodies[bike_body_fork_lower]);
  float s[3];
  for (int k = 0; k < 3; k++) s[k] = b->info.fork_upper_position[k] - b->info.fork_lower_position[k];
  // Moves the lower fork a tenth of the way to the upper one along the steering axis, so the
  // slider should read minus a tenth of their distance.
  dBodySetPosition(b->bodies[bike_body_fork_lower], p[0] + 0.1 * s[0], p[1] + 0.1 * s[1], p[2] + 0.1 * s[2]);
  EXPECT_LT(dJointGetSliderPosition(b->joints[bike_joint_fork_slider]), 0);
  // The rear axle rising about the pivot is compression.
  dMatrix3 r;
  // A negative turn about +x lifts what lies behind the pivot: a point 1 ft towards +z rises by
  // sin 0.2, about 0.2 ft. The hinge angle depends on the rotations alone, so the body need not be
  // moved as well.
  dRFromAxisAndAngle(r, 1, 0, 0, -0.2);
  dBodySetRotation(b->bodies[bike_body_swingarm], r);
  EXPECT_LT(dJointGetHingeAngle(b->joints[bike_joint_swingarm_pivot]), 0);
  bike_free(b);
}

TEST_F(BikeAssembly, ResetPutsTheRiderBackOnAReattachedSeat) {
  bike *b = bike_create("crf250(2009)", 0, "1", nullptr, nullptr, nullptr, nullptr);
  // Everything changed from here to the reset is state that a crash or a ride leaves behind,
  // spread over ODE's bodies, the joint and the bike's own fields.
  dJointAttach(b->joints[bike_joint_rider_seat], nullptr, nullptr);  // a crash throws him off
  dBodySetPosition(b->bodies[bike_body_rider], 30, 2, -7);
  dBodySetLinearVel(b->bodies[bike_body_frame], 5, 0, 0);
  b->crash_timer = 300;
  b->gear = 3;
  b->throttle = 1;
  b->last_bike_contact_tick = 99;
  b->joint_feedback[2].f1[0] = 4;
  bike_reset(b);
  // Fetched again after the reset, so the check does not depend on the joint keeping its old id.
  dJointID seat = b->joints[bike_joint_rider_seat];
  EXPECT_EQ(dJointGetBody(seat, 0), b->bodies[bike_body_rider]);
  EXPECT_EQ(dJointGetBody(seat, 1), b->bodies[bike_body_frame]);
  near3(dBodyGetPosition(b->bodies[bike_body_rider]), b->info.rider_position);
  static const float still[3] = {0, 0, 0};
  near3(dBodyGetLinearVel(b->bodies[bike_body_frame]), still);
  EXPECT_EQ(b->crash_timer, 0);
  EXPECT_EQ(b->gear, 0);
  EXPECT_EQ(b->throttle, 0);
  // Not every field rests at zero. Tick 0 is a real race tick, so the tick fields go to negative
  // values instead; a million ticks at 128 a second is over two hours before the start. The
  // landing damping rests at 1.
  EXPECT_EQ(b->last_bike_contact_tick, -1);
  EXPECT_EQ(b->robot_drive_state.speed_cut_tick, -1000000);
  EXPECT_EQ(b->landing_damping, 1);
  EXPECT_EQ(b->joint_feedback[2].f1[0], 0);
  // Tolerance 0: the bodies must be back on the saved positions exactly, with no rounding left
  // over from the ride.
  for (int i = 0; i < bike_body_count; i++) near3(dBodyGetPosition(b->bodies[i]), b->saved_positions[i], 0);
  bike_free(b);
}

TEST_F(BikeAssembly, HalfTurnAboutUpFacesPlusZAndTranslateMovesAll) {
  bike *b = bike_create("crf250(2009)", 0, "1", nullptr, nullptr, nullptr, nullptr);
  // The turn is about the world's origin and not the bike's middle, so x and z change sign: the
  // rear axle goes from z 6 to -6 and the front one from 1.11 to -1.11.
  bike_rotate(b, 0, 1, 0, (float)M_PI);
  // These point into the bodies themselves and follow later moves, so they must be read before the
  // translation below.
  const dReal *front = dBodyGetPosition(b->bodies[bike_body_front_wheel]);
  const dReal *rear = dBodyGetPosition(b->bodies[bike_body_rear_wheel]);
  EXPECT_NEAR(front[2], -1.11, 1e-5);
  EXPECT_NEAR(rear[2], -6, 1e-5);
  EXPECT_GT(front[2], rear[2]);  // the front now lies towards +z
  dVector3 forward;
  dBodyVectorToWorld(b->bodies[bike_body_frame], 0, 0, -1, forward);
  EXPECT_NEAR(forward[2], 1, 1e-6);
  bike_translate(b, 10, 1, -2);
  EXPECT_NEAR(dBodyGetPosition(b->bodies[bike_body_rider])[0], 10, 1e-5);
  EXPECT_NEAR(dBodyGetPosition(b->bodies[bike_body_rider])[1], 5.5, 1e-5);
  EXPECT_NEAR(dBodyGetPosition(b->bodies[bike_body_rider])[2], -4.12 - 2, 1e-5);
  bike_disable(b);
  for (dBodyID body : b->bodies) EXPECT_EQ(dBodyIsEnabled(body), 0);
  bike_enable(b);
  for (dBodyID body : b->bodies) EXPECT_EQ(dBodyIsEnabled(body), 1);
  bike_free(b);
}

TEST_F(BikeAssembly, DropToGroundKeepsTheRearRingOnTheGround) {
  // The terrain only borrows this array. Its heights pointer is cleared at the end, so later tests
  // do not find this ground.
  static float flat[9];
  track_terrain->heights = flat;
  track_terrain->grid_size = 3;
  track_terrain->cell_size = 100;
  bike *b = bike_create("crf250(2009)", 0, "1", nullptr, nullptr, nullptr, nullptr);
  // Rear axle 1.04 ft up, ring 0.75: the ring's lowest point is above a ground at 0.
  for (float &h : flat) h = 0;
  // With 0 ticks there is no travel, only the ground check. The ring's lowest point is at 1.04 -
  // 0.75 = 0.29, and a bike above the ground is left where it is, not lowered.
  bike_drop_to_ground(b, 0);
  for (int i = 0; i < bike_body_count; i++) near3(dBodyGetPosition(b->bodies[i]), b->saved_positions[i]);
  for (float &h : flat) h = 0.5f;
  bike_drop_to_ground(b, 0);
  // Ground at 0.5 is 0.21 above the ring's lowest point. The whole bike rises by that much: the
  // axle from 1.04 to 1.25 and the rider from 4.5 to 4.71.
  EXPECT_NEAR(dBodyGetPosition(b->bodies[bike_body_rear_wheel])[1], 0.5 + 0.75, 1e-5);
  EXPECT_NEAR(dBodyGetPosition(b->bodies[bike_body_rider])[1], 4.5 + 0.21, 1e-5);
  // Moving at 128 ft/s forward for 2 ticks: 2 ft on, falling 1 ft but held up.
  dBodySetLinearVel(b->bodies[bike_body_frame], 0, -64, -128);
  // Only the frame was given a velocity, yet the rear wheel must travel too: the bike moves as one
  // piece at the frame's speed. The fall takes the ring to -0.5, and the lift of 1 ft puts it back
  // on the ground.
  bike_drop_to_ground(b, 2);
  const dReal *rear = dBodyGetPosition(b->bodies[bike_body_rear_wheel]);
  EXPECT_NEAR(rear[2], 6 - 2, 1e-5);
  EXPECT_NEAR(rear[1], 0.5 + 0.75, 1e-5);
  bike_free(b);
  track_terrain->heights = nullptr;
}

// The colour is the word between the two hyphens of the skin's file name. It goes in before the
// default name's extension, and the suffix then replaces that extension: "@crf250.png" with
// "kx-blue-1" and ".foo" becomes "@crf250-blue.foo". Without a colour or an extension there is no
// variant and the result is null.
TEST(BikeSkin, VariantNames) {
  struct row {
    const char *default_name, *skin, *suffix, *want;
  } rows[] = {
      {"@crf250_frame.km", "@skins/crf250-red-2009.png", ".km", "@crf250_frame-red.km"},
      {"@crf250.png", "@kx-blue-1.png", ".foo", "@crf250-blue.foo"},
      {"@crf250_frame.km", "@skins/foo.png", ".km", nullptr},     // no '-'
      {"@crf250_frame.km", "@skins/a-b.png", ".km", nullptr},     // one '-' only
      {"@crf250_frame.km", "@my-skins/foo.png", ".km", nullptr},  // '-' only in the folder
      {"@crf250", "@kx-blue-1.png", ".km", nullptr},              // no extension
      {"@a.b/frame", "@kx-blue-1.png", ".km", nullptr},           // '.' only in a folder
  };
  for (const row &r : rows) {
    SCOPED_TRACE(std::string(r.default_name) + " " + r.skin);
    char *v = skin_variant_name(r.default_name, r.skin, r.suffix);
    if (r.want)
      EXPECT_STREQ(v, r.want);
    else
      EXPECT_EQ(v, nullptr);
    // The caller owns the returned string; freeing the null of the refused rows does nothing.
    free(v);
  }
  // The number is how many leading characters to keep: 3 leaves "@kx". Asking for 8 of a name of 7
  // characters gives null.
  char *s = str_replace_suffix("@kx.png", 3, "_norm.seq");
  EXPECT_STREQ(s, "@kx_norm.seq");
  free(s);
  EXPECT_EQ(str_replace_suffix("@kx.png", 8, ""), nullptr);
}

static const char box_km[] = "KM1\n32 1 1 1 1 3 1\n0 0 0 0 0 1 0 0\n1 0 0 0 0 1 1 0\n0 1 0 0 0 1 0 1\n0 1 2\n";
static const unsigned char tiny_ppm[] = "P6\n1 1\n255\n\x80\x80\x80";

// Files written here are the ones that names starting with "@" find, so each test writes what it
// needs and does not rely on another having run.
static void data_file(const std::string &name, const std::string &bytes) {
  test_write_file(test_qz_home + "/" + name, bytes);
}

TEST(BikeSkin, ModelLoadTakesTheVariantOrWarns) {
  data_file("crf250_frame.km", box_km);
  // A marker line. Whatever is newest in the console afterwards shows whether the load printed
  // anything.
  console_print("-");
  EXPECT_EQ(bike_model_load("@crf250_frame.km", "@kx-blue-1.png", 1), nullptr);  // never the plain model
  // The newest line lies one slot before the write index. Adding the ring's size first keeps the
  // index from going below zero when writing has just wrapped to slot 0.
  EXPECT_STREQ(console_lines.lines[(console_lines.write_index + console_line_count - 1) % console_line_count],
               "Warning: Can't load @crf250_frame-blue.km");
  model *plain = bike_model_load("@crf250_frame.km", "@skins/foo.png", 1);  // no colour word: no variant
  ASSERT_NE(plain, nullptr);
  EXPECT_STREQ(plain->name, "@crf250_frame.km");
  console_print("-");
  // With 0 as the last argument a missing model is no cause for a warning, so the marker is still
  // the newest line.
  EXPECT_EQ(bike_model_load("@rider_plate.km", nullptr, 0), nullptr);
  EXPECT_STREQ(console_lines.lines[(console_lines.write_index + console_line_count - 1) % console_line_count], "-");
}

TEST_F(BikeAssembly, SkinVariantsAndTheirFallbacks) {
  // The array's size includes the string's closing zero byte, which is not part of the image.
  std::string ppm((const char *)tiny_ppm, sizeof tiny_ppm - 1);
  data_file("crf250_frame.km", box_km);
  data_file("crf250_frame-red.km", box_km);
  // Both skin images exist but only the red frame model does, so the blue case fails on its model
  // and not on its image.
  data_file("skins/kx-blue-1.ppm", ppm);
  data_file("skins/kx-red-1.ppm", ppm);
  // A variant that exists is used.
  bike *b = bike_create("crf250(2009)", 0, "1", nullptr, nullptr, "@skins/kx-red-1.ppm", nullptr);
  ASSERT_NE(b->frame_model, nullptr);
  EXPECT_STREQ(b->frame_model->name, "@crf250_frame-red.km");
  EXPECT_NE(b->graphics_texture, 0u);
  bike_free(b);
  // A variant that does not exist warns and falls back to the row's texture and plain models.
  b = bike_create("crf250(2009)", 0, "1", nullptr, nullptr, "@skins/kx-blue-1.ppm", nullptr);
  EXPECT_TRUE(console_has("Warning: Can't load @crf250_frame-blue.km or @skins/crf250_frame-blue.km"));
  ASSERT_NE(b->frame_model, nullptr);
  EXPECT_STREQ(b->frame_model->name, "@crf250_frame.km");
  bike_free(b);
  // Names from outside that are not data names, or climb out of them, are not used:
  // the chosen skin would have given the red frame.
  std::string outside = test_qz_home + "/skins/kx-red-1.ppm";
  // Both names lead to an image that exists, so it is the form of the name that gets them refused
  // and not a failed load.
  for (const char *name : {outside.c_str(), "@skins/../skins/kx-red-1.ppm"}) {
    SCOPED_TRACE(name);
    b = bike_create("crf250(2009)", 0, "1", nullptr, nullptr, name, nullptr);
    ASSERT_NE(b->frame_model, nullptr);
    EXPECT_STREQ(b->frame_model->name, "@crf250_frame.km");
    bike_free(b);
  }
}

TEST(BikeSkin, OnlyDataNamesFromOutsideAreTaken) {
  // A name must start with "@" and have no ".." in it, even as its last part.
  struct row {
    const char *name;
    int accepted;
  } rows[] = {
      {"@skins/kx-red-1.png", 1}, {"@rider_body.png", 1}, {nullptr, 0},          {"", 0},
      {"skins/kx.png", 0},        {"/etc/passwd", 0},     {"@../secret.png", 0}, {"@skins/..", 0},
  };
  for (const row &r : rows) EXPECT_EQ(bike_texture_name_accepted(r.name), r.accepted) << (r.name ? r.name : "null");
}

TEST_F(BikeAssembly, FreeGivesBackTheNumberPlateMemory) {
  // Compared with the count from before, not with zero, so textures still loaded from earlier do
  // not matter.
  uint32_t before = texture_memory_used;
  bike *b = bike_create("crf250(2009)", 0, "123456789", nullptr, nullptr, nullptr, nullptr);
  // The plate keeps the first seven characters of a longer number.
  EXPECT_STREQ(b->number_text, "1234567");
  EXPECT_NE(b->number_texture, 0u);
  EXPECT_GT(texture_memory_used, before);
  bike_free(b);
  EXPECT_EQ(texture_memory_used, before);
}
