// Ostvane, the default track: an outdoor motocross track in a wooded valley. A wide
// start pad with a 40-place gate funnels into a long start straight and a bermed
// 180-degree first turn; the lap then winds through a small tabletop, a hairpin, a big
// double, a rhythm section of rollers, a step-up, whoops, a second tabletop, a small
// double and a fast back straight with a big tabletop before the flat sweeper onto the
// main straight. Heights, tiles, shading and every object are made here from the
// segment list below; nothing is drawn by hand.
#include <cmath>

#include "data/terrain.h"
#include "track_build.h"

constexpr int size_bits = 9;  // 512 x 512 tiles, 1025 x 1025 height samples
constexpr int gate_places = 40;

static const char folder[] = "ostvane";
static const float cell_size = 2.0f;     // the valley is 2048 ft across
static const float half_width = 13;      // the track is 26 ft wide
static const float gate_spacing = 3.2f;  // feet between gate places

// The lap, from where the start straight joins it, heading east. Turns: radius,
// degrees (+ right), berm height at the outer edge. The two straights of length 0
// are solved so the loop closes.
static const course_segment segments[] = {
    {segment_straight, 190, 0, 0, 0},  //  0 main straight
    {segment_turn, 0, 60, 180, 7},     //  1 first turn, a long right-hand berm
    {segment_straight, 130, 0, 0, 0},  //  2 small tabletop
    {segment_turn, 0, 45, -180, 6},    //  3 hairpin left
    {segment_straight, 420, 0, 0, 0},  //  4 the big double
    {segment_turn, 0, 55, 90, 6},      //  5
    {segment_straight, 170, 0, 0, 0},  //  6 rhythm section
    {segment_turn, 0, 50, -90, 5},     //  7
    {segment_straight, 230, 0, 0, 0},  //  8 step-up
    {segment_turn, 0, 50, 120, 6},     //  9
    {segment_straight, 170, 0, 0, 0},  // 10 whoops
    {segment_turn, 0, 60, 60, 4},      // 11
    {segment_straight, 200, 0, 0, 0},  // 12 tabletop
    {segment_turn, 0, 50, 65, 5},      // 13
    {segment_straight, 150, 0, 0, 0},  // 14 over the knoll
    {segment_turn, 0, 50, -65, 5},     // 15
    {segment_straight, 0, 0, 0, 0},    // 16 small double (solved)
    {segment_turn, 0, 55, -70, 5},     // 17
    {segment_straight, 120, 0, 0, 0},  // 18
    {segment_turn, 0, 45, 70, 6},      // 19
    {segment_straight, 100, 0, 0, 0},  // 20
    {segment_turn, 0, 55, 90, 5},      // 21
    {segment_straight, 0, 0, 0, 0},    // 22 back straight: big tabletop, rollers, lap line (solved)
    {segment_turn, 0, 80, 90, 0},      // 23 the flat sweeper onto the main straight
};

// Jumps: faces of 24 to 32 degrees, landings longer and flatter than the faces.
static const course_feature features[] = {
    {2, 35, feature_table, 4.0f, 26, 24, 16, 0},    // small tabletop out of the first turn
    {4, 140, feature_double, 8.5f, 30, 28, 18, 0},  // the big double
    {6, 25, feature_rollers, 3.2f, 0, 22, 0, 5},    // rhythm: five rollers
    {8, 50, feature_table, 5.5f, 32, 55, 10, 0},    // step-up onto a plateau
    {10, 30, feature_rollers, 1.6f, 0, 11, 0, 9},   // whoops
    {12, 45, feature_table, 6.0f, 27, 32, 18, 0},   // tabletop
    {16, 60, feature_double, 5.0f, 28, 18, 18, 0},  // small double
    {22, 190, feature_table, 7.0f, 28, 45, 18, 0},  // big tabletop on the back straight
    {22, 370, feature_rollers, 2.8f, 0, 24, 0, 4},  // rollers before the lap line
};

// The jumps a marshal watches: the big double, the step-up and the two tabletops.
static const int big_jumps[] = {1, 3, 5, 7};

