// The chassis models of each make: frame (with tank, seat, shrouds, side panels,
// engine and exhaust), fork upper (clamps, outer tubes, bars), fork lower (inner
// tubes, axle lugs, guards and the front fender), swingarm, and the plates that carry
// the race number. Each is built in its own body's frame, the body's centre at the
// origin, facing -z with +x to the rider's right, exactly where the rig puts it.
#include <cmath>
#include <cstring>

#include "content_bike_layout.h"

// What sets the makes apart in shape.
struct make_shape {
  const char *stem;
  int two_stroke;      // expansion chamber and a finned cylinder
  int twin_mufflers;   // a muffler each side
  float shroud_reach;  // how far the shrouds come forward, ft
  float muffler_end;   // z of the muffler's end cap in the frame body
};

static const make_shape make_shapes[] = {
    {"crf250", 0, 1, 1.62f, 1.95f}, {"kx250f", 0, 0, 1.55f, 2.02f}, {"rmz250", 0, 0, 1.58f, 2.0f},
    {"yz250f", 0, 0, 1.52f, 2.04f}, {"cr125", 1, 0, 1.6f, 1.98f},   {"kx125", 1, 0, 1.55f, 2.0f},
    {"rm125", 1, 0, 1.58f, 2.0f},   {"yz125", 1, 0, 1.52f, 2.02f},  {"125sx", 1, 0, 1.56f, 2.04f},
};

// The body positions of the rig (build frame): frame, fork upper, fork lower, swingarm.
static const vec3 frame_at = {0, 1.98f, 3.6f}, fork_upper_at = {0, 2.9f, 2.16f}, fork_lower_at = {0, 1.77f, 1.59f},
                  swingarm_at = {0, 1.34f, 4.99f}, pivot_at = {0, 1.58f, 4.17f}, front_axle_at = {0, 1.09f, 1.11f},
                  rear_axle_at = {0, 1.04f, 6.0f};
static const float fork_spacing = 0.8333333f;

static const vec3 ex = {1, 0, 0}, ey = {0, 1, 0}, ez = {0, 0, 1};

// The steering axis (up the fork) and the way the fork faces, square to it.
static vec3 steer_axis(void) { return unit(fork_upper_at - fork_lower_at); }
static vec3 steer_forward(void) { return cross(ex, steer_axis()) * -1.0f; }

// Materials: painted plastic, bare metal, rubber and vinyl, and a reflective coat.
static part_mesh plastic(void) { return part_mesh_new(24, 0.35f, 0.35f, 0.35f, 1); }
static part_mesh metal(void) { return part_mesh_new(40, 0.55f, 0.55f, 0.55f, 1); }
static part_mesh rubber(void) { return part_mesh_new(6, 0.08f, 0.08f, 0.08f, 1); }
static part_mesh chrome(void) { return part_mesh_new(-1, 0.8f, 0.8f, 0.8f, 0.3f); }

static km_model rigid(std::vector<part_mesh *> meshes) {
  km_model model = {0, "", {}};
  for (part_mesh *m : meshes)
    if (!m->mesh.triangles.empty()) model.meshes.push_back(m->mesh);
  return model;
}

// An octagon of half sizes w and h with its corners cut by c, counter-clockwise.
static std::vector<float> octagon(float w, float h, float c) {
  return {-w + c, -h, w - c, -h, w, -h + c, w, h - c, w - c, h, -w + c, h, -w, h - c, -w, -h + c};
}

