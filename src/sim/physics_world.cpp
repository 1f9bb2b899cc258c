// Storage of the physics world handles shared by the bikes, the collisions and the race tick.
#include "sim/physics_world.h"

dWorldID ode_world;
dJointGroupID contact_group;