// The valley: wooded hills rise around the edges, low rolls cross the floor and a
// knoll lifts the middle of the course.
static float ostvane_land(float x, float z) {
  float cx = (x - 1024) / 1024, cz = (z - 1024) / 1024, r = sqrtf(cx * cx + cz * cz);
  float rim = (r - 0.72f) / 0.4f;
  rim = rim < 0 ? 0 : rim > 1 ? 1 : rim;
  float hills = 80 * rim * rim * (3 - 2 * rim) * (0.6f + 0.8f * value_noise(x / 260, z / 260, 0, 3));
  float rolls =
      14 * (value_noise(x / 420, z / 420, 0, 1) - 0.5f) + 4 * (value_noise(x / 140, z / 140, 0, 2) - 0.5f);
  float kx = x - 1075, kz = z - 1265;
  float knoll = 18 * expf(-(kx * kx + kz * kz) / (2 * 160.0f * 160));
  return hills + rolls + knoll;
}

static course_design ostvane_design(void) {
  course_design d;
  d.start[0] = 635, d.start[1] = 665, d.heading = 0;
  d.segments.assign(segments, segments + sizeof segments / sizeof *segments);
  d.features.assign(features, features + sizeof features / sizeof *features);
  d.half_width = half_width;
  d.spur_length = 240;
  d.pad_behind = 30;
  d.gate_half_width = gate_places * gate_spacing / 2 + 3;
  d.funnel_length = 150;
  return d;
}

// A point beside the centre line: lateral feet to the right of p.
static void beside(const course_point *p, float lateral, float *x, float *z) {
  *x = p->x - p->dz * lateral;
  *z = p->z + p->dx * lateral;
}

// The light of the valley: a high afternoon sun in the south-west.
static track_light_spec ostvane_light(void) {
  track_light_spec light = {};
  const float sun[3] = {-0.42f, 0.76f, 0.50f};
  float length = sqrtf(sun[0] * sun[0] + sun[1] * sun[1] + sun[2] * sun[2]);
  for (int k = 0; k < 3; k++) light.sun_vector[k] = sun[k] / length;
  const float sun_color[3] = {1.0f, 0.96f, 0.88f}, ambient[3] = {0.42f, 0.45f, 0.52f},
              global[3] = {0.2f, 0.2f, 0.22f};
  for (int k = 0; k < 3; k++) {
    light.sun_color[k] = sun_color[k], light.ambient[k] = ambient[k], light.global_ambient[k] = global[k];
  }
  static const char *const faces[6] = {"sky-n.png", "sky-e.png", "sky-s.png",
                                       "sky-w.png", "sky-u.png", "sky-env.png"};
  for (int k = 0; k < 6; k++) light.sky[k] = std::string("@") + folder + "/" + faces[k];
  const float fog[3] = {0.80f, 0.86f, 0.92f};
  for (int k = 0; k < 3; k++) light.fog_colour[k] = fog[k];
  light.fog_density = 0.00025f;
  lens_flare_spec flare;
  const std::string glow = std::string("@") + folder + "/flare-glow.png",
                    ring = std::string("@") + folder + "/flare-ring.png";
  flare.elements = {
      {{0, 1}, {1, 0.95f, 0.85f}, 0.25f, glow},      {{0, 0.55f}, {0.5f, 0.6f, 0.9f}, 0.06f, ring},
      {{0, 0.2f}, {0.7f, 0.5f, 0.3f}, 0.03f, glow},  {{0, -0.35f}, {0.4f, 0.7f, 0.5f}, 0.09f, ring},
      {{0, -0.8f}, {0.6f, 0.5f, 0.8f}, 0.05f, glow},
  };
  for (int k = 0; k < 3; k++) flare.anchor[k] = light.sun_vector[k];
  light.flares.push_back(flare);
  return light;
}

