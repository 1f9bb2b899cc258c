// The ground textures the terrain fans are mapped onto: the ring of six levels of
// 4 x 4 textures that follows the eye and the far blocks beyond it, each rendered
// from the tile map, the decals and the shading; the low-detail textures that carry
// the shading; and the budgeted per-frame refinement of the terrain.
#pragma once

#include <cstdint>

#include "data/terrain.h"

// 1 when the renderer is an "ATI Radeon X1270", whose large decals are drawn in
// pieces; -1 until the first frame has decided.
extern int32_t ground_ati_workaround;

// Once per frame before the terrain is drawn: every dirty far block and at most one
// ring texture are rendered, the ring following the record's eye.
void terrain_update_ground_textures(terrain *t);
// Renders the tile cells x..x+size-1 by z..z+size-1 into one ground texture. Leaves
// the viewport and the depth test for the caller to restore.
void terrain_render_ground_tile(terrain *t, uint32_t texture, int32_t x, int32_t z, int32_t size);
// The decals over that square, as part of its render (blending set by the caller).
void ground_decals_draw(terrain *t, int32_t x, int32_t z, int32_t size);
// Marks for rendering again every far block and ring slot over the grid cells
// gx0..gx1 by gz0..gz1 (inclusive).
void ground_mark_dirty_cells(terrain *t, int32_t gx0, int32_t gz0, int32_t gx1, int32_t gz1);

// Uploads up to n dirty low-detail textures (0: all), round robin.
void terrain_refresh_lowdetail_textures(terrain *t, int32_t n);
// Once per frame while a track is shown: a budgeted step of the split-value pass and
// at most one low-detail texture.
void terrain_refine_step(terrain *t);
// After the heights may have changed everywhere: the whole split-value pass, one
// low-detail texture, and every ground texture rendered again.
void terrain_refine_all(terrain *t);
