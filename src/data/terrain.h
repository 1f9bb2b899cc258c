// The track's ground: one square height field with its shading, shadows, tile map,
// tile types and decals, the files they are read from and written to, and the
// questions every subsystem asks about the surface. The renderer keeps its level of
// detail and ground-texture state in the same record.
#pragma once

#include <cstdint>

#include "platform/vemo_array.h"

struct vfile;

enum {
  terrain_min_size_bits = 7,       // the ground-texture ring needs 2^(N-5) >= 4 blocks per side
  terrain_max_size_bits = 12,      // 8193 x 8193 samples; beyond that no track fits in memory
  terrain_tile_types = 256,        // tile types a tile map byte can name
  terrain_friction_points = 8,     // points of a friction or rolling-resistance table
  terrain_roost_slots = 4,         // kinds of dirt one tile type can throw
  terrain_ring_levels = 6,         // levels of the ground-texture ring, 0 finest
  terrain_ring_side = 4,           // ring textures per side of one level
  terrain_decal_buckets = 8,       // decal buckets per side
  terrain_lowdetail_span = 448,    // grid cells each low-detail texture owns per side
  terrain_lowdetail_margin = 32,   // texels of neighbouring cells on each side of that span
  terrain_lowdetail_max_side = 512,
  terrain_scratch_bytes = 1 << 20, // holds a 512 x 512 RGB image with its mip chain
  terrain_no_eye_cell = -1000000,  // remembered eye cell meaning "render every ground texture again"
};

// One point of a friction table: the coefficient that applies at a contact speed.
struct friction_point {
  float coefficient;  // friction coefficient, >= 0
  float speed;        // contact speed key (ft/s); 0 ends the table
};

// One point of a rolling-resistance table.
struct roll_resist_point {
  float first;   // resistance with the tyre not compressed, >= 0
  float second;  // resistance with the tyre fully compressed, >= 0
  float speed;   // wheel speed key (ft/s); 0 ends the table
};

// The dirt a wheel throws from a tile of one type.
struct roost_type {
  int32_t kind;          // 0 none, 1 dirt, 2 splash
  uint32_t texture;      // GL texture id of the particles
  float count;           // particles thrown
  float dig;             // how deep a throw digs
  float slip_threshold;  // wheel slip (ft/s) from which dirt flies
  float slow_angle;      // launch angle at slow_speed (radians)
  float fast_angle;      // launch angle at fast_speed (radians)
  float slow_speed;      // slip speed of slow_angle (ft/s)
  float fast_speed;      // slip speed of fast_angle (ft/s)
  float size;            // particle size at launch (feet)
  float grow;            // particle growth
  float drag;            // air drag
  float vscale;          // scale of the launch speed
  float randomize;       // spread of the launch
  uint8_t r, g, b, a;    // colour at launch
  uint8_t fade_r, fade_g, fade_b, fade_a;  // colour change per tick
};

// A texture laid flat on the ground: size long along its local z and size x aspect
// wide along its local x, turned by angle.
struct decal {
  uint32_t texture;  // GL texture id
  float x, z;       // world position of its centre (feet)
  float angle;      // rotation (radians); every writer keeps sin_angle and cos_angle with it
  float size;       // length (feet)
  float aspect;     // width over length
  float sin_angle;  // sine of angle
  float cos_angle;  // cosine of angle
};

