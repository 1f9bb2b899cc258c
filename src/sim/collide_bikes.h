// The collision passes the race tick runs before each world step: every locally
// simulated bike against the terrain and the statues near it, then bikes against
// each other; and the tether the per-tick update uses to hold a point to another.
#pragma once

#include <cstdint>

#include <ode/ode.h>

#include "sim/bike.h"

// Terrain, then the statues of the statue-grid cells around the frame.
void bike_collide_world(bike *b);
// Wheels, frame, fork, swingarm and rider against the ground; nonzero when any touched.
// A touch of the fork, swingarm or rider is a mishap of the section.
int bike_collide_terrain(bike *b);
// A shape (of a statue when body is null, else of another bike's part) against every
// part of the bike; 1 on contact.
int bike_collide_shape(bike *b, shape *s, dBodyID body, const float position[3], const float rotation[9]);
int bike_collide_shape_vs_bike(bike *b, shape *s, dBodyID body, const float position[3], const float rotation[9],
                               int32_t force_mode);
// Every part of a against b; 1 on contact.
int bike_collide_bike(bike *a, bike *b);
// bike_collide_bike for every pair i < j of the list, in that order.
void bike_collide_field(bike *const *list, int32_t count);
// The own bike against a remote rider, whose bodies close in at a much reduced speed.
int bike_collide_remote_bike(bike *own, bike *remote);
// The collision step of a bike that is not simulated here.
int bike_collide_stub(bike *b);
// A one-sided soft link: pulls the body-fixed points together once they are more
// than slack apart.
void bike_tether(dBodyID body_a, const float point_a[3], dBodyID body_b, const float point_b[3], float slack);

// A body's position and its rotation as three rows of three floats.
void bike_part_pose(dBodyID body, float position[3], float rotation[9]);
