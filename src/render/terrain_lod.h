// Drawing the ground through its quadtree: the per-frame choice of the nodes to split
// (split values against the eye's distance, and windows of forced detail around the
// eye), and the walk that turns the chosen nodes into crack-free triangle fans, each
// mapped onto the ground texture that covers it. The fans go to a sink: OpenGL
// (immediate mode or vertex arrays) when drawing, anything else for measuring.
#pragma once

#include <cstdint>

#include "data/terrain.h"

enum {
  terrain_fan_points = 10,        // most vertices of one fan: the centre and nine boundary points
  terrain_far_texture_level = 6,  // texture level of the far blocks; 0..5 are ring levels
};

// One node's triangle fan: the centre sample, then its boundary points in order.
struct terrain_fan {
  int32_t count;                          // vertices
  int32_t grid[terrain_fan_points][2];    // grid sample (column, row) of each vertex
  float vertices[terrain_fan_points][3];  // world position (feet)
  float uvs[terrain_fan_points][2];       // coordinates in the ground texture bound last
};

// Where the fans go: bind comes before the first fan of another ground texture.
struct terrain_fan_sink {
  void (*bind)(void *context, uint32_t texture);
  void (*fan)(void *context, const terrain_fan *fan);
  void *context;
};

// Stores the grid cell of the record's eye, clamped well inside the int range.
void terrain_eye_cell_store(terrain *t);
// Sets the active bits for the record's eye and view direction: the forced coarse
// levels, the windows around the eye and the split test.
void terrain_lod_select(terrain *t);
// Draws the nodes the active bits choose into the sink, counting ground_triangles,
// and advances the frame counter.
void terrain_draw_fans(terrain *t, const terrain_fan_sink *sink);
// Both, into OpenGL: vertex arrays, or immediate mode with "--novertexarrays".
void terrain_draw(terrain *t);

// Texture level of a node (0..5 a ring level, terrain_far_texture_level a far block)
// for the stored eye cell, and the GL id of the ground texture covering the node there.
int32_t terrain_texture_level(const terrain *t, int32_t level, int32_t x, int32_t z);
uint32_t terrain_ground_texture(const terrain *t, int32_t level, int32_t x, int32_t z, int32_t texture_level);