static void frame_spars(part_mesh *m) {
  vec3 head = fork_upper_at - frame_at, axis = steer_axis();
  tube_add(m, {head - axis * 0.34f, head + axis * 0.36f}, {0.1f, 0.1f}, 10, bike_uv_alloy, 1);
  for (float s = -1; s <= 1; s += 2) {
    tube_add(m,
             {{s * 0.1f, 1.08f, -1.36f}, {s * 0.3f, 0.96f, -1.0f}, {s * 0.34f, 0.62f, -0.25f}, {s * 0.32f, 0.1f, 0.3f},
              {s * 0.3f, -0.4f, 0.5f}, {s * 0.26f, -0.82f, 0.3f}},
             {0.07f, 0.09f, 0.09f, 0.09f, 0.1f, 0.07f}, 6, bike_uv_alloy, 1);
    // Cradle under the engine, from the down tube back to the spar's foot.
    tube_add(m, {{0, -0.55f, -1.0f}, {s * 0.18f, -0.95f, -0.72f}, {s * 0.2f, -1.0f, 0.05f}, {s * 0.26f, -0.82f, 0.3f}},
             {0.06f, 0.06f, 0.06f, 0.06f}, 6, bike_uv_alloy, 0);
    tube_add(m, {{s * 0.3f, 0.6f, 0.15f}, {s * 0.22f, 0.72f, 1.75f}}, {0.045f, 0.04f}, 6, bike_uv_alloy, 1);
    tube_add(m, {{s * 0.3f, 0.05f, 0.45f}, {s * 0.22f, 0.66f, 1.45f}}, {0.04f, 0.035f}, 6, bike_uv_alloy, 1);
    // Foot pegs and their brackets.
    box_add(m, {s * 0.6f, -0.557f, 0.584f}, ex * 0.13f, ey * 0.03f, ez * 0.06f, bike_uv_engine);
    box_add(m, {s * 0.4f, -0.5f, 0.56f}, ex * 0.08f, ey * 0.08f, ez * 0.07f, bike_uv_alloy);
  }
  tube_add(m, {head - axis * 0.3f + ez * -0.05f, {0, 0.1f, -1.28f}, {0, -0.55f, -1.0f}}, {0.07f, 0.065f, 0.06f}, 8,
           bike_uv_alloy, 0);
}

static void frame_engine(part_mesh *m, const make_shape &make) {
  float lift = make.two_stroke ? 0.06f : 0;
  slab_add(m, {0, 0, 0}, ez, ey,
           {-0.85f, -0.45f + lift, -0.6f, -0.9f, 0.0f, -0.95f, 0.35f, -0.7f, 0.35f, -0.3f, 0.0f, -0.15f, -0.6f, -0.2f},
           0.56f, bike_uv_engine);
  lathe_add(m, {0.28f, -0.55f, -0.35f}, ex, {0.0f, 0.3f, 0.07f, 0.27f, 0.11f, 0.18f, 0.12f, 0.0f}, 14, bike_uv_engine);
  lathe_add(m, {-0.28f, -0.5f, -0.05f}, ex * -1.0f, {0.0f, 0.25f, 0.06f, 0.22f, 0.09f, 0.14f, 0.1f, 0.0f}, 12,
            bike_uv_engine);
  // Cylinder leaning forward, finned on the two-strokes; the head under the tank.
  vec3 up = unit({0, 0.5f, -0.17f}), back = cross(ex, up);
  vec3 base = {0, -0.25f, -0.55f};
  if (make.two_stroke) {
    for (int fin = 0; fin < 6; fin++)
      box_add(m, base + up * (0.06f + 0.075f * fin), ex * 0.22f, up * 0.02f, back * 0.2f, bike_uv_engine);
    box_add(m, base + up * 0.24f, ex * 0.15f, up * 0.24f, back * 0.14f, bike_uv_engine);
  } else {
    box_add(m, base + up * 0.25f, ex * 0.19f, up * 0.25f, back * 0.17f, bike_uv_engine);
    box_add(m, base + up * 0.58f, ex * 0.22f, up * 0.1f, back * 0.21f, bike_uv_engine);
  }
  // Radiators behind the shrouds, and the front sprocket.
  for (float s = -1; s <= 1; s += 2)
    box_add(m, {s * 0.32f, 0.18f, -1.12f}, ex * 0.06f, ey * 0.32f, ez * 0.2f, bike_uv_engine);
  lathe_add(m, {-0.33f, -0.55f, 0.12f}, ex * -1.0f, {0.0f, 0.12f, 0.03f, 0.12f, 0.03f, 0.0f}, 10, bike_uv_engine);
}