// The starting gate: forty places side by side across the pad, every bike facing down
// the start straight.
static void place_gate(const course *c, track_timing *timing) {
  const course_point *line = course_spur_at(c, 0);
  float heading = atan2f(-line->dx, -line->dz);
  for (int k = 0; k < gate_places; k++) {
    float x, z;
    beside(line, (k - (gate_places - 1) / 2.0f) * gate_spacing, &x, &z);
    timing->places.push_back({x, 0, z, heading});
  }
}

// A gate across the course at p, facing along it.
static track_checkpoint checkpoint_at(const course_point *p, float radius, const terrain *t) {
  track_checkpoint g;
  g.radius = radius;
  g.centre[0] = p->x, g.centre[2] = p->z, g.centre[1] = terrain_height_at(t, p->x, p->z);
  g.direction[0] = p->dx * radius, g.direction[1] = 0, g.direction[2] = p->dz * radius;
  return g;
}

// The lap's timing gates: one past the end of every turn, one at the apex of every
// turn of 120 degrees or more and one half way along every long straight, in the order
// they are ridden, then the lap line near the end of the back straight, which is
// checkpoint 0. A holeshot gate on the start straight counts on the first lap only and
// ends no section. Their places along the loop are kept for the flaggers.
static void place_checkpoints(const course *c, const terrain *t, track_timing *timing,
                              std::vector<float> *at) {
  const float radius = half_width + 8;
  std::vector<float> s;
  for (size_t k = 0; k < c->segment_starts.size(); k++) {
    float start = c->segment_starts[k], length = c->segment_lengths[k];
    if (segments[k].kind == segment_turn) {
      s.push_back(fmodf(start + length + 25, c->length));
      if (fabsf(segments[k].degrees) >= 120) s.push_back(start + length / 2);
    } else if (length >= 250) {
      s.push_back(start + length / 2);
    }
  }
  for (size_t a = 0; a < s.size(); a++)
    for (size_t b = a + 1; b < s.size(); b++)
      if (s[b] < s[a]) std::swap(s[a], s[b]);
  float lap_line = c->segment_starts[22] + c->segment_lengths[22] - 40;
  timing->checkpoints.push_back(checkpoint_at(course_at(c, lap_line), radius, t));
  at->push_back(lap_line);
  for (float g : s) {
    timing->checkpoints.push_back(checkpoint_at(course_at(c, g), radius, t));
    at->push_back(g);
  }
  int holeshot = (int)timing->checkpoints.size();
  const course_point *spur = course_spur_at(c, 170);
  timing->checkpoints.push_back(checkpoint_at(spur, spur->half_width + 8, t));
  timing->first_lap.push_back(holeshot + 100000);
  for (int k = 1; k < holeshot; k++) {
    timing->first_lap.push_back(k);
    timing->normal_lap.push_back(k);
  }
  timing->first_lap.push_back(0);
  timing->normal_lap.push_back(0);
}

// The first timing gate past s: the one a rider heading for a jump at s is told about.
static int gate_after(const std::vector<float> &at, float s) {
  int best = 0;
  for (size_t k = 1; k < at.size(); k++)
    if (at[k] > s && (best == 0 || at[k] < at[best])) best = (int)k;
  return best;
}

