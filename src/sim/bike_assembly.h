// Assembly of a bike from its definition row: the part models, shapes and skins, the
// seven bodies with their masses and the six joints; and the operations that move,
// drop, disable and reset a whole bike. bike_create and bike_free are in bike.h.
#pragma once

#include <cstdint>

#include "sim/bike.h"

struct model;
struct terrain;

// Masses. Every summed mass is re-centred exactly before it reaches the body.
void bike_wheel_set_mass(dBodyID body, const bike_wheel_info *wheel);
// The seven bodies placed, massed and at rest; both wheel records filled.
void bike_bodies_create(bike *b);
// The six joints with their anchors, axes and stops, feedback attached.
void bike_joints_create(bike *b);
// Attaches the rider seat hinge-2 to (rider, frame) again, anchored and aligned in the
// frame's pose; the rider body must be at his seat point with the frame's rotation.
void bike_rider_seat_attach(bike *b);

// Placement.
void bike_reset(bike *b);
void bike_translate(bike *b, float dx, float dy, float dz);
// Turns every body about the world origin; the bodies' rotations become the turn.
void bike_rotate(bike *b, float ax, float ay, float az, float angle);
void bike_disable(bike *b);
void bike_enable(bike *b);
// Moves a bike that is not simulated here along its frame's velocity for `ticks`
// ticks from its saved positions, lifted when the point one ring radius below the
// rear axle would lie under the ground.
void bike_drop_to_ground(bike *b, int32_t ticks);
float bike_ground_height_at(const terrain *t, float x, float z);

// Parts and skins.
// Texture names handed to bike_create may come from a peer or a demo file: only data
// names ("@...") that cannot climb out of the data folders ("..") are used.
int bike_texture_name_accepted(const char *name);
// The model, or with a skin its skin variant; null when missing (warned when warn is set).
model *bike_model_load(const char *name, const char *skin, int warn);
// The default name with the skin's colour word ("@kx-blue-1.png" gives "-blue") put
// before a new suffix, newly allocated; null when either name has no place for it.
char *skin_variant_name(const char *default_name, const char *skin, const char *suffix);
// A skin's normal or specular map, tried beside the skin and then beside the fallback; 0 none.
uint32_t skin_normal_map_load(const char *skin, const char *fallback);
uint32_t skin_specular_map_load(const char *skin, const char *fallback);
// The text up to suffix_position followed by the new suffix, newly allocated; null
// when the position lies outside the text.
char *str_replace_suffix(const char *text, int32_t suffix_position, const char *suffix);