static void frame_exhaust(part_mesh *m, part_mesh *coat, const make_shape &make) {
  std::vector<vec3> pipe;
  std::vector<float> radii;
  if (make.two_stroke) {
    pipe = {{0, -0.02f, -0.8f},     {0.02f, -0.2f, -1.12f}, {0.08f, -0.55f, -1.12f}, {0.16f, -0.86f, -0.62f},
            {0.28f, -0.76f, -0.1f}, {0.36f, -0.36f, 0.35f}, {0.38f, 0.14f, 0.75f}, {0.38f, 0.3f, 0.95f}};
    radii = {0.07f, 0.1f, 0.16f, 0.19f, 0.17f, 0.11f, 0.06f, 0.05f};
  } else {
    pipe = {{0.05f, 0.22f, -0.95f}, {0.12f, 0.0f, -1.15f},  {0.22f, -0.45f, -1.05f}, {0.32f, -0.58f, -0.6f},
            {0.38f, -0.36f, 0.0f},  {0.4f, 0.1f, 0.5f},     {0.4f, 0.36f, 0.95f}};
    radii = {0.065f, 0.07f, 0.07f, 0.07f, 0.07f, 0.07f, 0.07f};
  }
  tube_add(m, pipe, radii, 8, bike_uv_pipe, 0);
  std::vector<float> coat_radii;
  for (float r : radii) coat_radii.push_back(r + 0.006f);
  tube_add(coat, pipe, coat_radii, 8, bike_uv_pipe, 0);
  for (float s = 1; s >= (make.twin_mufflers ? -1 : 1); s -= 2) {
    float end = make.muffler_end;
    std::vector<vec3> muffler = {{s * 0.4f, 0.34f, 0.9f},
                                 {s * 0.4f, 0.48f, 1.2f},
                                 {s * 0.39f, 0.62f, 1.6f},
                                 {s * 0.38f, 0.7f, end - 0.08f},
                                 {s * 0.38f, 0.72f, end}};
    std::vector<float> r = {0.08f, 0.15f, 0.15f, 0.14f, 0.1f};
    tube_add(m, muffler, r, 10, bike_uv_pipe, 1);
    if (s < 0)
      tube_add(m, {{0.32f, -0.58f, -0.6f}, {0, -0.78f, -0.3f}, {-0.38f, -0.42f, 0.1f}, {-0.4f, 0.34f, 0.92f}},
               {0.06f, 0.06f, 0.06f, 0.06f}, 8, bike_uv_pipe, 0);
  }
}

