// Soft contacts in the physics world: where spheres and wheels come to rest on the
// terrain's triangles, the tile tables under a tyre, sphere pairs as joints and as
// penalty forces, and a wheel resting on an object.
#include <gtest/gtest.h>

#include <cmath>

#include "contact_fixture.h"
#include "sim/bike.h"
#include "sim/contacts.h"

// A spring kp holds a weight m g at depth m g / kp once the damper has done its work.
TEST_F(ContactWorld, SphereRestsAtWeightOverSpring) {
  const float masses[] = {0.5f, 1.0f, 3.0f};
  for (float mass : masses) {
    test_shape ball({{{0, 0, 0}, 0.5f, 1.0f, 9999, 9999}});
    dBodyID body = sphere_body(mass, 0.5f, 7.3f, 0.6f, 8.9f);
    for (int tick = 0; tick < 384; tick++) {
      const dReal *p = dBodyGetPosition(body);
      float at[3] = {(float)p[0], (float)p[1], (float)p[2]};
      shape_ground_collide(&ball.instance, body, at, identity_rotation, ground);
      step();
    }
    float depth = 0.5f - (float)dBodyGetPosition(body)[1];
    EXPECT_NEAR(depth, mass * 32 / 2500, 1e-5f) << "mass " << mass;
    dBodyDestroy(body);
  }
}

// The tyre stiffens with compression: it comes to rest where kp(depth) depth = m g.
TEST_F(ContactWorld, WheelRestsWhereTyreSpringCarriesIt) {
  dBodyID body = sphere_body(1.0f, 0.8f, 5.1f, 1.2f, 6.7f);
  dBodySetMaxAngularSpeed(body, 0);
  wheel w = {};
  w.body = body;
  w.axle_axis[0] = 1;
  w.ring_radius = 0.8333333f;
  w.tyre_radius = 0.3333333f;
  for (int tick = 0; tick < 512; tick++) {
    wheel_ground_contact(ground, &w, 1);
    step();
  }
  double low = 0, high = w.tyre_radius;
  for (int k = 0; k < 60; k++) {
    double d = (low + high) / 2, c = d / w.tyre_radius;
    (24000 * c * c * c + 1000) * d < 32 ? low = d : high = d;
  }
  EXPECT_NEAR(w.depth, low, 1e-4);
  EXPECT_NEAR(w.contact_normal[1], 1, 1e-6);
  EXPECT_NEAR(w.contact_point[1], -w.depth, 1e-4);
  dBodyDestroy(body);
}

TEST_F(ContactWorld, WheelMissingTheGroundClearsItsDepth) {
  dBodyID body = sphere_body(1.0f, 0.8f, 5, 3, 5);
  wheel w = {};
  w.body = body;
  w.axle_axis[0] = 1;
  w.ring_radius = 0.8333333f;
  w.tyre_radius = 0.3333333f;
  w.depth = 0.2f;
  EXPECT_EQ(wheel_ground_contact(ground, &w, 1), 0);
  EXPECT_EQ(w.depth, 0);
  dBodyDestroy(body);
}

TEST_F(ContactWorld, TileTables) {
  friction_point *f = ground->friction[1];
  f[0] = {0.5f, 2};
  f[1] = {0.9f, 4};
  f[2] = {1.2f, 8};
  ground->friction[2][0] = {0.7f, 5};
  ground->friction[2][1] = {1.5f, 9};
  struct {
    int tile;
    float speed, want;
  } friction_rows[] = {
      {1, 0, 0.5f},                                      // below the first key
      {1, 2, 0.5f},                                      // on a key
      {1, 3, 0.5f + 0.4f * (9.0f - 4.0f) / (16 - 4)},    // squared speeds interpolate
      {1, 10, 1.2f},                                     // past the last point
      {2, 0, 0.7f},                                      // standing still, first key 5
  };
  for (const auto &row : friction_rows)
    EXPECT_FLOAT_EQ(tile_friction(ground, row.tile, row.speed * row.speed), row.want) << row.speed;

  roll_resist_point *r = ground->roll_resist[1];
  r[0] = {10, 20, 1};
  r[1] = {30, 40, 5};
  struct {
    float speed, first, second;
  } rolling_rows[] = {{0.5f, 10, 20}, {1, 10, 20}, {3, 20, 30}, {9, 30, 40}};
  for (const auto &row : rolling_rows) {
    float first, second;
    tile_rolling_resistance(ground, 1, row.speed, &first, &second);
    EXPECT_FLOAT_EQ(first, row.first) << row.speed;
    EXPECT_FLOAT_EQ(second, row.second) << row.speed;
  }

  float kp, kd;
  wheel_contact_softness(0, &kp, &kd);
  EXPECT_EQ(kp, 1000);
  EXPECT_EQ(kd, 200);
  wheel_contact_softness(1.5f, &kp, &kd);
  EXPECT_EQ(kp, 25000);
  EXPECT_EQ(kd, 2500);
}