// The starter stands in front of the gate's left end and walks off the pad once the
// gate has dropped; the lap board stands beside the lap line; a marshal at the take-off
// of every big jump waves while a rider is heading for it.
static void place_flaggers(const course *c, const std::vector<float> &at, track_flaggers *f) {
  const course_point *line = course_spur_at(c, 14);
  float x, z;
  beside(line, -(line->half_width - 5), &x, &z);
  f->starter_start[0] = x, f->starter_start[1] = 0, f->starter_start[2] = z;
  beside(line, -(line->half_width + 12), &x, &z);
  f->starter_end[0] = x, f->starter_end[1] = 0, f->starter_end[2] = z;
  f->starter_height = 7, f->starter_width_factor = 0.5f, f->starter_walk_time = 4;
  static const char *const starter[5] = {"starter-30", "starter-edge", "starter-down", "starter-walk",
                                         "starter-away"};
  for (int k = 0; k < 5; k++) f->starter_textures[k] = std::string("@flaggers/") + starter[k] + ".png";
  const course_point *lap = course_at(c, at[0]);
  beside(lap, half_width + 9, &x, &z);
  f->board[0] = x, f->board[1] = 0, f->board[2] = z;
  f->board_height = 7, f->board_width_factor = 0.5f;
  static const char *const board[4] = {"lapboard", "lapboard-halfway", "lapboard-last", "lapboard-finish"};
  for (int k = 0; k < 4; k++) f->board_textures[k] = std::string("@flaggers/") + board[k] + ".png";
  for (int k : big_jumps) {
    const course_feature *j = &features[k];
    float s = c->segment_starts[j->segment] + j->offset;
    const course_point *p = course_at(c, s + 10);
    beside(p, half_width + 12, &x, &z);
    track_flagger g = {x, 0, z, 7, 0.5f, {gate_after(at, s), -1, -1, -1}, "", ""};
    g.texture_a = "@flaggers/marshal.png";
    g.texture_b = "@flaggers/marshal-waving.png";
    f->flaggers.push_back(g);
  }
}

// The side of a turn's outer edge: -1 left, +1 right.
static float outer_side(const course_point *p) { return p->berm > 0 ? -1.0f : 1.0f; }

// Round bales along the outside of every bermed turn, behind the berm's lip.
static void place_bales(const course *c, std::vector<track_statue> *statues) {
  for (size_t k = 0; k < c->segment_starts.size(); k++) {
    const course_segment *g = &segments[k];
    if (g->kind != segment_turn || g->berm < 5) continue;
    float arc_radius = g->radius + half_width + 6;
    float step = 4.6f * g->radius / arc_radius;  // 4.6 ft apart on the outer ring
    for (float s = 0.15f * c->segment_lengths[k]; s < 0.85f * c->segment_lengths[k]; s += step) {
      const course_point *p = course_at(c, c->segment_starts[k] + s);
      float x, z;
      beside(p, outer_side(p) * (half_width + 6), &x, &z);
      statues->push_back(
          {x, 0, z, atan2f(-p->dz, p->dx), haybale_model_name, haybale_texture_name, haybale_shape_name});
    }
  }
}

// A banner on its poles beside the course at p.
static track_billboard banner(const course_point *p, float lateral, const char *name) {
  float x, z;
  beside(p, lateral, &x, &z);
  return {x, 0, z, 8, 256.0f / 128, std::string("@scenery/") + name};
}

// 1 when no point of the loop lies within the reach of (x, z).
static int clear_of_loop(const course *c, float x, float z, float reach) {
  for (const course_point &p : c->loop)
    if ((p.x - x) * (p.x - x) + (p.z - z) * (p.z - z) < reach * reach) return 0;
  return 1;
}

// Banners along both sides of the start straight where the sweeper onto it leaves room,
// round the first turn, and the finish banners either side of the lap line.
static void place_banners(const course *c, float lap_line, std::vector<track_billboard> *out) {
  for (float s = 40; s <= 230; s += 38) {
    const course_point *p = course_spur_at(c, s);
    const char *name = (int)(s / 38) % 2 ? "banner-ostvane.png" : "banner-tarvex.png";
    for (float side : {-1.0f, 1.0f}) {
      track_billboard b = banner(p, side * (p->half_width + 14), name);
      if (clear_of_loop(c, b.x, b.z, half_width + 14)) out->push_back(b);
    }
  }
  for (float s = 20; s < c->segment_lengths[1]; s += 36)
    out->push_back(banner(course_at(c, c->segment_starts[1] + s), -(half_width + 16), "banner-ostvane.png"));
  for (float side : {-1.0f, 1.0f})
    out->push_back(banner(course_at(c, lap_line), side * (half_width + 12), "banner-finish.png"));
}

// A coarse map of where the course runs, to keep the trees off it.
struct clearance_map {
  int side;                         // cells per side
  float cell;                       // feet per cell
  std::vector<unsigned char> near;  // 1: within the clearance of the centre line
};

