// The rig of a bike: seven bodies placed at their row positions with the masses of
// their parts, and the six joints between them, all in the build frame (facing -z).
#include <cmath>

#include "sim/bike_assembly.h"
#include "sim/physics_world.h"

static const int wheel_rim_elements = 16;  // spheres the rim mass is spread over
// Share of the rider's mass a new bike's rider body carries; the rest rides on the frame.
static const float rider_share_default = 1.0f / 3.0f;

// This ODE build refuses a mass whose centre is off the body origin by more than
// rounding, and summed parts always carry some rounding.
static void mass_recentre(dMass *m) {
  dMassTranslate(m, -m->c[0], -m->c[1], -m->c[2]);
  m->c[0] = m->c[1] = m->c[2] = 0;
}

static void mass_turn_about_x(dMass *m, double angle) {
  dMatrix3 r;
  dRFromAxisAndAngle(r, 1, 0, 0, angle);
  dMassRotate(m, r);
}

void bike_wheel_set_mass(dBodyID body, const bike_wheel_info *wheel) {
  dMass m, element;
  dMassSetSphereTotal(&m, wheel->hub_mass, wheel->hub_radius);
  dMassSetSphereTotal(&element, wheel->rim_mass / wheel_rim_elements, wheel->tyre_radius);
  dMassTranslate(&element, 0, wheel->ring_radius, 0);
  for (int i = 0; i < wheel_rim_elements; i++) {
    dMassAdd(&m, &element);
    mass_turn_about_x(&element, M_PI / 8);
  }
  mass_recentre(&m);
  dBodySetMass(body, &m);
}

static void frame_mass_set(bike *b, float rider_share) {
  const bike_info *info = &b->info;
  dMass m;
  dMassSetBoxTotal(&m, info->frame_mass + (1 - rider_share) * info->rider_mass, info->frame_box[0],
                   info->frame_box[1], info->frame_box[2]);
  dBodySetMass(b->bodies[bike_body_frame], &m);
}

static void rider_mass_set(bike *b, float rider_share) {
  dMass m;
  dMassSetSphereTotal(&m, rider_share * b->info.rider_mass, 1);
  dBodySetMass(b->bodies[bike_body_rider], &m);
}

// Two legs, each a cylinder of half the fork mass, leaning back like the fork.
static void fork_mass(const bike_info *info, dMass *m) {
  double dy = info->fork_lower_position[1] - info->fork_upper_position[1];
  double dz = info->fork_lower_position[2] - info->fork_upper_position[2];
  dMassSetZero(m);
  for (int side = -1; side <= 1; side += 2) {
    dMass leg;
    dMassSetCylinderTotal(&leg, info->fork_mass / 2, 2, info->fork_spacing / 8,
                          info->fork_length * 2 / 3);
    mass_turn_about_x(&leg, atan(dz / dy));
    dMassTranslate(&leg, side * info->fork_spacing / 2, 0, 0);
    dMassAdd(m, &leg);
  }
  mass_recentre(m);
}

// Two arms from the pivot to the rear axle, one each side of the frame box.
static void swingarm_mass(const bike_info *info, dMass *m) {
  double dx = info->rear.position[0] - info->swingarm_pivot[0];
  double dy = info->rear.position[1] - info->swingarm_pivot[1];
  double dz = info->rear.position[2] - info->swingarm_pivot[2];
  double length = sqrt(dx * dx + dy * dy + dz * dz), side_length = info->frame_box[0] / 4;
  dMassSetZero(m);
  for (int side = -1; side <= 1; side += 2) {
    dMass arm;
    dMassSetBoxTotal(&arm, info->swingarm_mass, side_length, side_length, length);
    mass_turn_about_x(&arm, -atan(dy / dz));
    dMassTranslate(&arm, side * info->frame_box[0] / 2, 0, 0);
    dMassAdd(m, &arm);
  }
  mass_recentre(m);
}

static void wheel_record_fill(wheel *w, dBodyID body, const bike_wheel_info *info) {
  w->body = body;
  w->axle_axis[0] = 1;
  w->axle_axis[1] = w->axle_axis[2] = 0;
  w->ring_radius = info->ring_radius;
  w->tyre_radius = info->tyre_radius;
}