// Tank between the shrouds, seat from the tank to the fender, rear fender, shrouds and
// side panels, and the rear shock behind the engine.
static void frame_bodywork(part_mesh *m, part_mesh *vinyl, part_mesh *springs, const make_shape &make) {
  const float tank[][5] = {// z, centre y, half width, half height
                           {-1.44f, 0.7f, 0.04f, 0.04f}, {-1.36f, 0.62f, 0.26f, 0.26f}, {-1.0f, 0.56f, 0.34f, 0.36f},
                           {-0.66f, 0.58f, 0.28f, 0.33f}, {-0.54f, 0.6f, 0.05f, 0.05f}};
  std::vector<ring> rings;
  for (const auto &t : tank) rings.push_back({{0, t[1], t[0]}, {t[2], 0, 0}, {0, t[3], 0}});
  rings_add(m, rings, 10, bike_uv_tank, 1, 1);
  const float seat[][4] = {{-0.64f, 0.9f, 0.08f, 0.05f}, {-0.45f, 0.94f, 0.18f, 0.08f}, {0.0f, 0.93f, 0.22f, 0.09f},
                           {0.6f, 0.92f, 0.21f, 0.09f},  {1.3f, 0.92f, 0.18f, 0.08f},  {1.78f, 0.9f, 0.13f, 0.06f},
                           {1.86f, 0.89f, 0.05f, 0.03f}};
  rings.clear();
  for (const auto &t : seat) rings.push_back({{0, t[1], t[0]}, {t[2], 0, 0}, {0, t[3], 0}});
  rings_add(vinyl, rings, 10, bike_uv_seat, 1, 1);
  // Rear fender: rows back along z, columns from right to left so it faces up.
  std::vector<vec3> fender;
  const int rows = 5, cols = 7;
  for (int i = 0; i < rows; i++)
    for (int j = 0; j < cols; j++) {
      float z = 1.3f + 1.15f * i / (rows - 1), x = 0.26f - 0.52f * j / (cols - 1);
      fender.push_back({x, 0.78f + (z - 1.3f) * (z - 1.3f) * 0.12f - 0.9f * x * x, z});
    }
  sheet_add(m, fender, rows, cols, 0.02f, bike_uv_fender);
  for (float s = -1; s <= 1; s += 2) {
    float reach = make.shroud_reach;
    slab_add(m, {s * 0.42f, 0, 0}, ez, ey,
             {-reach, 0.05f, -1.05f, -0.25f, -0.55f, 0.25f, -0.6f, 0.72f, -1.3f, 0.82f, -reach - 0.02f, 0.55f}, 0.03f,
             bike_uv_shroud);
    slab_add(m, {s * 0.4f, 0, 0}, ez, ey, {0.7f, 0.0f, 1.6f, 0.25f, 1.72f, 0.76f, 0.8f, 0.82f, 0.62f, 0.45f}, 0.03f,
             bike_uv_plate);
  }
  // Airbox under the seat, between the side panels, filling the frame's rear.
  slab_add(vinyl, {0, 0, 0}, ez, ey, {0.1f, 0.05f, 0.7f, 0.15f, 1.2f, 0.55f, 1.15f, 0.82f, 0.2f, 0.84f, -0.15f, 0.5f},
           0.5f, bike_uv_seat);
  tube_add(springs, {{0, 0.5f, 0.25f}, {0, -0.55f, 0.58f}}, {0.11f, 0.11f}, 8, bike_uv_spring, 1);
  tube_add(m, {{0, 0.66f, 0.2f}, {0, -0.7f, 0.62f}}, {0.05f, 0.05f}, 6, bike_uv_alloy, 1);
}

static km_model frame_model(const make_shape &make) {
  part_mesh paint = plastic(), bare = metal(), vinyl = rubber(), springs = plastic(), coat = chrome();
  frame_spars(&bare);
  frame_engine(&bare, make);
  frame_exhaust(&bare, &coat, make);
  frame_bodywork(&paint, &vinyl, &springs, make);
  return rigid({&paint, &springs, &vinyl, &bare, &coat});
}

static km_model fork_upper_model(void) {
  part_mesh paint = plastic(), bare = metal(), black = rubber();
  vec3 a = steer_axis(), f = steer_forward();
  for (float s = -1; s <= 1; s += 2)
    tube_add(&black, {ex * (s * fork_spacing / 2) + a * 0.64f, ex * (s * fork_spacing / 2) - a * 1.05f},
             {0.095f, 0.095f}, 10, bike_uv_seat, 1);
  // Triple clamps square to the steering axis, and the stem between them.
  for (float t : {-0.38f, 0.6f})
    slab_add(&bare, a * t, ex, f, octagon(0.56f, 0.15f, 0.08f), 0.1f, bike_uv_alloy);
  tube_add(&bare, {a * -0.38f, a * 0.6f}, {0.06f, 0.06f}, 8, bike_uv_alloy, 0);
  const vec3 bar[] = {{-1.26f, 1.15f, 0.755f}, {-0.85f, 1.13f, 0.745f}, {-0.55f, 1.07f, 0.7f}, {-0.25f, 1.02f, 0.66f},
                      {0.25f, 1.02f, 0.66f},   {0.55f, 1.07f, 0.7f},    {0.85f, 1.13f, 0.745f}, {1.26f, 1.15f, 0.755f}};
  tube_add(&bare, std::vector<vec3>(bar, bar + 8), std::vector<float>(8, 0.045f), 8, bike_uv_alloy, 1);
  for (float s = -1; s <= 1; s += 2) {
    tube_add(&bare, {ex * (s * 0.14f) + a * 0.64f, {s * 0.14f, 1.0f, 0.64f}}, {0.045f, 0.04f}, 8, bike_uv_alloy, 1);
    tube_add(&black, {{s * 0.8f, 1.137f, 0.748f}, {s * 1.28f, 1.151f, 0.756f}}, {0.068f, 0.068f}, 8, bike_uv_seat, 1);
    // Clutch and brake levers ahead of the grips.
    vec3 root = {s * 0.82f, 1.16f, 0.68f}, tip = {s * 1.2f, 1.12f, 0.52f};
    vec3 along = (tip - root) * 0.5f;
    box_add(&bare, (root + tip) * 0.5f, along, ey * 0.025f, unit(cross(along, ey)) * 0.02f, bike_uv_alloy);
  }
  tube_add(&paint, {{-0.3f, 1.11f, 0.66f}, {0.3f, 1.11f, 0.66f}}, {0.07f, 0.07f}, 8, bike_uv_fender, 1);
  // The front number plate's background, ahead of the clamps and facing forward.
  slab_add(&paint, a * 0.62f + f * 0.22f, ex * -1.0f, a,
           {-0.4f, -0.36f, 0.4f, -0.36f, 0.46f, 0.28f, 0.3f, 0.44f, -0.3f, 0.44f, -0.46f, 0.28f}, 0.03f, bike_uv_plate);
  return rigid({&paint, &black, &bare});
}