// S = 2^size_bits tiles per side, P = grid_size = 2S + 1 height samples per side;
// sample (i, j) lies at x = i * cell_size, z = j * cell_size and is element i + j * P
// of every per-sample array. W = ((2S) / 64 + 6) / 7 low-detail textures per side.
struct terrain {
  float *heights;                 // P x P sample heights (feet)
  float *node_values;             // quadtree split values the split test reads, one per node
  float *node_values_new;         // split values the error pass is filling
  uint32_t *lowdetail_textures;   // W x W GL ids holding the shading, row by row
  unsigned char *shading;         // P x P RGB, 128 = brightness 1.0, 255 almost 2.0
  unsigned char *shadows;         // P x P shadow amount, 0 none, 255 full
  unsigned char *tilemap;         // S x S tile types, tile (x, z) at x + z * S
  unsigned char *active_nodes;    // one bit per quadtree node: split this frame
  unsigned char *lowdetail_dirty; // one bit per low-detail texture: shading changed
  unsigned char *far_dirty;       // one bit per far block: must be rendered again
  growable_array decals;          // of decal; data null when the track has none
  // [bz][bx]: ascending indices of the decals whose box meets bucket (bx, bz)
  growable_array decal_buckets[terrain_decal_buckets][terrain_decal_buckets];
  growable_array decal_scratch[2];  // merged indices of a query over several buckets
  // Ring slots [level][row][column]: GL id, whether it shows its tile, and the frame at
  // which it became dirty (0 clean).
  uint32_t ring_textures[terrain_ring_levels][terrain_ring_side][terrain_ring_side];
  int32_t ring_ready[terrain_ring_levels][terrain_ring_side][terrain_ring_side];
  int32_t ring_stamps[terrain_ring_levels][terrain_ring_side][terrain_ring_side];
  uint32_t *far_textures;         // (S/64)^2 GL ids, one per 64 x 64 tiles, row by row
  int32_t ring_texture_size;      // texels per side of a ring texture
  uint32_t framebuffer;           // GL framebuffer object the ground is rendered through, or 0
  float extent;                   // side of the terrain: cell_size * (P - 1) (feet)
  float cell_size;                // side of one grid cell (feet)
  float tile_size;                // side of one tile: 2 * cell_size (feet)
  float eye[3];                   // eye position of the frame being drawn (feet)
  float view_dir[3];              // view direction of the frame being drawn
  float lod_tolerance;            // height error (feet) the level of detail allows
  float height_max, height_min;   // height range of the samples (feet)
  friction_point friction[terrain_tile_types][terrain_friction_points];        // by speed ascending
  roll_resist_point roll_resist[terrain_tile_types][terrain_friction_points];  // by speed ascending
  roost_type roost_types[terrain_tile_types][terrain_roost_slots];
  float lowdetail_texel_scale;    // 1 / texels per side of the last low-detail column and row
  int32_t size_bits;              // N
  int32_t grid_size;              // P
  int32_t eye_cell[2];            // grid cell of the eye last stored, terrain_no_eye_cell when none
  int32_t view_octant;            // bits 0..2: view direction x, y, z not negative
  uint32_t tile_textures[terrain_tile_types]; // GL id per tile type, 0 none
  int32_t tile_words[terrain_tile_types];     // material A << 16 | material B << 8 | corner mask
  int32_t tile_count;             // tile types, 1..256 once loaded
  int32_t ground_triangles;       // fan vertices drawn this frame
  int32_t ground_quads;           // tiles and decals rendered into ground textures this frame
  int32_t pass_target;            // change stamp of the split values; negated while a pass runs
  int32_t pass_budget;            // work units left in this call of the pass
  int32_t pass_level;             // quadtree level being worked on, N down to 0
  int32_t pass_row;               // node row z within the level
  int32_t pass_column;            // node column x within the level
  int32_t pass_triangle;          // which of the node's two triangles, 0 or 1
  int32_t pass_triangle_row;      // next sample row of that triangle
  float pass_deviation;           // largest height deviation of the node so far (feet)
  int32_t height_change_count;    // 1 after load; every height edit adds 1
  unsigned char scratch[terrain_scratch_bytes];  // image scratch of the ground textures
  int32_t lowdetail_cursor;       // next low-detail texture the refresh examines
  int32_t frame_counter;          // frames drawn, never 0
  int32_t changed;                // heights, shading, tiles or statues were changed in place
  int32_t change_locked;          // while set, those writers change nothing
};

// The checked header of "terrain.hf".
struct terrain_header {
  int32_t size_bits;  // N
  float cell_size;    // feet per grid cell
  float height_min;   // height of sample value 0
  float height_max;   // height of sample value 65535
};

// The light the shading is computed from (the track's lighting).
struct terrain_light {
  float sun_vector[3];  // towards the sun, unit length
  float sun_color[3];   // colour of the sun light
  float ambient[3];     // colour of the ambient light
};

extern terrain *track_terrain;  // the one terrain record, for the whole run
// Derived graphics values, set from the settings at start-up.
extern float terrain_lod_tolerance;         // copied into each loaded terrain
extern int32_t ground_texture_first_level;  // finest ring level kept, 0..10 (above 5: none)
extern int32_t ground_texture_size;         // texels per side of a ring texture asked for