// Below 1 ft/s rolling resistance fades with speed: half the push at half of 1 ft/s.
TEST_F(ContactWorld, RollingResistanceFadesBelowOneFootPerSecond) {
  ground->roll_resist[0][0] = {10, 20, 1};
  ground->roll_resist[0][1] = {30, 40, 5};
  float pushes[2];
  const float speeds[2] = {0.5f, 1.0f};
  for (int k = 0; k < 2; k++) {
    dBodyID body = sphere_body(1.0f, 0.8f, 5, 1.0f, 5);
    dBodySetLinearVel(body, speeds[k], 0, 0);
    wheel w = {};
    w.body = body;
    w.axle_axis[2] = 1;
    w.ring_radius = 0.8333333f;
    w.tyre_radius = 0.3333333f;
    ASSERT_EQ(wheel_ground_contact(ground, &w, 1), 1);
    pushes[k] = (float)dBodyGetForce(body)[0];
    // Compression 0.5: halfway between the table's two resistances.
    EXPECT_NEAR(w.depth, 0.1666667f, 1e-5f);
    dJointGroupEmpty(contact_group);
    dBodyDestroy(body);
  }
  EXPECT_NEAR(pushes[1], -15, 1e-3f);
  EXPECT_NEAR(pushes[0], pushes[1] / 2, 1e-3f);
}

// Rolling straight down the normal gives no slide direction: the axle's serves.
TEST_F(ContactWorld, FrictionDirectionFallsBackToTheAxle) {
  dBodyID body = sphere_body(1.0f, 0.8f, 5, 1, 5);
  wheel w = {};
  w.body = body;
  w.axle_axis[0] = 1;
  w.contact_normal[1] = 1;
  const struct {
    float velocity[3], want[3];
  } rows[] = {{{0, -3, 0}, {0, 0, -1}}, {{0, 0, 0}, {0, 0, -1}}, {{0, 0, 4}, {1, 0, 0}}};
  for (const auto &row : rows) {
    for (int k = 0; k < 3; k++) w.contact_velocity[k] = row.velocity[k];
    float out[3];
    ASSERT_EQ(wheel_friction_direction(out, &w), 1);
    for (int k = 0; k < 3; k++) EXPECT_FLOAT_EQ(out[k], row.want[k]);
  }
  dBodyDestroy(body);
}

struct pair_case {
  const char *what;
  float a[3], b[3];
  int hit;
  float normal[3], depth;
};

TEST_F(ContactWorld, SpherePairs) {
  const pair_case rows[] = {
      {"exactly touching", {0, 0, 0}, {1, 0, 0}, 0, {0, 0, 0}, 0},
      {"overlapping", {0, 0, 0}, {0.8f, 0, 0}, 1, {1, 0, 0}, 0.2f},
      {"coincident centres: pushed upwards, not NaN", {2, 1, 3}, {2, 1, 3}, 1, {0, 1, 0}, 1.0f},
  };
  dBodyID body_a = sphere_body(1, 0.5f, 0, 5, 0), body_b = sphere_body(1, 0.5f, 0, 5, 0);
  for (const pair_case &row : rows) {
    shape_sphere a = {{row.a[0], row.a[1], row.a[2]}, 0.5f, 1, 1000, 100};
    shape_sphere b = {{row.b[0], row.b[1], row.b[2]}, 0.5f, 1, 1000, 100};
    contact_record out = {};
    EXPECT_EQ(sphere_pair_contact(&a, body_a, &b, body_b, 0, &out), row.hit) << row.what;
    EXPECT_EQ(sphere_pair_contact(&a, nullptr, &b, nullptr, 0, nullptr), row.hit) << row.what;
    if (!row.hit) continue;
    for (int k = 0; k < 3; k++) EXPECT_FLOAT_EQ(out.normal[k], row.normal[k]) << row.what;
    EXPECT_FLOAT_EQ(out.depth, row.depth) << row.what;
    // The middle of the overlap.
    for (int k = 0; k < 3; k++)
      EXPECT_FLOAT_EQ(out.point[k], row.a[k] + row.normal[k] * (0.5f - row.depth / 2)) << row.what;
  }
  dJointGroupEmpty(contact_group);
  dBodyDestroy(body_a);
  dBodyDestroy(body_b);
}

