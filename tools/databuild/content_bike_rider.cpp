// The rider: the skinned body (torso, arms, legs, gloves, boots), the first-person
// body (the same without the chest and shoulders), the back number and the helmet.
// The body is modelled in the rider body's frame in the bind pose the drawing's
// bones start from: arms straight out along x at shoulder height, legs straight down,
// every bone frame the identity at the nine rest points of the bike definitions.
#include <cmath>

#include "content_bike_layout.h"

// Bones in the drawing's order.
enum {
  bone_forearm_left,
  bone_forearm_right,
  bone_upper_arm_left,
  bone_upper_arm_right,
  bone_shin_left,
  bone_shin_right,
  bone_thigh_left,
  bone_thigh_right,
  bone_torso,
  bone_count
};

// Which bones a vertex may follow, chosen by where it lies along its part.
enum { part_torso, part_arm, part_leg };

// The rest points the bones turn about (bind pose, rider body frame).
// Hands at the grip points, feet at the peg points, the bones' far ends.
static const float hand_x = 2.606f, shoulder_y = 0.875f, hip_x = 0.269f, knee_y = -2.208f, foot_y = -3.909f;

// 0 below `from`, 1 above `to`, straight in between.
static float ramp(float v, float from, float to) {
  float t = (v - from) / (to - from);
  return t < 0 ? 0 : t > 1 ? 1 : t;
}

static void rider_weigh(int part, vec3 p, float *w) {
  int left = p.x < 0;
  if (part == part_arm) {
    float ax = std::fabs(p.x), onto_arm = ramp(ax, 0.5f, 0.68f), onto_forearm = ramp(ax, 1.36f, 1.56f);
    w[bone_torso] = 1 - onto_arm;
    w[left ? bone_upper_arm_left : bone_upper_arm_right] = onto_arm * (1 - onto_forearm);
    w[left ? bone_forearm_left : bone_forearm_right] = onto_arm * onto_forearm;
  } else if (part == part_leg) {
    float onto_leg = ramp(-p.y, 0.7f, 1.0f), onto_shin = ramp(-p.y, -knee_y - 0.13f, -knee_y + 0.13f);
    w[bone_torso] = 1 - onto_leg;
    w[left ? bone_thigh_left : bone_thigh_right] = onto_leg * (1 - onto_shin);
    w[left ? bone_shin_left : bone_shin_right] = onto_leg * onto_shin;
  } else {
    // The seat of the pants follows the thighs a little, each side its own.
    float onto_legs = 0.5f * ramp(-p.y, 0.7f, 1.12f);
    float l = onto_legs * ramp(-p.x, -0.2f, 0.2f), r = onto_legs * ramp(p.x, -0.2f, 0.2f);
    w[bone_thigh_left] = l;
    w[bone_thigh_right] = r;
    w[bone_torso] = 1 - l - r;
  }
}

// Torso sections from the crotch up to the collar: height, half width, half depth,
// centre z (front is -z).
static const float torso_sections[][4] = {
    {-1.14f, 0.12f, 0.1f, 0.03f}, {-1.05f, 0.3f, 0.22f, 0.03f}, {-0.88f, 0.4f, 0.28f, 0.04f},
    {-0.55f, 0.37f, 0.25f, 0.02f}, {-0.1f, 0.4f, 0.27f, 0.0f},  {0.35f, 0.48f, 0.31f, -0.02f},
    {0.72f, 0.53f, 0.28f, 0.0f},   {0.95f, 0.46f, 0.23f, 0.02f}, {1.1f, 0.26f, 0.18f, 0.03f},
    {1.22f, 0.15f, 0.14f, 0.02f},  {1.32f, 0.13f, 0.12f, 0.02f},
};
enum { torso_section_count = sizeof torso_sections / sizeof torso_sections[0], torso_waist = 4 };

static part_mesh gear_mesh(void) { return part_mesh_new(8, 0.12f, 0.12f, 0.12f, 1, bone_count, rider_weigh); }

// The torso's rings from section `first` to `last`, capped at both ends.
static void torso_add(part_mesh *m, int first, int last, int sides) {
  std::vector<ring> rings;
  for (int i = first; i <= last; i++) {
    const float *s = torso_sections[i];
    rings.push_back({{0, s[0], s[3]}, {s[1], 0, 0}, {0, 0, -s[2]}});
  }
  float span = rider_uv_torso.y0 - rider_uv_torso.y1;
  uv_box box = rider_uv_torso;
  box.y0 = rider_uv_torso.y0 - span * first / (torso_section_count - 1);
  box.y1 = rider_uv_torso.y0 - span * last / (torso_section_count - 1);
  m->part = part_torso;
  rings_add(m, rings, sides, box, 1, 1);
}

