// The one physics world every bike lives in and the joint group that holds each
// tick's contacts. The game shell creates both at start-up (gravity (0, -32, 0))
// and destroys them at exit; the race tick steps the world and empties the group.
#pragma once

#include <ode/ode.h>

inline constexpr float tick_seconds = 1.0f / 128.0f;  // one simulation tick, s

extern dWorldID ode_world;          // null until created
extern dJointGroupID contact_group; // contacts made for the next step only