// In force mode a disabled body gets no push while the other one still does.
TEST_F(ContactWorld, PenaltyForceSkipsDisabledBody) {
  dBodyID body_a = sphere_body(1, 0.5f, 0, 5, 0), body_b = sphere_body(1, 0.5f, 0.8f, 5, 0);
  dBodyDisable(body_b);
  shape_sphere a = {{0, 5, 0}, 0.5f, 1, 1000, 100}, b = {{0.8f, 5, 0}, 0.5f, 1, 2000, 300};
  EXPECT_EQ(sphere_pair_contact(&a, body_a, &b, body_b, 1, nullptr), 1);
  EXPECT_NEAR(dBodyGetForce(body_a)[0], -0.2f * 1000, 1e-3);  // the smaller spring
  EXPECT_EQ(dBodyGetForce(body_b)[0], 0);
  dBodyEnable(body_b);
  dBodySetForce(body_a, 0, 0, 0);
  dBodySetLinearVel(body_a, 5, 0, 0);  // closing at 5 ft/s: a hard hit is capped
  sphere_pair_contact(&a, body_a, &b, body_b, 1, nullptr);
  EXPECT_NEAR(dBodyGetForce(body_a)[0], -(0.2f * 1000 + 5 * 100), 1e-3);
  dBodySetForce(body_a, 0, 0, 0);
  dBodySetForce(body_b, 0, 0, 0);
  dBodySetLinearVel(body_a, 50, 0, 0);
  sphere_pair_contact(&a, body_a, &b, body_b, 1, nullptr);
  EXPECT_NEAR(dBodyGetForce(body_a)[0], -1000, 1e-3);
  EXPECT_NEAR(dBodyGetForce(body_b)[0], 1000, 1e-3);
  dBodyDestroy(body_a);
  dBodyDestroy(body_b);
}

// Posed shapes: each sphere turned by the rotation rows and moved by the position.
TEST_F(ContactWorld, ShapesMeetWherePosed) {
  test_shape arm({{{2, 0, 0}, 0.5f, 1, 1000, 100}}), post({{{0, 0, 0}, 0.5f, 1, 1000, 100}});
  const float quarter_turn[9] = {0, 0, 1, 0, 1, 0, -1, 0, 0};  // local x onto world -z
  const float origin[3] = {0, 0, 0}, ahead[3] = {0, 0, -2.5f}, right[3] = {2.5f, 0, 0};
  EXPECT_EQ(shape_shape_collide(&arm.instance, nullptr, origin, quarter_turn, &post.instance, nullptr, ahead,
                                identity_rotation, 0),
            1);
  EXPECT_FLOAT_EQ(arm.world[0].centre[2], -2);
  EXPECT_EQ(shape_shape_collide(&arm.instance, nullptr, origin, quarter_turn, &post.instance, nullptr, right,
                                identity_rotation, 0),
            0);
  EXPECT_EQ(shape_shape_collide(&arm.instance, nullptr, origin, identity_rotation, &post.instance, nullptr, right,
                                identity_rotation, 0),
            1);
}

// A wheel standing on an object and off the ground reports the object's contact as
// its ground contact, the normal out of the object; a wheel on the ground keeps its own.
TEST_F(ContactWorld, WheelOnAnObjectReportsItsContact) {
  test_shape block({{{0, 0, 0}, 1.0f, 0.8f, 30000, 3000}});
  const float block_at[3] = {5, 4, 5};
  dBodyID body = sphere_body(1.0f, 0.8f, 5, 4 + 1 + 0.8333333f + 0.2f, 5);
  wheel w = {};
  w.body = body;
  w.axle_axis[0] = 1;
  w.ring_radius = 0.8333333f;
  w.tyre_radius = 0.3333333f;
  EXPECT_EQ(shape_wheel_collide(&block.instance, nullptr, block_at, identity_rotation, &w, 0), 1);
  EXPECT_NEAR(w.depth, 0.3333333f - 0.2f, 1e-5f);
  EXPECT_NEAR(w.contact_normal[1], 1, 1e-6f);
  EXPECT_NEAR(w.contact_point[1], 5 - w.depth / 2, 1e-5f);

  w.depth = 0.05f;
  w.contact_normal[1] = 0.5f;
  EXPECT_EQ(shape_wheel_collide(&block.instance, nullptr, block_at, identity_rotation, &w, 0), 1);
  EXPECT_EQ(w.depth, 0.05f);
  EXPECT_EQ(w.contact_normal[1], 0.5f);
  dJointGroupEmpty(contact_group);
  dBodyDestroy(body);
}
