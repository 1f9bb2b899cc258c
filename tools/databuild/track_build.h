// How the builder makes a track: a course designed as a list of segments and the jumps
// on them, traced into a centre line one foot a step; the land shaped around it into
// heights, ground tiles and baked shading; and the shared textures and models the
// track files name. Each track's own file (track_ostvane.cpp, track_small.cpp,
// track_straight.cpp) holds its design and adds its files to the archive.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "track_files.h"

struct terrain;

// The builder's only randomness: a 32-bit hash with full avalanche, and value noise
// 0..1 over a lattice of unit cells, repeating every period cells (0: never).
uint32_t track_hash(uint32_t x);
float value_noise(float x, float y, int period, uint32_t seed);

enum { segment_straight, segment_turn };

// One piece of the loop. Directions: heading 0 runs along +x, 90 along +z, so a
// positive turn bends to the rider's right.
struct course_segment {
  int kind;       // segment_straight or segment_turn
  float length;   // straight: feet; 0 on the two straights whose lengths close the loop
  float radius;   // turn: feet from the turn's centre to the centre line
  float degrees;  // turn: positive to the right, negative to the left
  float berm;     // turn: rise of the berm at the outer edge (feet)
};

enum { feature_table, feature_double, feature_rollers };

// A jump or a run of bumps on a straight, laid along the centre line.
struct course_feature {
  int segment;    // the straight it lies on
  float offset;   // feet from the straight's start to the foot of the feature
  int kind;       // feature_*
  float height;   // feet above the ground line
  float face;     // take-off face, degrees (bumps: unused); a steep face and a long
                  // top with a gentle landing make a step-up
  float length;   // table top, gap between the mounds, or one bump (feet)
  float landing;  // landing slope, degrees (bumps: unused)
  int count;      // bumps in the run
};

struct course_design {
  float start[2];  // x, z where the loop begins; the start straight joins it there
  float heading;   // degrees, the direction of travel at the start
  std::vector<course_segment> segments;
  std::vector<course_feature> features;
  float half_width;       // feet from the centre line to the track's edge
  float spur_length;      // feet from the starting gate to the loop's start; 0: no start straight
  float pad_behind;       // feet of start pad behind the gate
  float gate_half_width;  // half width of the start pad at the gate (feet)
  float funnel_length;    // feet after the gate until the pad has narrowed to the track
};

// One step of the traced centre line.
struct course_point {
  float x, z;        // feet
  float dx, dz;      // unit direction of travel
  float s;           // feet along the loop; on the start straight, feet from the gate
  float base;        // height of the ground line the features sit on (feet)
  float height;      // features above the ground line (feet)
  float berm;        // berm rise at the outer edge; > 0: the outer edge is on the left
  float half_width;  // feet
  float line;        // offset of the racing line, feet to the right
};

struct course {
  std::vector<course_point> loop;      // closed: the last point runs into the first
  std::vector<course_point> spur;      // the start straight, from the pad's back to the loop
  float length;                        // of the loop (feet)
  std::vector<float> segment_starts;   // s of each segment's start
  std::vector<float> segment_lengths;  // with the two closing straights solved
};

// The land before the track is cut into it.
typedef float (*land_height_fn)(float x, float z);

// Traces the design; 0 when its turns do not add up to one full turn or the closing
// straights come out shorter than 1 ft.
int course_trace(const course_design *design, course *out);
// The ground line: the land under the centre line, smoothed along it over the window,
// level on the start straight.
void course_follow_land(course *c, land_height_fn land, float window);
// The point of the loop at s (wrapped), or of the start straight at s from the gate.
const course_point *course_at(const course *c, float s);
const course_point *course_spur_at(const course *c, float s);

// Ground tiles: three materials, and the 28 transitions between grass and dirt and
// between dirt and hard-pack, named by their corner masks.
enum { material_dirt, material_hardpack, material_grass, material_count };
enum { ground_tile_count = 3 + 2 * 14 };
// The data name of tile type t ("@ground/grass-dirt-0110.png").
std::string ground_tile_name(int type);
// The materials at tile type t's corners (-x -z, +x -z, -x +z, +x +z).
void ground_tile_corners(int type, int corners[4]);
// The tile types with their grip and roost; texturelist_form keeps one point of each table.
std::vector<tile_spec> ground_tile_specs(int texturelist_form);

