// The collision shapes every bike shares, as ".shp" files of "base.vrk": spheres in
// each part body's own frame (origin at the body's centre on the 250 rows, facing -z,
// +x to the rider's right). A bike on its side rests on a bar end, a foot peg and the
// crankcase cover; a thrown rider lands on head, shoulders and torso. Nothing but the
// frame reaches the ground while riding, and the seated rider touches no part.
#include <cstdio>
#include <string>

#include "databuild.h"

// One sphere: centre in the body frame (ft), radius (ft), and the contact's friction,
// spring (lbf/ft) and damping (lbf s/ft).
struct shape_ball {
  float x, y, z, radius, friction, spring, damping;
};

struct bike_shape_file {
  const char *name;  // data name in the archive
  const shape_ball *balls;
  int count;
};

// Metal parts slide; the rider grips and gives; tyres as the wheel's own ring contact.
#define METAL 0.4f, 20000.0f, 1000.0f
#define BODY 0.8f, 10000.0f, 600.0f
#define TYRE 1.0f, 25000.0f, 2500.0f

static const shape_ball frame_balls[] = {
    {0, -0.5f, -0.3f, 0.5f, METAL},       // crankcase
    {0.35f, -0.55f, -0.25f, 0.45f, METAL}, {-0.35f, -0.55f, -0.25f, 0.45f, METAL},  // crankcase covers
    {0, 0.55f, -1.0f, 0.45f, METAL},      // tank
    {0.45f, 0.3f, -0.75f, 0.35f, METAL},  {-0.45f, 0.3f, -0.75f, 0.35f, METAL},  // radiator shrouds
    {0, 0.6f, 0.6f, 0.4f, METAL},         // seat
    {0.4f, 0.5f, 1.2f, 0.35f, METAL},     {-0.4f, 0.5f, 1.2f, 0.35f, METAL},  // side panels
    {0, 0.75f, 1.9f, 0.3f, METAL},        // rear fender
    {0.6f, -0.55f, 0.58f, 0.15f, METAL},  {-0.6f, -0.55f, 0.58f, 0.15f, METAL},  // foot pegs
};

static const shape_ball fork_upper_balls[] = {
    {0, 0, 0, 0.35f, METAL},                                                    // triple clamps
    {0, 1.05f, 0.7f, 0.25f, METAL},                                             // bar clamp
    {0.6f, 1.1f, 0.72f, 0.2f, METAL},     {-0.6f, 1.1f, 0.72f, 0.2f, METAL},    // bar
    {1.15f, 1.145f, 0.753f, 0.2f, METAL}, {-1.15f, 1.145f, 0.753f, 0.2f, METAL},  // bar ends past the grips
};

static const shape_ball fork_lower_balls[] = {
    {0.42f, 0.2f, 0.1f, 0.15f, METAL},     {-0.42f, 0.2f, 0.1f, 0.15f, METAL},     // sliders
    {0.42f, -0.55f, -0.39f, 0.15f, METAL}, {-0.42f, -0.55f, -0.39f, 0.15f, METAL},  // axle lugs
    {0, 0.68f, -0.59f, 0.25f, METAL},                                               // front fender
};

static const shape_ball swingarm_balls[] = {
    {0.42f, 0.105f, -0.36f, 0.15f, METAL}, {-0.42f, 0.105f, -0.36f, 0.15f, METAL},
    {0.42f, -0.165f, 0.55f, 0.15f, METAL}, {-0.42f, -0.165f, 0.55f, 0.15f, METAL},
};

// Eight spheres of the tyre section around the axle (x), 45 degrees apart.
static const shape_ball front_wheel_balls[] = {
    {0, 0.8333f, 0, 0.3333f, TYRE},   {0, 0.5893f, 0.5893f, 0.3333f, TYRE},   {0, 0, 0.8333f, 0.3333f, TYRE},
    {0, -0.5893f, 0.5893f, 0.3333f, TYRE}, {0, -0.8333f, 0, 0.3333f, TYRE}, {0, -0.5893f, -0.5893f, 0.3333f, TYRE},
    {0, 0, -0.8333f, 0.3333f, TYRE},  {0, 0.5893f, -0.5893f, 0.3333f, TYRE},
};

static const shape_ball rear_wheel_balls[] = {
    {0, 0.75f, 0, 0.3333f, TYRE},     {0, 0.5303f, 0.5303f, 0.3333f, TYRE},   {0, 0, 0.75f, 0.3333f, TYRE},
    {0, -0.5303f, 0.5303f, 0.3333f, TYRE}, {0, -0.75f, 0, 0.3333f, TYRE},   {0, -0.5303f, -0.5303f, 0.3333f, TYRE},
    {0, 0, -0.75f, 0.3333f, TYRE},    {0, 0.5303f, -0.5303f, 0.3333f, TYRE},
};

// Around the rider body's neck, shoulder and hip points.
static const shape_ball rider_balls[] = {
    {0, 1.25f, -1.1f, 0.45f, BODY},                                            // head
    {0, 0.45f, -0.55f, 0.55f, BODY},                                           // chest
    {0, 0, 0, 0.55f, BODY},                                                    // torso
    {0, -0.5f, 0.6f, 0.5f, BODY},                                              // hips
    {0.556f, 0.58f, -0.65f, 0.25f, BODY}, {-0.556f, 0.58f, -0.65f, 0.25f, BODY},  // shoulders
};

#define SHAPE(file, balls) {file, balls, (int)(sizeof balls / sizeof balls[0])}
static const bike_shape_file bike_shape_files[] = {
    SHAPE("generic_frame.shp", frame_balls),       SHAPE("generic_fork_upper.shp", fork_upper_balls),
    SHAPE("generic_fork_lower.shp", fork_lower_balls), SHAPE("generic_swingarm.shp", swingarm_balls),
    SHAPE("front_wheel.shp", front_wheel_balls),   SHAPE("rear_wheel.shp", rear_wheel_balls),
    SHAPE("generic_rider.shp", rider_balls),
};

// The count, then one sphere a line: centre, radius, friction, spring, damping.
static byte_buffer shape_text(const bike_shape_file &file) {
  std::string text = std::to_string(file.count) + "\n";
  for (int i = 0; i < file.count; i++) {
    const shape_ball &b = file.balls[i];
    char line[160];
    snprintf(line, sizeof line, "%g %g %g %g %g %g %g\n", b.x, b.y, b.z, b.radius, b.friction, b.spring,
             b.damping);
    text += line;
  }
  return byte_buffer(text.begin(), text.end());
}

int content_bike_shapes_add(vrk_archive *archive) {
  for (const bike_shape_file &file : bike_shape_files)
    if (!vrk_add(archive, file.name, shape_text(file))) return 0;
  return 1;
}
