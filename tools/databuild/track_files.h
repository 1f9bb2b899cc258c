// The track files as plain records, and the writers that turn them into the bytes the
// game's track loader reads: the terrain files (terrain.hf, terrain.png, shading,
// tilemap, tileinfo or texturelist, decals) and the object files (timing_gates,
// billboards, statues, flaggers, lighting, desc), with the ".shp" collision shapes,
// ".km" models and ".series" points series that tracks name. Numbers are written with
// "%f" and the like in the C locale the builder runs in, so the text is the same on
// every host.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "databuild.h"

inline void text_put(byte_buffer *out, const std::string &text) {
  out->insert(out->end(), text.begin(), text.end());
}

// Appends formatted text of up to 1023 bytes.
inline void text_printf(byte_buffer *out, const char *format, ...) __attribute__((format(printf, 2, 3)));
inline void text_printf(byte_buffer *out, const char *format, ...) {
  char buffer[1024];
  va_list args;
  va_start(args, format);
  int length = vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  if (length > 0) out->insert(out->end(), buffer, buffer + (length < 1023 ? length : 1023));
}

// The ground of a track as its files hold it. S = 2^size_bits tiles per side and
// P = 2S + 1 samples per side; sample (i, j) lies at x = i * cell_size, z = j * cell_size.
struct track_ground {
  int size_bits;                       // N
  float cell_size;                     // feet per grid cell
  float height_min, height_max;        // heights of sample values 0 and 65535 (feet)
  std::vector<uint16_t> samples;       // P x P, sample (i, j) at i + j * P
  std::vector<unsigned char> tiles;    // S x S tile types, tile (x, z) at x + z * S
  std::vector<unsigned char> shading;  // P x P RGB, 128 = brightness 1.0
};

inline int track_ground_side(const track_ground *g) { return 1 << g->size_bits; }
inline int track_ground_grid(const track_ground *g) { return (2 << g->size_bits) + 1; }
// The height the game's loader makes of sample value v, in the same float steps.
inline float track_ground_height(const track_ground *g, int v) {
  return g->height_min + (float)v * (g->height_max - g->height_min) / 65535.0f;
}

// One tile type of "tileinfo": a texture with its grip tables and roost.
struct tile_friction {
  float coefficient;  // friction coefficient
  float speed;        // contact speed key (ft/s)
};
struct tile_rolling {
  float first, second;  // resistance with the tyre uncompressed and fully compressed
  float speed;          // wheel speed key (ft/s)
};
struct tile_spec {
  std::string texture;                  // data name, "@" included
  std::vector<tile_friction> friction;  // at most 8
  std::vector<tile_rolling> rolling;    // at most 8
  std::vector<std::string> roost;       // each a "key=value ..." line, at most 4
};

// A texture laid flat on the ground; its texture name is written as given.
struct track_decal {
  float x, z;           // centre (feet)
  float angle;          // radians: the decal's length runs along (sin angle, cos angle)
  float size;           // length (feet)
  float aspect;         // width over length
  std::string texture;  // data name
};

// "terrain.hf": the header, then the samples inline behind ':' or nothing (terrain.png).
int terrain_hf_write(const track_ground *g, int inline_samples, byte_buffer *out);
// "terrain.png": the samples as a 16-bit grey image.
int terrain_png_write(const track_ground *g, byte_buffer *out);
// "shadingx2.ppm" (doubled = 1: the bytes as the game keeps them) or "shading.ppm"
// (doubled = 0: full-scale colours, twice each byte, at most 255).
int shading_write(const track_ground *g, int doubled, byte_buffer *out);
int tilemap_write(const track_ground *g, byte_buffer *out);
// 0 when a type has more table points or roost lines than the reader keeps, or more
// than 256 types are given.
int tileinfo_write(const std::vector<tile_spec> &types, byte_buffer *out);
// The older one-line-per-type form: friction, the two rolling resistances, the name
// without its "@" (the reader adds it).
int texturelist_write(const std::vector<tile_spec> &types, byte_buffer *out);
int decals_write(const std::vector<track_decal> &decals, byte_buffer *out);