static void arm_add(part_mesh *m, float s, int sides) {
  const float station[][2] = {{0.46f, 0.18f}, {0.62f, 0.175f}, {0.85f, 0.16f}, {1.15f, 0.14f}, {1.36f, 0.125f},
                              {1.456f, 0.12f}, {1.56f, 0.125f}, {1.85f, 0.115f}, {2.15f, 0.1f},  {2.46f, 0.085f}};
  std::vector<vec3> path;
  std::vector<float> radii;
  for (const auto &st : station) {
    path.push_back({s * st[0], shoulder_y, 0});
    radii.push_back(st[1]);
  }
  m->part = part_arm;
  tube_add(m, path, radii, sides, rider_uv_arm, 1);
  // The fist round the grip, which runs along z through the hand in this pose.
  tube_add(m, {{s * 2.42f, shoulder_y, 0}, {s * hand_x, shoulder_y + 0.01f, 0}, {s * 2.76f, shoulder_y, 0}},
           {0.09f, 0.125f, 0.1f}, sides, rider_uv_glove, 1);
}

static void leg_add(part_mesh *m, float s, int sides) {
  const float station[][2] = {{-0.72f, 0.25f}, {-1.0f, 0.245f}, {-1.5f, 0.215f}, {-1.95f, 0.19f},
                              {knee_y, 0.2f},   {-2.45f, 0.17f},  {-2.75f, 0.15f}};
  std::vector<vec3> path;
  std::vector<float> radii;
  for (const auto &st : station) {
    path.push_back({s * hip_x, st[0], st[0] == knee_y ? -0.03f : 0.0f});
    radii.push_back(st[1]);
  }
  m->part = part_leg;
  tube_add(m, path, radii, sides, rider_uv_leg, 1);
  // Boot: the shaft to the ankle, then the foot forward along -z with its sole a
  // little under the foot point, where the peg carries it.
  tube_add(m, {{s * hip_x, -2.55f, 0}, {s * hip_x, -3.2f, 0}, {s * hip_x, -3.72f, 0.02f}},
           {0.17f, 0.155f, 0.13f}, sides, rider_uv_boot, 1);
  const vec3 ex = {1, 0, 0}, ey = {0, 1, 0}, ez = {0, 0, 1};
  box_add(m, {s * hip_x, foot_y, -0.1f}, ex * 0.11f, ey * 0.075f, ez * 0.29f, rider_uv_boot);
}

static km_model body_model(int first_person, int sides) {
  int limb_sides = sides * 5 / 8;
  part_mesh m = gear_mesh();
  // In first person the camera sits at the neck: only the waist down and the arms.
  torso_add(&m, 0, first_person ? torso_waist - 1 : torso_section_count - 1, sides);
  for (float s = -1; s <= 1; s += 2) {
    arm_add(&m, s, limb_sides);
    leg_add(&m, s, limb_sides);
  }
  return {bone_count, "rider", {m.mesh}};
}

// The back number on the jersey between the shoulder blades, following the back.
static km_model rider_plate_model(void) {
  part_mesh m = part_mesh_new(16, 0.2f, 0.2f, 0.2f, 1, bone_count, rider_weigh);
  m.part = part_torso;
  const int rows = 4, cols = 5;
  std::vector<vec3> grid;
  for (int i = 0; i < rows; i++) {
    float y = 0.05f + 0.6f * i / (rows - 1);
    // The torso section at this height, between its neighbours.
    int k = 0;
    while (k + 2 < torso_section_count && torso_sections[k + 1][0] < y) k++;
    const float *a = torso_sections[k], *b = torso_sections[k + 1];
    float t = (y - a[0]) / (b[0] - a[0]);
    float w = a[1] + (b[1] - a[1]) * t, d = a[2] + (b[2] - a[2]) * t, cz = a[3] + (b[3] - a[3]) * t;
    for (int j = 0; j < cols; j++) {
      float x = -0.3f + 0.6f * j / (cols - 1), across = x / w;
      grid.push_back({x, y, cz + d * std::sqrt(std::fmax(0.0f, 1 - across * across)) + 0.02f});
    }
  }
  // Rows run up and columns to the right, so it faces back; the image top is the top.
  surface_add(&m, grid, rows, cols, {0, 1, 1, 0});
  return {bone_count, "rider", {m.mesh}};
}