static void clear_around(clearance_map *m, const std::vector<course_point> &path, float clearance) {
  for (const course_point &p : path) {
    float reach = p.half_width + clearance;
    int i0 = (int)((p.x - reach) / m->cell), i1 = (int)((p.x + reach) / m->cell);
    int j0 = (int)((p.z - reach) / m->cell), j1 = (int)((p.z + reach) / m->cell);
    for (int j = j0; j <= j1; j++)
      for (int i = i0; i <= i1; i++) {
        float dx = (i + 0.5f) * m->cell - p.x, dz = (j + 0.5f) * m->cell - p.z;
        if (i >= 0 && j >= 0 && i < m->side && j < m->side && dx * dx + dz * dz <= reach * reach)
          m->near[(size_t)j * m->side + i] = 1;
      }
  }
}

// Woods: spruce and birch on a jittered grid, thick on the valley's rim and in copses
// on its floor, never within 45 ft of the track's edge; each tinted a little.
static void place_trees(const course *c, float extent, std::vector<track_billboard> *out) {
  clearance_map m = {(int)(extent / 10), 10, {}};
  m.near.assign((size_t)m.side * m.side, 0);
  clear_around(&m, c->loop, 45);
  clear_around(&m, c->spur, 45);
  const float spacing = 36;
  int n = (int)(extent / spacing);
  for (int j = 1; j < n; j++)
    for (int i = 1; i < n; i++) {
      uint32_t h = track_hash((uint32_t)(j * 4099 + i) ^ 0x7f4a7c15u);
      float x = (i + ((h & 255) / 255.0f - 0.5f) * 0.9f) * spacing;
      float z = (j + ((h >> 8 & 255) / 255.0f - 0.5f) * 0.9f) * spacing;
      float cx = x / extent - 0.5f, cz = z / extent - 0.5f, r = sqrtf(cx * cx + cz * cz) * 2;
      float copse = value_noise(x / 220, z / 220, 0, 9), rim = (r - 0.74f) / 0.12f;
      float density = fmaxf(copse > 0.66f ? 0.7f : 0, rim < 0 ? 0 : rim > 1 ? 0.8f : 0.8f * rim);
      if (copse < 0.3f) density *= 0.4f;  // clearings even on the rim
      if ((h >> 16 & 1023) / 1023.0f >= density) continue;
      if (m.near[(size_t)(int)(z / m.cell) * m.side + (int)(x / m.cell)]) continue;
      uint32_t k = track_hash(h);
      int birch = (k & 7) < 3;
      float height = (birch ? 30 : 36) + (k >> 3 & 15) * 1.2f;
      char tint[16];
      snprintf(tint, sizeof tint, "#%02x%02x%02x#", 215 + (k >> 7 & 31), 220 + (k >> 12 & 31),
               205 + (k >> 17 & 31));
      out->push_back({x, 0, z, height, 0.5f,
                      std::string(tint) + (birch ? "@scenery/birch.png" : "@scenery/spruce.png")});
    }
}

// Ruts worn along the racing line through every bermed turn, damp patches on the
// insides of the hairpins, the lap line chalked across the track.
static void place_decals(const course *c, float lap_line, std::vector<track_decal> *out) {
  for (size_t k = 0; k < c->segment_starts.size(); k++) {
    const course_segment *g = &segments[k];
    if (g->kind != segment_turn || g->berm < 5) continue;
    for (float s = 6; s < c->segment_lengths[k] - 6; s += 10) {
      const course_point *p = course_at(c, c->segment_starts[k] + s);
      float x, z;
      beside(p, p->line, &x, &z);
      out->push_back({x, z, atan2f(p->dx, p->dz), 12, 0.5f, "@scenery/ruts.png"});
    }
    if (fabsf(g->degrees) >= 180) {
      const course_point *p = course_at(c, c->segment_starts[k] + c->segment_lengths[k] / 2);
      float x, z;
      beside(p, -outer_side(p) * (half_width - 4), &x, &z);
      out->push_back({x, z, 0.7f * k, 14, 1.3f, "@scenery/damp.png"});  // each turned its own way
    }
  }
  const course_point *p = course_at(c, lap_line);
  out->push_back({p->x, p->z, atan2f(p->dx, p->dz), 2.0f, 2 * half_width / 2.0f, "@scenery/line.png"});
}

