// The things that stand on a track besides the ground: billboards (roost's render
// slots among them), statues with their collision shapes and the grid that finds
// them, flaggers with the starter and the lap board, and the lighting with sky, fog
// and lens flares. The track loader creates and frees the arrays (lighting_load makes
// lens_flares itself); the functions here fill them from the track files and write
// the editor's changes back.
#pragma once

#include <cstdint>

#include "data/shape.h"
#include "data/util.h"

struct model;

// An upright textured quad; its index is its identity.
struct billboard {
  float x, y, z;         // base position (feet); y = ground height + height_offset
  float height;          // height of the quad (feet); roost grows it
  float height_offset;   // base above the ground (feet), as written in the file
  float width_factor;    // the quad is height x width_factor wide
  int32_t sort_key;      // the scene renderer's depth key of the last frame
  uint32_t texture;      // GL texture id, 0 = none
  uint8_t tint[4];       // R, G, B, A; white unless the texture name carries a colour
};

// A placed model, seated on the ground.
struct statue {
  struct model *model;        // drawn model, or null
  struct shape *shape;        // the statue's own collision shape instance, or null
  uint32_t texture;           // GL texture id, 0 = none
  uint32_t normal_map;        // GL texture id, 0 = none
  uint32_t specular_map;      // GL texture id, 0 = none
  float x, y, z;              // position (feet); y = ground height + height_offset
  float height_offset;        // base above the ground (feet)
  float heading;              // radians; 0 faces +x, pi/2 faces -z
  float orientation[9];       // row-major; columns forward, up, side on the ground
  int32_t last_touched_tick;  // race tick a bike last touched it, 0 when added
};

enum { flagger_checkpoints = 4, starter_textures = 5, board_textures = 4 };

// A track-side billboard that shows texture_b while one of its checkpoints is the
// next gate of a watched rider.
struct flagger {
  int32_t billboard;                         // index into billboards
  uint32_t texture_a;                        // GL id shown otherwise
  uint32_t texture_b;                        // GL id shown while a checkpoint is next
  int32_t checkpoints[flagger_checkpoints];  // -1 = none, else 0..checkpoint_count-1
};

// The starter, who walks from start to end after the gate drop.
struct flagger_starter_record {
  int32_t billboard;                    // index into billboards, -1 = none
  uint32_t textures[starter_textures];  // GL ids of the five stages; the first is shown at load
  float start[3];                       // x, height above ground, z where he stands (feet)
  float end[3];                         // x, height above ground, z where he walks to (feet)
  float walk_time;                      // seconds the walk takes
};

// The lap board.
struct flagger_board_record {
  int32_t billboard;                  // index into billboards, -1 = none
  uint32_t textures[board_textures];  // GL ids shown normally, at halfway, on the last lap, after it
};

struct track_lighting_record {
  float sun_vector[3];      // towards the sun, unit length
  float sun_color[3];       // colour of the sun light
  float ambient[3];         // ambient light of the shading and of light 0
  float global_ambient[3];  // the light model's ambient light
};

enum { sky_north, sky_east, sky_south, sky_west, sky_up, sky_environment, sky_texture_count };

enum { lens_flare_point = 0, lens_flare_vector = 1, lens_flare_max_elements = 8 };

struct lens_flare_element {
  float placement[2];  // its place along and across the line through the anchor's screen point
  float colour[3];     // RGB
  float size;          // half side of its quad at distance 1
  uint32_t texture;    // GL id, 0 = none
};

struct lens_flare {
  float anchor[3];   // a world point (point flare) or a direction (vector flare)
  float screen[2];   // the renderer's screen position of the anchor, 0 when loaded
  lens_flare_element elements[lens_flare_max_elements];  // the first element_count are in use
  int32_t element_count;  // elements in use, 0..8
  int32_t kind;           // lens_flare_point or lens_flare_vector
  float visibility;       // the renderer's fade, 0..1; 0 when loaded
};

extern growable_array billboards;           // of billboard
extern growable_array billboard_sort_keys;  // of int32_t, two per billboard: the renderer's sort scratch
extern int32_t first_file_billboard;        // index of the first billboard of the "billboards" file
extern growable_array statues;              // of statue
extern int32_t first_file_statue;           // index of the first statue of the "statues" file
extern growable_array flaggers;             // of flagger
extern flagger_starter_record flagger_starter;
extern flagger_board_record flagger_board;
extern track_lighting_record track_lighting;
extern uint32_t sky_textures[sky_texture_count];  // north, east, south, west, up, environment map
extern float fog_density;                   // 0 = no fog
extern float fog_colour[4];                 // RGBA; kept from one lighting file to the next
extern growable_array lens_flares;          // of lens_flare

// 8 x 8 cells over the middle three quarters of the terrain, each a growable array of
// ascending statue indices; cell (row, column) is row * 8 + column, rows from z.
enum { statue_grid_side = 8, statue_grid_cells = statue_grid_side * statue_grid_side };
extern growable_array statue_grid[statue_grid_cells];

// Names given by track files and the editor stay inside the data folders: no ".."
// part and no absolute path, behind an optional '!' and '@'.
int track_object_name_allowed(const char *name);
// texture_get of an allowed name, else 0.
uint32_t track_texture_get(const char *name);
// How many of the first count values are finite: a value read as infinity stands for
// one that did not scan.
int track_finite_count(const float *values, int count);

// The new billboard's index, or -1 when an array could not grow.
int billboard_add(float x, float height_offset, float z, float height, float width_factor,
                  const char *texture_name);
// Adds the records of a "billboards" file until one does not read; the number added.
int billboards_load(const char *file_name);
// Writes the billboards from first_file_billboard on; 0 when the file cannot be opened.
int billboards_save(const char *file_name);

// The new statue's index, or -1 when the array could not grow. Any name may be null.
int statue_add(float x, float height_offset, float z, float heading, const char *model_name,
               const char *texture_name, const char *shape_name);
// Seats a moved or turned statue on the ground again.
void statue_reground(statue *s);
// Adds the records of a "statues" file until one does not read; the number added.
int statues_load(const char *file_name);
// Writes the statues from first_file_statue on; 0 when the file cannot be opened.
int statues_save(const char *file_name);
// When name ends with ending, the texture named by name with ending replaced; else 0.
uint32_t texture_load_suffix_variant(const char *name, const char *ending, const char *replacement);

// The cell along one axis of a coordinate on a terrain of that extent, 0..7.
int statue_grid_cell(float extent, float c);
void statue_grid_insert(int32_t index);
// Empties the cells and enters every statue again, in index order.
void statue_grid_rebuild(void);

// Reads the starter, the lap board and the flaggers; checkpoint indices are limited
// to the track's checkpoint_count.
void flaggers_load(const char *file_name, int32_t checkpoint_count);
// Resets the lighting, sky, fog and flares, then reads the file when there is one.
void lighting_load(const char *file_name);