struct ground_design {
  int size_bits;
  float cell_size;
  land_height_fn land;
  float lip;              // feet of level ground beyond the track's edge
  float shoulder;         // feet over which the edge blends into the land
  float line_half_width;  // half width of the hard-packed racing line (feet)
  float dirt_margin;      // feet of loose dirt beyond the edge before the grass
};

// Heights, tiles and samples of the ground around the course. The heights are those
// the game will load back from the samples.
int ground_build(const ground_design *design, const course *c, track_ground *out);

// A terrain record over the built ground, for the game's own height queries and
// shading; free it with ground_terrain_free.
terrain *ground_terrain_new(const track_ground *g);
void ground_terrain_free(terrain *t);
// The shading map, lit as the game lights it from the lighting file's light.
void ground_shade(track_ground *g, const track_light_spec *light);

// The files of one track folder, as the game reads them (before any gzip).
struct track_member {
  std::string name;  // file name within the folder
  byte_buffer bytes;
  int gzip;  // stored gzip-compressed, under name + ".gz"
};
struct track_folder {
  std::string name;  // the folder's name, which is the track's
  std::vector<track_member> files;
};
// Appends a file to the folder; always 1, to chain after its writer.
int track_folder_file(track_folder *folder, const char *name, const byte_buffer &bytes, int gzip);
// Adds every file of the folder to the archive; 0 on failure.
int track_folder_add(vrk_archive *archive, const track_folder *folder);
// The track digest as 40 hex digits: the RIPEMD-160 of the folder's files in the track
// loader's order, then of each distinct shape file (data names, "@" included) in the
// order the statues first use them, their bytes taken from the archive.
std::string track_digest_hex(const track_folder *folder, const std::vector<std::string> &shapes,
                             const vrk_archive *archive);

// Shared content: the ground tiles with their roost, the flaggers' figures, the starting gate and the
// hay bales with their textures and shapes.
int ground_textures_add(vrk_archive *archive);
int flagger_textures_add(vrk_archive *archive);
int startgate_texture_add(vrk_archive *archive, const char *name);
int haybale_texture_add(vrk_archive *archive, const char *name);
int startgate_add(vrk_archive *archive);
int haybale_add(vrk_archive *archive);
// The sky box, the environment map and the lens-flare textures of one folder, lit
// from the sun's direction.
int sky_textures_add(vrk_archive *archive, const std::string &folder, const float sun[3]);
// Banners, trees and ground decals of one folder.
int scenery_textures_add(vrk_archive *archive, const std::string &folder);

// The data names of the shared content ("@" included).
extern const char roost_texture_name[];    // the clods the ground tiles throw
extern const char startgate_shape_name[];  // "@startgate.shp", which the track loader names
extern const char haybale_model_name[];
extern const char haybale_texture_name[];
extern const char haybale_shape_name[];

// The bytes of the member stored under the data name ("@" optional), or null.
const byte_buffer *archive_member(const vrk_archive *archive, const std::string &name);

// What the builder prints of a track it added.
struct track_built {
  std::string folder;
  std::string digest;  // 40 hex digits
  float lap_length;    // feet along the checkpoints of a normal lap
};
// Each adds its track folder (and its own textures) to the archive; the shared
// content must be in it already.
int track_ostvane_add(vrk_archive *archive, track_built *built);
int track_small_add(vrk_archive *archive, track_built *built);
int track_straight_add(vrk_archive *archive, track_built *built);
// The robots' lines files of a track, one per skill, ridden from its design into its folder.
int track_lines_add(const course_design *design, const course *c, const track_ground *g,
                    const track_timing *timing, track_folder *folder);
// Everything of "tracks.vrk": the shared content, the tracks and their points series.
int content_tracks_add(vrk_archive *archive, std::vector<track_built> *built);