void bike_bodies_create(bike *b) {
  const bike_info *info = &b->info;
  const float *positions[bike_body_count] = {
      info->frame_position,      info->front.position,   info->rear.position, info->fork_upper_position,
      info->fork_lower_position, info->swingarm_position, info->rider_position};
  for (int i = 0; i < bike_body_count; i++) {
    b->bodies[i] = dBodyCreate(ode_world);
    dBodySetPosition(b->bodies[i], positions[i][0], positions[i][1], positions[i][2]);
  }
  dBodySetFiniteRotationMode(b->bodies[bike_body_front_wheel], 1);
  dBodySetFiniteRotationMode(b->bodies[bike_body_rear_wheel], 1);
  frame_mass_set(b, rider_share_default);
  bike_wheel_set_mass(b->bodies[bike_body_front_wheel], &info->front);
  bike_wheel_set_mass(b->bodies[bike_body_rear_wheel], &info->rear);
  dMass m;
  fork_mass(info, &m);
  dBodySetMass(b->bodies[bike_body_fork_upper], &m);
  dBodySetMass(b->bodies[bike_body_fork_lower], &m);
  swingarm_mass(info, &m);
  dBodySetMass(b->bodies[bike_body_swingarm], &m);
  rider_mass_set(b, rider_share_default);
  wheel_record_fill(&b->front_wheel, b->bodies[bike_body_front_wheel], &info->front);
  wheel_record_fill(&b->rear_wheel, b->bodies[bike_body_rear_wheel], &info->rear);
}

// Attached before the anchor and axis are set: ODE places them relative to the bodies.
static dJointID hinge_create(dBodyID first, dBodyID second, const float anchor[3], const double axis[3]) {
  dJointID j = dJointCreateHinge(ode_world, 0);
  dJointAttach(j, first, second);
  dJointSetHingeAnchor(j, anchor[0], anchor[1], anchor[2]);
  dJointSetHingeAxis(j, axis[0], axis[1], axis[2]);
  return j;
}

void bike_joints_create(bike *b) {
  const bike_info *info = &b->info;
  dBodyID *body = b->bodies;
  static const double across[3] = {1, 0, 0};
  double steer_axis[3];
  for (int k = 0; k < 3; k++) steer_axis[k] = info->fork_upper_position[k] - info->fork_lower_position[k];

  b->joints[bike_joint_front_axle] =
      hinge_create(body[bike_body_fork_lower], body[bike_body_front_wheel], info->front.position, across);
  b->joints[bike_joint_rear_axle] =
      hinge_create(body[bike_body_swingarm], body[bike_body_rear_wheel], info->rear.position, across);

  dJointID head = hinge_create(body[bike_body_fork_upper], body[bike_body_frame], info->fork_upper_position,
                               steer_axis);
  dJointSetHingeParam(head, dParamLoStop, -M_PI / 4);
  dJointSetHingeParam(head, dParamHiStop, M_PI / 4);
  b->joints[bike_joint_steering_head] = head;

  dJointID slider = dJointCreateSlider(ode_world, 0);
  dJointAttach(slider, body[bike_body_fork_upper], body[bike_body_fork_lower]);
  dJointSetSliderAxis(slider, steer_axis[0], steer_axis[1], steer_axis[2]);
  dJointSetSliderParam(slider, dParamLoStop, -info->fork_travel);
  dJointSetSliderParam(slider, dParamHiStop, 0);
  dJointSetSliderParam(slider, dParamBounce, 0);
  b->joints[bike_joint_fork_slider] = slider;

  dJointID pivot = hinge_create(body[bike_body_swingarm], body[bike_body_frame], info->swingarm_pivot, across);
  dJointSetHingeParam(pivot, dParamLoStop, -info->swingarm_travel);
  dJointSetHingeParam(pivot, dParamHiStop, 0);
  dJointSetHingeParam(pivot, dParamBounce, 0);
  b->joints[bike_joint_swingarm_pivot] = pivot;

  b->joints[bike_joint_rider_seat] = dJointCreateHinge2(ode_world, 0);
  bike_rider_seat_attach(b);

  for (int i = 0; i < bike_joint_count; i++) dJointSetFeedback(b->joints[i], &b->joint_feedback[i]);
}

// The seat's anchor lies 50 ft ahead, so turning about its second axis moves the
// rider almost straight up and down. A detached joint has lost its anchor, so anchor
// and axes are set again on every attach, from the frame's pose: the rider must sit
// at his seat point with the frame's rotation.
void bike_rider_seat_attach(bike *b) {
  const bike_info *info = &b->info;
  dBodyID frame = b->bodies[bike_body_frame];
  dJointID seat = b->joints[bike_joint_rider_seat];
  dVector3 anchor, first_axis, second_axis;
  const float *f = info->frame_position;
  dBodyGetRelPointPos(frame, -f[0], info->rider_position[1] - f[1], -50 - f[2], anchor);
  dBodyVectorToWorld(frame, 0, 1, 1, first_axis);
  dBodyVectorToWorld(frame, 1, 0, 0, second_axis);
  dJointAttach(seat, b->bodies[bike_body_rider], frame);
  dJointSetHinge2Anchor(seat, anchor[0], anchor[1], anchor[2]);
  dJointSetHinge2Axes(seat, first_axis, second_axis);
  dJointSetHinge2Param(seat, dParamLoStop, 0);
  dJointSetHinge2Param(seat, dParamHiStop, 0);
}