// Files. folder is "@" + the track's folder name.
// folder + "/" + name, newly allocated; null unless it is a data name that stays
// inside the data folders.
char *track_file_name(const char *folder, const char *name);
vfile *track_file_open(const char *folder, const char *name, const char *mode, int required);
int terrain_load(terrain *t, const char *folder);
int terrain_save(terrain *t, const char *folder);
void terrain_free(terrain *t);
// The record as it is before a load and after a free.
void terrain_reset(terrain *t);
int terrain_read_header(vfile *f, terrain_header *header);
// The samples behind the header, into heights sized from it.
int terrain_read_heights(terrain *t, vfile *f, const char *folder);
int tileinfo_parse(terrain *t, vfile *f);
int texturelist_parse(terrain *t, vfile *f);
// A ground texture's tile word from its file name among the type names (see tileinfo).
int tile_name_parse(const char *name, const char *const *type_names, int count);

// Queries. Outside the grid the edge samples count; any coordinates are safe.
float terrain_height_at(const terrain *t, float x, float z);
// Upward normal of the surface triangle under (x, z), y = cell_size^2, not unit length.
void terrain_normal_at(const terrain *t, float x, float z, float normal[3]);
// Row-major rotation on the ground of track_terrain: columns forward, up, side.
void terrain_orient_basis(float matrix[9], float x, float z, float heading);
float terrain_smoothed_height(const terrain *t, float x, float z, float radius);
// Tile type of the tile under (x, z).
int terrain_tile_at(const terrain *t, float x, float z);

// Level of detail: the resumable split-value pass, about budget work units per call;
// 1 when the values are complete for the current heights.
int terrain_compute_node_errors(terrain *t, int32_t budget);
int32_t terrain_node_count(int32_t size_bits);
int32_t terrain_node_offset(int32_t level);

// Ground textures and shading.
int32_t terrain_lowdetail_count(const terrain *t);  // W
int32_t terrain_far_count(const terrain *t);        // far blocks per side, S / 64
// The W x W low-detail textures from the shading, their texel scale and clean dirty bits.
void terrain_lowdetail_create(terrain *t);
// A checkerboard of square-texel squares at brightness 0..255, ring texture size per side.
uint32_t ground_texture_placeholder(terrain *t, int32_t square, int32_t brightness);
// The framebuffer, the 96 ring textures and the far textures, all to be rendered.
void terrain_ground_create(terrain *t);
// Deletes the framebuffer and every ground and low-detail texture.
void terrain_ground_delete(terrain *t);
// Fills low-detail texture (column, row) with its mip chain into the scratch area and
// gives its side in texels.
void terrain_lowdetail_fill(terrain *t, int32_t column, int32_t row, int32_t *width, int32_t *height);
// The low-detail texture column (or row) holding grid line g, and the texture
// coordinate of g inside texture column (or row) c.
int32_t terrain_lowdetail_index(const terrain *t, int32_t g);
float terrain_lowdetail_coord(const terrain *t, int32_t c, int32_t g);
void terrain_shade_vertex(const terrain *t, const terrain_light *light, int32_t gx, int32_t gz,
                          unsigned char rgb[3]);
// Changes to the shading in place. The tick (the race's) dithers the rounding.
// Moves the deviation of a sample's shading from its lit colour toward target by amount.
void terrain_shade_blend(terrain *t, const terrain_light *light, int32_t gx, int32_t gz, float amount,
                         const float target[3], int32_t tick);
// Thrown dirt at (x, z) changing the height by height_change: the ground moves (unless
// locked), the marks around stay, the ground under it darkens.
void terrain_shade_mark(terrain *t, const terrain_light *light, float x, float z, float height_change,
                        int32_t tick);
// Re-lights the samples of a rectangle (inclusive, clamped) and marks their low-detail textures.
void terrain_reshade_rect(terrain *t, const terrain_light *light, int32_t gx0, int32_t gz0, int32_t gx1,
                          int32_t gz1);
void terrain_mark_lowdetail_dirty(terrain *t, int32_t gx0, int32_t gz0, int32_t gx1, int32_t gz1);

// Origin of the ring window of a level, in ring tiles, for the stored eye cell.
void terrain_ring_origin(const terrain *t, int32_t level, int32_t *x0, int32_t *z0);

// Decals and their buckets.
void terrain_decal_mark_dirty(terrain *t, int32_t index);
void terrain_decal_link(terrain *t, int32_t index);
void terrain_decal_unlink(terrain *t, int32_t index);
void terrain_decals_relink(terrain *t);
// Ascending indices of the decals whose buckets meet the world rectangle.
const growable_array *terrain_decals_in_rect(terrain *t, float x0, float z0, float x1, float z1);
int terrain_decals_read(terrain *t, vfile *f);
