// The joints the bike update makes for one step: they live in contact_group, which
// the race tick empties right after the world step.
#include "sim/bike_physics.h"
#include "sim/contacts.h"
#include "sim/physics_world.h"

void bike_axis_motor(dBodyID body, const dReal axis[3], float velocity, float max_torque) {
  dJointID motor = dJointCreateAMotor(ode_world, contact_group);
  dJointAttach(motor, body, 0);
  dJointSetAMotorNumAxes(motor, 1);
  dJointSetAMotorAxis(motor, 0, 0, axis[0], axis[1], axis[2]);
  dJointSetAMotorParam(motor, dParamVel, velocity);
  dJointSetAMotorParam(motor, dParamFMax, max_torque);
}

// Soft ERP and CFM only (mode 0x18): the spring and damper set how hard it pushes.
void bike_soft_contact(dBodyID first, dBodyID second, const dReal position[3], const dReal normal[3], float depth,
                       float kp, float kd) {
  dContact c = {};
  c.surface.mode = dContactSoftERP | dContactSoftCFM;
  c.surface.mu = 0;
  float erp, cfm;
  contact_soft_params(kp, kd, &erp, &cfm);
  c.surface.soft_erp = erp;
  c.surface.soft_cfm = cfm;
  for (int k = 0; k < 3; k++) {
    c.geom.pos[k] = position[k];
    c.geom.normal[k] = normal[k];
  }
  c.geom.depth = depth;
  dJointID joint = dJointCreateContact(ode_world, contact_group, &c);
  dJointAttach(joint, first, second);
}