// A place of the starting gate: where a bike stands, facing (-sin heading, -cos heading).
struct gate_place {
  float x, y, z;  // y is the gate piece's height above the ground (feet)
  float heading;  // radians
};

// A timing gate: passed by a bike whose horizontal offset from the centre is within
// the radius and points along the direction.
struct track_checkpoint {
  float radius;        // horizontal reach (feet)
  float centre[3];     // x, y, z (feet)
  float direction[3];  // along the course, as long as the radius
};

struct track_timing {
  std::vector<gate_place> places;             // at most 40
  std::vector<track_checkpoint> checkpoints;  // at most 256
  std::vector<int> first_lap;                 // checkpoint indices, + 100000 for a pass that ends no section
  std::vector<int> normal_lap;
};

struct track_billboard {
  float x, height_offset, z;  // base (feet); the ground height is added by the game
  float height;               // feet
  float width_factor;         // width over height
  std::string texture;        // data name, optionally "#RRGGBB#" in front
};

struct track_statue {
  float x, height_offset, z;          // feet
  float heading;                      // radians: the model's x axis runs along (cos, -sin)
  std::string model, texture, shape;  // data names; shape "null" for none
};

// A flagger: texture_a normally, texture_b while one of its checkpoints is a watched
// rider's next gate.
struct track_flagger {
  float x, height_offset, z, height, width_factor;
  int checkpoints[4];  // -1 = none
  std::string texture_a, texture_b;
};

struct track_flaggers {
  float starter_start[3], starter_end[3];  // x, height offset, z (feet)
  float starter_height, starter_width_factor, starter_walk_time;
  std::string starter_textures[5];  // at the gate, board sideways, board down, walking, away
  float board[3];                   // x, height offset, z
  float board_height, board_width_factor;
  std::string board_textures[4];  // normally, halfway, last lap, after it
  std::vector<track_flagger> flaggers;
};

struct lens_flare_spec {
  struct element {
    float placement[2];  // along and across the line through the anchor
    float colour[3];
    float size;
    std::string texture;
  };
  std::vector<element> elements;  // at most 8
  float anchor[3];                // a direction ("flare_vector")
};

struct track_light_spec {
  float sun_vector[3], sun_color[3], ambient[3], global_ambient[3];
  std::string sky[6];  // north, east, south, west, up, environment map
  float fog_colour[3];
  float fog_density;
  std::vector<lens_flare_spec> flares;
};

// 0 when the lists are longer than the reader takes (40 places, 256 gates or entries)
// or a lap list is empty.
int timing_gates_write(const track_timing *timing, byte_buffer *out);
int billboards_write(const std::vector<track_billboard> &billboards, byte_buffer *out);
int statues_write(const std::vector<track_statue> &statues, byte_buffer *out);
int flaggers_write(const track_flaggers *flaggers, byte_buffer *out);
int lighting_write(const track_light_spec *light, byte_buffer *out);
// "desc": the display name on the first line, then free text.
int desc_write(const std::string &name, const std::string &text, byte_buffer *out);

// A ".shp" collision shape: spheres in the owner's frame.
struct shape_sphere_spec {
  float centre[3];
  float radius, friction, spring, damping;
};
int shp_write(const std::vector<shape_sphere_spec> &spheres, byte_buffer *out);

// A points series: robot riders by race number and events on named tracks.
struct series_event_spec {
  std::string title, track;  // track: its folder name
  int minutes, laps;
  int points[40];        // by finishing position
  int round_points[40];  // nonzero first entry: the event closes a round
};
struct series_spec {
  std::string title;
  std::string rider_class;        // "Novice", "Amateur" or "Expert"
  std::vector<int> race_numbers;  // at most 39
  std::vector<series_event_spec> events;
};
// 0 when a title or track name would not read back (a double quote or line break in
// it) or there are too many riders.
int series_write(const series_spec *series, byte_buffer *out);
