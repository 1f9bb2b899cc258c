// What the two tile-type readers ("tileinfo" and the older "texturelist") share: the
// tile type being described, closing it into the terrain's tables, the tile words
// derived from the names, and their decimal number reader.
#pragma once

#include <cstdint>

#include "data/terrain.h"

enum { tile_name_size = 1024 };

// A tile type while its lines are being read.
struct tile_pending {
  uint32_t texture;                                     // GL id, 0 none
  char name[tile_name_size];                            // texture name as given
  friction_point friction[terrain_friction_points];     // given points first
  int32_t friction_count;                               // points given
  roll_resist_point roll_resist[terrain_friction_points];
  int32_t roll_resist_count;
  roost_type roost[terrain_roost_slots];                // slots of kind 0 are unused
  int32_t roost_count;                                  // slots taken
};

// The names of the tile types read so far, each the texture's file name alone.
typedef char tile_names[terrain_tile_types][tile_name_size];

// No texture, no name, the default tables and no roost.
void tile_pending_reset(tile_pending *p);
// A roost slot of kind 1 with every default.
void roost_type_default(roost_type *r);
// Stores the pending type as type number `type` with its name.
void tile_type_close(terrain *t, tile_pending *p, int32_t type, tile_names names);
// Sets tile_count and every tile word.
void tile_types_finish(terrain *t, int32_t count, tile_names names);
// A decimal number at *text after white space: digits with one optional point and an
// optional exponent, no inf, nan or hexadecimal forms; 1 with a finite value, moving
// *text behind it, else 0 leaving *text.
int tile_scan_float(const char **text, float *value);
