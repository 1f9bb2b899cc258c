// The two wheels, each centred on its axle (the x axis): knobby tyre, rim with a
// reflective coat, hub, crossed spokes and the brake disc (and the sprocket at the
// back), plus a plain variant for the distance with a disc where the spokes were.
#include <cmath>

#include "content_bike_layout.h"

struct wheel_shape {
  const char *name;    // data name of the full model
  float outer;         // radius over the knobs: the rig's ring plus tyre radius
  float rim;           // radius of the rim's bead seat
  float tyre_half;     // half the tyre's width at its widest
  float rim_half;      // half the rim's width
  float disc_x;        // side of the brake disc
  float disc_radius;   // outer radius of the disc
  int sprocket;        // 1: the chain's sprocket on the left
};

static const wheel_shape wheel_shapes[] = {
    {"front_wheel", 0.8333333f + 0.3333333f, 0.875f, 0.17f, 0.11f, -0.3f, 0.43f, 0},
    {"rear_wheel", 0.75f + 0.3333333f, 0.75f, 0.2f, 0.13f, 0.3f, 0.38f, 1},
};

constexpr int full_sides = 28, far_sides = 16, spoke_count = 32;  // facets round, spokes
static const float knob_height = 0.04f;
static const vec3 ex = {1, 0, 0};

static void tyre_add(part_mesh *m, const wheel_shape &w, int sides) {
  float carcass = w.outer - knob_height, bead = w.rim + 0.01f, wide = w.tyre_half;
  std::vector<float> profile = {-w.rim_half * 0.9f, bead,
                                -wide,              (w.rim + carcass) / 2,
                                -wide * 0.9f,       carcass - 0.07f,
                                -wide * 0.55f,      carcass - 0.01f,
                                0.0f,               carcass,
                                wide * 0.55f,       carcass - 0.01f,
                                wide * 0.9f,        carcass - 0.07f,
                                wide,               (w.rim + carcass) / 2,
                                w.rim_half * 0.9f,  bead};
  lathe_add(m, {0, 0, 0}, ex, profile, sides, wheel_uv_tyre);
}

// Knobs in two staggered rows: one across the middle, then a pair on the shoulders.
static void knobs_add(part_mesh *m, const wheel_shape &w) {
  float centre = w.outer - knob_height / 2;
  for (int k = 0; k < full_sides; k++) {
    double t = 2 * M_PI * (k + 0.5) / full_sides;
    vec3 radial = {0, (float)std::cos(t), (float)std::sin(t)}, along = cross(ex, radial);
    float half_along = (float)(M_PI * w.outer / full_sides) * 0.6f;
    if (k % 2 == 0) {
      box_add(m, radial * centre, ex * (w.tyre_half * 0.4f), radial * (knob_height / 2), along * half_along,
              wheel_uv_knob);
    } else {
      for (float s = -1; s <= 1; s += 2)
        box_add(m, radial * (centre - 0.015f) + ex * (s * w.tyre_half * 0.72f), ex * (w.tyre_half * 0.22f),
                radial * (knob_height / 2), along * half_along, wheel_uv_knob);
    }
  }
}

// The rim's section round from its left face over the bead seats and back under the
// well; the reflective coat covers only the outer faces.
static std::vector<float> rim_profile(const wheel_shape &w, float grow, int whole) {
  float r = w.rim + grow, h = w.rim_half + grow;
  if (!whole) return {-h, r - 0.06f, -h, r + 0.015f, -h * 0.6f, r, h * 0.6f, r, h, r + 0.015f, h, r - 0.06f};
  return {-h, r - 0.06f, -h, r + 0.015f, -h * 0.6f, r, h * 0.6f, r, h, r + 0.015f, h, r - 0.06f, 0, r - 0.09f,
          -h, r - 0.06f};
}

// A flat ring square to the axle at x, facing -x (side -1) or +x (side 1).
static void annulus_add(part_mesh *m, float x, float inner, float outer, int side, int sides, uv_box box) {
  if (side < 0)
    lathe_add(m, {x, 0, 0}, ex, {0, inner, 0, outer}, sides, box);
  else
    lathe_add(m, {x, 0, 0}, ex, {0, outer, 0, inner}, sides, box);
}