static km_model fork_lower_model(void) {
  part_mesh paint = plastic(), bare = metal(), dark = rubber(), coat = chrome();
  vec3 a = steer_axis(), f = steer_forward(), axle = front_axle_at - fork_lower_at;
  vec3 back = f * -1.0f;
  for (float s = -1; s <= 1; s += 2) {
    vec3 leg = ex * (s * fork_spacing / 2);
    tube_add(&bare, {leg - a * 0.7f, leg + a * 0.45f}, {0.075f, 0.075f}, 10, bike_uv_fork_tube, 0);
    tube_add(&coat, {leg - a * 0.7f, leg + a * 0.45f}, {0.079f, 0.079f}, 10, bike_uv_fork_tube, 0);
    box_add(&bare, leg - a * 0.82f + f * 0.05f, ex * 0.075f, a * 0.15f, back * 0.13f, bike_uv_alloy);
    // Guard over the front of the inner tube, swept from the right side to the left.
    std::vector<vec3> guard;
    const int rows = 4, cols = 6;
    for (int i = 0; i < rows; i++)
      for (int j = 0; j < cols; j++) {
        double phi = 1.75 - 3.5 * j / (cols - 1);
        guard.push_back(leg + a * (-0.72f + 0.92f * i / (rows - 1)) + f * (0.115f * (float)std::cos(phi)) +
                        ex * (0.115f * (float)std::sin(phi)));
      }
    sheet_add(&paint, guard, rows, cols, 0.015f, bike_uv_fender);
  }
  tube_add(&bare, {axle - ex * 0.5f, axle + ex * 0.5f}, {0.045f, 0.045f}, 8, bike_uv_alloy, 1);
  box_add(&dark, axle + vec3{-0.31f, 0.27f, 0.27f}, ex * 0.06f, ey * 0.1f, ez * 0.08f, bike_uv_engine);
  // Front fender over the tyre: rows forward round the axle, columns left to right.
  std::vector<vec3> fender;
  const int rows = 8, cols = 5;
  for (int i = 0; i < rows; i++)
    for (int j = 0; j < cols; j++) {
      double alpha = -0.6 + 1.3 * i / (rows - 1);
      float x = -0.24f + 0.48f * j / (cols - 1), r = 1.3f - 0.7f * x * x;
      fender.push_back(axle + vec3{x, r * (float)std::cos(alpha), -r * (float)std::sin(alpha)});
    }
  sheet_add(&paint, fender, rows, cols, 0.02f, bike_uv_fender);
  return rigid({&paint, &dark, &bare, &coat});
}

