// What the roost files share among themselves.
#pragma once

#include <cstdint>

struct billboard;

// The render slot's billboard, or null when the index lies outside the array.
billboard *roost_slot(int32_t index);
// terrain_shade_mark with the track's lighting and the race tick; nothing for 0.
void roost_mark_ground(float x, float z, float amount);