static void hub_add(part_mesh *m, int sides) {
  lathe_add(m, {0, 0, 0}, ex,
            {-0.34f, 0.05f, -0.34f, 0.16f, -0.28f, 0.16f, -0.26f, 0.09f, 0.26f, 0.09f, 0.28f, 0.16f, 0.34f, 0.16f,
             0.34f, 0.05f},
            sides, wheel_uv_hub);
}

// Spokes from alternate hub flanges, each crossing its neighbours on the way out.
static void spokes_add(part_mesh *m, const wheel_shape &w) {
  for (int k = 0; k < spoke_count; k++) {
    double rim_angle = 2 * M_PI * k / spoke_count, hub_angle = rim_angle + (k % 4 < 2 ? 0.45 : -0.45);
    float side = k % 2 ? 0.3f : -0.3f, in = 0.15f, out = w.rim - 0.07f;
    vec3 hub = {side, in * (float)std::cos(hub_angle), in * (float)std::sin(hub_angle)};
    vec3 rim = {side * 0.12f, out * (float)std::cos(rim_angle), out * (float)std::sin(rim_angle)};
    tube_add(m, {hub, rim}, {0.01f, 0.01f}, 3, wheel_uv_spoke, 0);
  }
}

static void disc_add(part_mesh *m, const wheel_shape &w, int sides, int teeth) {
  float x = w.disc_x, t = 0.012f, in = 0.2f;
  annulus_add(m, x - t, in, w.disc_radius, -1, sides, wheel_uv_disc);
  annulus_add(m, x + t, in, w.disc_radius, 1, sides, wheel_uv_disc);
  lathe_add(m, {x, 0, 0}, ex, {-t, w.disc_radius, t, w.disc_radius}, sides, wheel_uv_disc);
  if (!w.sprocket || !teeth) return;
  float sx = -0.3f, r = 0.31f;
  annulus_add(m, sx - 0.015f, 0.12f, r, -1, teeth, wheel_uv_sprocket);
  annulus_add(m, sx + 0.015f, 0.12f, r, 1, teeth, wheel_uv_sprocket);
  for (int k = 0; k < teeth; k++) {
    double a = 2 * M_PI * k / teeth;
    vec3 radial = {0, (float)std::cos(a), (float)std::sin(a)};
    box_add(m, vec3{sx, 0, 0} + radial * (r + 0.02f), ex * 0.015f, radial * 0.025f, cross(ex, radial) * 0.018f,
            wheel_uv_sprocket);
  }
}

static km_model wheel_model(const wheel_shape &w, int far) {
  part_mesh rubber = part_mesh_new(6, 0.1f, 0.1f, 0.1f, 1), metal = part_mesh_new(40, 0.6f, 0.6f, 0.6f, 1);
  part_mesh coat = part_mesh_new(-1, 0.8f, 0.8f, 0.8f, 0.35f);
  int sides = far ? far_sides : full_sides;
  tyre_add(&rubber, w, sides);
  lathe_add(&metal, {0, 0, 0}, ex, rim_profile(w, 0, 1), sides, wheel_uv_rim);
  hub_add(&metal, far ? 8 : 12);
  if (far) {
    annulus_add(&metal, -0.02f, 0.15f, w.rim - 0.06f, -1, sides, wheel_uv_spoke);
    annulus_add(&metal, 0.02f, 0.15f, w.rim - 0.06f, 1, sides, wheel_uv_spoke);
    disc_add(&metal, w, sides, 0);
    return {0, "", {rubber.mesh, metal.mesh}};
  }
  knobs_add(&rubber, w);
  spokes_add(&metal, w);
  disc_add(&metal, w, 24, 16);
  lathe_add(&coat, {0, 0, 0}, ex, rim_profile(w, 0.004f, 0), sides, wheel_uv_rim);
  return {0, "", {rubber.mesh, metal.mesh, coat.mesh}};
}

void bike_wheel_models(std::vector<bike_model_file> *out) {
  for (const wheel_shape &w : wheel_shapes) {
    std::string name = w.name;
    out->push_back({name + ".km", wheel_model(w, 0)});
    // Taken from 32 ft on (2 to the 5th).
    out->push_back({name + "_lod5.km", wheel_model(w, 1)});
  }
}
