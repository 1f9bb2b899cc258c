// The straight test track: a drag strip and a circle on dead flat ground, 1024 ft
// square. Sixteen places at the gate face down a 500 ft straight to the lap line, so a
// bike held at full throttle with no steering finishes a one-lap race; the strip runs
// on 400 ft past the line to let it stop. The line lies where the strip touches a circle
// of 150 ft radius, and every later lap goes once round that circle, which a constant
// steering input rides. No lap can repeat on the straight itself: a gate is passed
// again only by coming back to it.
#include <cmath>

#include "data/terrain.h"
#include "track_build.h"

constexpr int size_bits = 8;     // 256 x 256 tiles, 513 x 513 samples
constexpr int gate_places = 16;  // places at the starting gate
constexpr int circle_gates = 8;  // gates round the circle, the lap line the last of them

static const char folder[] = "straight";
static const float pi = (float)M_PI;
static const float cell_size = 2.0f;
static const float gate_spacing = 3.2f;  // feet between places
static const float strip_half_width = gate_places * gate_spacing / 2 + 4;  // the places' spread and 4 ft
static const float circle_half_width = 20;
// The gate and the lap line, both on the strip's axis z = line_z.
static const float gate_x = 80, line_x = 580, line_z = 400;
static const float pad_behind = 30;      // feet of pad behind the gate
static const float runout = 400;         // feet of strip past the lap line
static const float holeshot = 250;       // feet from the gate to the holeshot gate
static const float circle_radius = 150;  // its centre lies this far to the right (+z) of the line

static float flat_land(float, float) { return 0; }

// The circle starts at the lap line heading +x and bends to the right (+z) all the way
// round; the strip runs along +x from the pad's back to the end of the run-out, and
// touches the circle at the line.
static course straight_course(void) {
  course c;
  int n = (int)lroundf(2 * pi * circle_radius);
  c.length = 2 * pi * circle_radius;
  for (int i = 0; i < n; i++) {
    float theta = 2 * pi * i / n;
    course_point p = {};
    p.x = line_x + circle_radius * sinf(theta);
    p.z = line_z + circle_radius * (1 - cosf(theta));
    p.dx = cosf(theta), p.dz = sinf(theta);
    p.s = c.length * i / n;
    p.half_width = circle_half_width;
    c.loop.push_back(p);
  }
  for (float s = -pad_behind; s <= line_x - gate_x + runout; s += 1) {
    course_point p = {};
    p.x = gate_x + s, p.z = line_z, p.dx = 1, p.s = s;
    p.half_width = strip_half_width;
    c.spur.push_back(p);
  }
  return c;
}

// Side by side across the strip, every bike facing +x.
static void place_gate(track_timing *timing) {
  float heading = atan2f(-1.0f, -0.0f);
  for (int k = 0; k < gate_places; k++)
    timing->places.push_back({gate_x, 0, line_z + (k - (gate_places - 1) / 2.0f) * gate_spacing, heading});
}

static track_checkpoint checkpoint_at(float x, float z, float dx, float dz, float radius, const terrain *t) {
  return {radius, {x, terrain_height_at(t, x, z), z}, {dx * radius, 0, dz * radius}};
}

// Checkpoint 0 is the lap line, wide enough for every place's straight path; 1 to 7
// stand round the circle every 45 degrees, narrower than the strip's spread so that a
// bike running straight on past the line never grazes one; the holeshot gate halfway
// down the strip counts on the first lap only and ends no section.
static void place_checkpoints(const terrain *t, track_timing *timing) {
  timing->checkpoints.push_back(checkpoint_at(line_x, line_z, 1, 0, circle_half_width + 8, t));
  for (int k = 1; k < circle_gates; k++) {
    float theta = 2 * pi * k / circle_gates;
    timing->checkpoints.push_back(checkpoint_at(line_x + circle_radius * sinf(theta),
                                                line_z + circle_radius * (1 - cosf(theta)), cosf(theta),
                                                sinf(theta), circle_half_width + 4, t));
    timing->normal_lap.push_back(k);
  }
  timing->normal_lap.push_back(0);
  int holeshot_gate = (int)timing->checkpoints.size();
  timing->checkpoints.push_back(checkpoint_at(gate_x + holeshot, line_z, 1, 0, strip_half_width + 8, t));
  timing->first_lap = {holeshot_gate + 100000, 0};
}

static const char desc_text[] =
    "A flat test ground: a 16-place gate, a 500 ft straight to the lap line, then laps round a\n"
    "150 ft circle.\n";

int track_straight_add(vrk_archive *archive, track_built *built) {
  course c = straight_course();
  ground_design gd = {size_bits, cell_size, flat_land, 2, 8, 3, 2};
  track_ground ground;
  if (!ground_build(&gd, &c, &ground)) return 0;
  // Without a lighting file the game lights the track with its defaults.
  track_light_spec light = {{1, 1, 1}, {1, 1, 1}, {0.5f, 0.5f, 0.5f}, {0.2f, 0.2f, 0.2f}, {}, {}, 0, {}};
  ground_shade(&ground, &light);
  terrain *t = ground_terrain_new(&ground);
  track_timing timing;
  place_gate(&timing);
  place_checkpoints(t, &timing);
  ground_terrain_free(t);

  track_folder f = {folder, {}};
  byte_buffer b;
  int ok = terrain_hf_write(&ground, 1, &b) && track_folder_file(&f, "terrain.hf", b, 1) &&
           shading_write(&ground, 1, &b) && track_folder_file(&f, "shadingx2.ppm", b, 1) &&
           tilemap_write(&ground, &b) && track_folder_file(&f, "tilemap", b, 1) &&
           tileinfo_write(ground_tile_specs(0), &b) && track_folder_file(&f, "tileinfo", b, 0) &&
           timing_gates_write(&timing, &b) && track_folder_file(&f, "timing_gates", b, 0) &&
           desc_write("Straight Test", desc_text, &b) && track_folder_file(&f, "desc", b, 0);
  if (!ok || !track_folder_add(archive, &f)) return 0;
  built->folder = folder;
  // The gate pieces are the track's only statues.
  std::vector<std::string> shapes(timing.places.size(), startgate_shape_name);
  built->digest = track_digest_hex(&f, shapes, archive);
  built->lap_length = 0;
  for (size_t k = 0; k < timing.normal_lap.size(); k++) {
    const float *a = timing.checkpoints[timing.normal_lap[k]].centre;
    const float *e = timing.checkpoints[timing.normal_lap[(k + 1) % timing.normal_lap.size()]].centre;
    built->lap_length += hypotf(e[0] - a[0], e[2] - a[2]);
  }
  return 1;
}