// Feet from gate to gate around a normal lap.
static float lap_length(const track_timing *timing) {
  float total = 0;
  size_t n = timing->normal_lap.size();
  for (size_t k = 0; k < n; k++) {
    const float *a = timing->checkpoints[timing->normal_lap[k] % 100000].centre;
    const float *b = timing->checkpoints[timing->normal_lap[(k + 1) % n] % 100000].centre;
    total += hypotf(b[0] - a[0], b[2] - a[2]);
  }
  return total;
}

static const char desc_text[] =
    "A valley motocross track: a 40-place gate, a long start straight into a bermed first turn,\n"
    "tabletops, a big double, a rhythm section, a step-up, whoops and a fast back straight.\n";

int track_ostvane_add(vrk_archive *archive, track_built *built) {
  course_design design = ostvane_design();
  course c;
  if (!course_trace(&design, &c)) return 0;
  course_follow_land(&c, ostvane_land, 200);
  ground_design gd = {size_bits, cell_size, ostvane_land, 3, 26, 4.5f, 2};
  track_ground ground;
  if (!ground_build(&gd, &c, &ground)) return 0;
  track_light_spec light = ostvane_light();
  ground_shade(&ground, &light);
  terrain *t = ground_terrain_new(&ground);

  track_timing timing;
  std::vector<float> gates_at;
  place_gate(&c, &timing);
  place_checkpoints(&c, t, &timing, &gates_at);
  track_flaggers flaggers;
  place_flaggers(&c, gates_at, &flaggers);
  std::vector<track_statue> statues;
  place_bales(&c, &statues);
  std::vector<track_billboard> billboards;
  place_banners(&c, gates_at[0], &billboards);
  place_trees(&c, t->extent, &billboards);
  std::vector<track_decal> decals;
  place_decals(&c, gates_at[0], &decals);
  ground_terrain_free(t);

  track_folder f = {folder, {}};
  byte_buffer b;
  int ok = terrain_hf_write(&ground, 0, &b) && track_folder_file(&f, "terrain.hf", b, 0) &&
           terrain_png_write(&ground, &b) && track_folder_file(&f, "terrain.png", b, 0) &&
           shading_write(&ground, 1, &b) && track_folder_file(&f, "shadingx2.ppm", b, 1) &&
           tilemap_write(&ground, &b) && track_folder_file(&f, "tilemap", b, 0) &&
           tileinfo_write(ground_tile_specs(0), &b) && track_folder_file(&f, "tileinfo", b, 0) &&
           decals_write(decals, &b) && track_folder_file(&f, "decals", b, 0) &&
           timing_gates_write(&timing, &b) && track_folder_file(&f, "timing_gates", b, 0) &&
           billboards_write(billboards, &b) && track_folder_file(&f, "billboards", b, 0) &&
           statues_write(statues, &b) && track_folder_file(&f, "statues", b, 0) &&
           flaggers_write(&flaggers, &b) && track_folder_file(&f, "flaggers", b, 0) &&
           lighting_write(&light, &b) && track_folder_file(&f, "lighting", b, 0) &&
           desc_write("Ostvane", desc_text, &b) && track_folder_file(&f, "desc", b, 0) &&
           track_lines_add(&design, &c, &ground, &timing, &f);
  if (!ok || !track_folder_add(archive, &f) || !sky_textures_add(archive, folder, light.sun_vector)) return 0;
  // The gate pieces come first among the statues, then the file's own.
  std::vector<std::string> shapes(timing.places.size(), startgate_shape_name);
  for (const track_statue &s : statues) shapes.push_back(s.shape);
  built->folder = folder;
  built->digest = track_digest_hex(&f, shapes, archive);
  built->lap_length = lap_length(&timing);
  return 1;
}
