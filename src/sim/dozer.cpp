// The dozer's rig and controls: nine bodies and eight motor hinges in ode_world, the
// start pose, driving and steering through the wheel motors, and the blade following
// its target as the dozer travels.
#include "sim/dozer.h"

#include <cmath>
#include <cstdlib>

#include "sim/physics_world.h"

static const float chassis_mass = 7.8125f;  // slugs
static const float chassis_box[3] = {10, 5, 10};
static const float wheel_mass = 1.25f;  // slugs
static const float wheel_mass_radius = 1.5f;
static const float wheel_height = 1.0f;  // wheel centres above the ground as built, ft
static const float motor_force_max = 10000;

// Wheel 2k is the left one of pair k (front k = 0 to back k = 3), 2k + 1 the right one.
static void build_position(int32_t body, float out[3]) {
  if (body == dozer_body_chassis) {
    out[0] = 0, out[1] = dozer_chassis_height, out[2] = 0;
    return;
  }
  int32_t pair = body / 2;
  out[0] = (body & 1 ? 0.5f : -0.5f) * dozer_chassis_width;
  out[1] = wheel_height;
  out[2] = ((float)pair / 3 - 0.5f) * dozer_chassis_length;
}

// The motors run the wheel (the hinge's second body) backwards about +x relative to
// the chassis, so a positive speed rolls the dozer forward (-z).
static void wheel_motor_set(dozer *d, int32_t wheel, float speed) {
  float velocity = wheel & 1 ? speed + d->turn : speed - d->turn;
  dJointSetHingeParam(d->hinges[wheel], dParamVel, velocity);
  dJointSetHingeParam(d->hinges[wheel], dParamFMax, motor_force_max);
}

static void bodies_place(dozer *d) {
  static const dMatrix3 identity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
  for (int32_t i = 0; i < dozer_body_count; i++) {
    float p[3];
    build_position(i, p);
    dBodySetPosition(d->bodies[i], p[0], p[1], p[2]);
    dBodySetRotation(d->bodies[i], identity);
    dBodySetLinearVel(d->bodies[i], 0, 0, 0);
    dBodySetAngularVel(d->bodies[i], 0, 0, 0);
  }
}

static void controls_reset(dozer *d) {
  d->blade = 0.5f;
  d->turn = 0;
  d->blade_target = 0.5f;
  d->blade_rate = 0;
  d->blade_mode = dozer_mode_cut_push;
}

dozer *dozer_create(void) {
  dozer *d = (dozer *)calloc(1, sizeof(dozer));
  if (!d) return nullptr;
  for (int32_t i = 0; i < dozer_body_count; i++) d->bodies[i] = dBodyCreate(ode_world);
  bodies_place(d);
  controls_reset(d);
  // Box and sphere masses are centred on the body origin exactly.
  dMass m;
  dMassSetBoxTotal(&m, chassis_mass, chassis_box[0], chassis_box[1], chassis_box[2]);
  dBodySetMass(d->bodies[dozer_body_chassis], &m);
  dMassSetSphereTotal(&m, wheel_mass, wheel_mass_radius);
  for (int32_t i = 0; i < dozer_wheel_count; i++) dBodySetMass(d->bodies[i], &m);
  dBodyID chassis = d->bodies[dozer_body_chassis];
  for (int32_t i = 0; i < dozer_wheel_count; i++) {
    // Attached before the anchor and axis are set: ODE places them relative to the bodies.
    float p[3];
    build_position(i, p);
    d->hinges[i] = dJointCreateHinge(ode_world, 0);
    dJointAttach(d->hinges[i], chassis, d->bodies[i]);
    dJointSetHingeAnchor(d->hinges[i], p[0], p[1], p[2]);
    dJointSetHingeAxis(d->hinges[i], 1, 0, 0);
    wheel_motor_set(d, i, 0);
  }
  return d;
}

void dozer_destroy(dozer *d) {
  if (!d) return;
  for (dJointID j : d->hinges) dJointDestroy(j);
  for (dBodyID b : d->bodies) dBodyDestroy(b);
  free(d);
}

dBodyID dozer_chassis_body(const dozer *d) { return d->bodies[dozer_body_chassis]; }

void dozer_reset_pose(dozer *d) {
  bodies_place(d);
  controls_reset(d);
}

void dozer_translate(dozer *d, float dx, float dy, float dz) {
  for (dBodyID b : d->bodies) {
    const dReal *p = dBodyGetPosition(b);
    dBodySetPosition(b, p[0] + dx, p[1] + dy, p[2] + dz);
  }
}

void dozer_drive(dozer *d, float speed) {
  for (int32_t i = 0; i < dozer_wheel_count; i++) wheel_motor_set(d, i, speed);
}

void dozer_set_turn(dozer *d, float turn) { d->turn = turn; }
void dozer_set_blade_target(dozer *d, float target) { d->blade_target = target; }
void dozer_set_blade_rate(dozer *d, float rate) { d->blade_rate = rate; }
void dozer_set_blade_mode(dozer *d, int32_t mode) { d->blade_mode = mode; }

// The blade closes on its target by half of a = travel x target / reach per tick, so
// it settles faster the farther it is set from level. It always moves toward the
// target: a step along the sign of a alone would carry a blade lying beyond a
// target of the same sign away from it and out of its range.
void dozer_control_update(dozer *d) {
  const dReal *v = dBodyGetLinearVel(d->bodies[dozer_body_chassis]);
  float speed = (float)sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  float step = fabsf(speed * tick_seconds * d->blade_target / dozer_blade_reach) / 2;
  if (d->blade < d->blade_target)
    d->blade = fminf(d->blade + step, d->blade_target);
  else if (d->blade > d->blade_target)
    d->blade = fmaxf(d->blade - step, d->blade_target);
  if (d->blade_rate != 0) {
    float b = d->blade + d->blade_rate * tick_seconds;
    d->blade = b < -1 ? -1 : (b > 1 ? 1 : b);
  }
}