static km_model swingarm_model(void) {
  part_mesh bare = metal(), dark = rubber();
  vec3 pivot = pivot_at - swingarm_at, axle = rear_axle_at - swingarm_at;
  vec3 d = unit(axle - pivot), up = cross(d, ex);
  float length = std::sqrt(dot(axle - pivot, axle - pivot));
  for (float s = -1; s <= 1; s += 2) {
    const float station[][4] = {{0.0f, 0.25f, 0.12f, 0.05f}, {0.3f, 0.4f, 0.12f, 0.05f},
                                {0.75f, 0.42f, 0.1f, 0.05f}, {1.0f, 0.42f, 0.075f, 0.045f}};
    std::vector<ring> rings;
    for (const auto &st : station) {
      vec3 c = pivot + d * (st[0] * length) + ex * (s * st[1]);
      rings.push_back({c, ex * st[3] + up * st[2], ex * -st[3] + up * st[2]});
    }
    rings_add(&bare, rings, 4, bike_uv_alloy, 1, 1);
    box_add(&bare, axle + ex * (s * 0.42f), ex * 0.05f, ey * 0.05f, ez * 0.06f, bike_uv_alloy);
  }
  tube_add(&bare, {pivot - ex * 0.36f, pivot + ex * 0.36f}, {0.07f, 0.07f}, 8, bike_uv_alloy, 1);
  box_add(&bare, pivot + d * (0.3f * length), ex * 0.38f, up * 0.06f, cross(ex, up) * 0.06f, bike_uv_alloy);
  tube_add(&bare, {axle - ex * 0.48f, axle + ex * 0.48f}, {0.04f, 0.04f}, 8, bike_uv_alloy, 1);
  box_add(&bare, pivot + vec3{0, -0.36f, 0.35f}, ex * 0.08f, ey * 0.06f, ez * 0.12f, bike_uv_alloy);
  // The chain's runs on the left, from the pivot back round the rear sprocket.
  for (float side = -1; side <= 1; side += 2) {
    vec3 from = pivot + vec3{-0.33f, side * 0.14f - 0.12f, -0.1f}, to = axle + ex * -0.33f + up * (side * 0.33f);
    vec3 along = (to - from) * 0.5f;
    vec3 across = unit(cross(ex, along)) * 0.022f;
    box_add(&dark, (from + to) * 0.5f, ex * 0.025f, across, along, bike_uv_engine);
  }
  box_add(&dark, axle + ex * 0.34f - d * 0.25f - up * 0.12f, ex * 0.05f, ey * 0.09f, ez * 0.08f, bike_uv_engine);
  return rigid({&dark, &bare});
}

// The number quads, a hair in front of the plate backgrounds of the frame and fork.
static km_model side_plates_model(void) {
  part_mesh m = part_mesh_new(16, 0.2f, 0.2f, 0.2f, 1);
  float x = 0.4f + 0.015f + 0.004f, z0 = 0.82f, z1 = 1.52f, y0 = 0.08f, y1 = 0.78f;
  quad_add_uv(&m, {x, y0, z1}, {x, y0, z0}, {x, y1, z0}, {x, y1, z1}, plate_uv);
  quad_add_uv(&m, {-x, y0, z0}, {-x, y0, z1}, {-x, y1, z1}, {-x, y1, z0}, plate_uv);
  return rigid({&m});
}

static km_model front_plate_model(void) {
  part_mesh m = part_mesh_new(16, 0.2f, 0.2f, 0.2f, 1);
  vec3 a = steer_axis(), f = steer_forward(), c = a * 0.66f + f * (0.22f + 0.015f + 0.004f);
  float w = 0.36f;
  quad_add_uv(&m, c + ex * w - a * w, c - ex * w - a * w, c - ex * w + a * w, c + ex * w + a * w, plate_uv);
  return rigid({&m});
}

void bike_part_models(const char *stem, std::vector<bike_model_file> *out) {
  const make_shape *make = &make_shapes[0];
  for (const make_shape &m : make_shapes)
    if (strcmp(m.stem, stem) == 0) make = &m;
  std::string s = stem;
  out->push_back({s + "_frame.km", frame_model(*make)});
  out->push_back({s + "_fork_upper.km", fork_upper_model()});
  out->push_back({s + "_fork_lower.km", fork_lower_model()});
  out->push_back({s + "_swingarm.km", swingarm_model()});
  out->push_back({s + "_side_plates.km", side_plates_model()});
  out->push_back({s + "_front_plate.km", front_plate_model()});
}