// Helmet shell sections from the rim up to the crown: height, half width, half depth,
// centre z; the helmet's origin is the neck point and it looks along -z.
static const float shell_sections[][4] = {
    {0.02f, 0.22f, 0.26f, 0.02f},  {0.06f, 0.3f, 0.36f, 0.0f},    {0.2f, 0.37f, 0.44f, -0.03f},
    {0.38f, 0.4f, 0.47f, -0.05f},  {0.55f, 0.39f, 0.45f, -0.05f}, {0.7f, 0.34f, 0.39f, -0.04f},
    {0.82f, 0.25f, 0.29f, -0.03f}, {0.89f, 0.12f, 0.15f, -0.02f}, {0.91f, 0.0f, 0.0f, -0.02f},
};

static std::vector<ring> shell_rings(float grow) {
  std::vector<ring> rings;
  for (const auto &s : shell_sections)
    rings.push_back({{0, s[0], s[3]}, {s[1] * grow, 0, 0}, {0, 0, -s[2] * grow}});
  return rings;
}

static km_model helmet_model(int sides) {
  part_mesh shell = part_mesh_new(48, 0.5f, 0.5f, 0.5f, 1), dark = part_mesh_new(8, 0.1f, 0.1f, 0.1f, 1);
  part_mesh gloss = part_mesh_new(-1, 1, 1, 1, 0.22f), lens_coat = part_mesh_new(-1, 1, 0.9f, 0.8f, 0.5f);
  rings_add(&shell, shell_rings(1), sides, helmet_uv_shell, 0, 0);
  // The padding inside the rim, a shallow dome seen from below.
  rings_add(&dark, {{{0, 0.02f, 0.02f}, {0.22f, 0, 0}, {0, 0, 0.26f}}, {{0, 0.14f, 0.0f}, {0.02f, 0, 0}, {0, 0, 0.02f}}},
            sides, helmet_uv_strap, 0, 0);
  // Chin bar jutting forward and down.
  tube_add(&shell, {{0, 0.16f, -0.38f}, {0, 0.15f, -0.52f}, {0, 0.2f, -0.64f}}, {0.2f, 0.16f, 0.07f}, sides / 2,
           helmet_uv_visor, 1);
  // Goggle strap round the shell, the lens over the eye port and the peak above it.
  std::vector<ring> strap;
  for (float y : {0.36f, 0.46f, 0.56f}) {
    float w = 0.415f, d = 0.49f;
    strap.push_back({{0, y, -0.05f}, {w, 0, 0}, {0, 0, -d}});
  }
  rings_add(&dark, strap, sides, helmet_uv_strap, 0, 0);
  std::vector<vec3> lens;
  const int lens_rows = 3, lens_cols = 7;
  for (int i = 0; i < lens_rows; i++)
    for (int j = 0; j < lens_cols; j++) {
      double phi = 0.95 - 1.9 * j / (lens_cols - 1);
      float y = 0.38f + 0.16f * i / (lens_rows - 1);
      lens.push_back({0.43f * (float)std::sin(phi), y, -0.05f - 0.52f * (float)std::cos(phi)});
    }
  surface_add(&dark, lens, lens_rows, lens_cols, helmet_uv_lens);
  surface_add(&lens_coat, lens, lens_rows, lens_cols, helmet_uv_lens);
  std::vector<vec3> peak;
  const int peak_rows = 3, peak_cols = 6;
  for (int i = 0; i < peak_rows; i++)
    for (int j = 0; j < peak_cols; j++) {
      float x = -0.3f + 0.6f * j / (peak_cols - 1), t = (float)i / (peak_rows - 1);
      peak.push_back({x, 0.7f + 0.08f * t - 0.25f * x * x, -0.36f - 0.36f * t});
    }
  sheet_add(&shell, peak, peak_rows, peak_cols, 0.02f, helmet_uv_visor);
  rings_add(&gloss, shell_rings(1.006f), sides, helmet_uv_shell, 0, 0);
  return {0, "", {shell.mesh, dark.mesh, gloss.mesh, lens_coat.mesh}};
}

void bike_rider_models(std::vector<bike_model_file> *out) {
  out->push_back({"rider_body.km", body_model(0, 16)});
  out->push_back({"rider_body_lod5.km", body_model(0, 8)});
  out->push_back({"rider_body_fp.km", body_model(1, 16)});
  out->push_back({"rider_plate.km", rider_plate_model()});
  out->push_back({"rider_head.km", helmet_model(16)});
  out->push_back({"rider_head_lod5.km", helmet_model(8)});
}
