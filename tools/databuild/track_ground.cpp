// The land around a course: every height sample near the centre line takes the track's
// surface (ground line, jumps, berms) and blends back into the land over a shoulder;
// every tile corner takes its material (hard-pack on the racing line, loose dirt on the
// rest of the track, grass around it) and every tile the type with those corners. The
// heights go into 16-bit samples and come back out exactly as the game will load them.
#include <cmath>
#include <cstdlib>

#include "data/terrain.h"
#include "track_build.h"

// The nearest centre-line point of a height sample, refined onto the line between points.
struct sample_near {
  const std::vector<course_point> *path;  // loop or start straight; null: no course near
  int index;                              // the nearer of the two points bracketing it
  float distance2;                        // to that point, squared (square feet)
};

// The course's surface attributes at a sample, interpolated along the centre line.
struct surface_at {
  float lateral;  // feet to the right of the centre line
  float base, height, berm, half_width, line, s;
  float beyond;  // feet behind the start straight's first point, 0 elsewhere
  int on_spur;   // the start straight
};

static float smoothstep(float t) {
  t = t < 0 ? 0 : t > 1 ? 1 : t;
  return t * t * (3 - 2 * t);
}

static float lerp(float a, float b, float t) { return a + (b - a) * t; }

// Marks every sample within reach of each centre-line point with the nearest one.
static void nearest_points(const ground_design *d, const std::vector<course_point> &path, float reach_beyond,
                           std::vector<sample_near> *field) {
  int p = (2 << d->size_bits) + 1;
  float cell = d->cell_size;
  for (size_t k = 0; k < path.size(); k++) {
    const course_point *q = &path[k];
    float reach = q->half_width + reach_beyond;
    int i0 = (int)floorf((q->x - reach) / cell), i1 = (int)ceilf((q->x + reach) / cell);
    int j0 = (int)floorf((q->z - reach) / cell), j1 = (int)ceilf((q->z + reach) / cell);
    for (int j = j0 < 0 ? 0 : j0; j <= j1 && j < p; j++)
      for (int i = i0 < 0 ? 0 : i0; i <= i1 && i < p; i++) {
        float ex = i * cell - q->x, ez = j * cell - q->z, e2 = ex * ex + ez * ez;
        sample_near *n = &(*field)[(size_t)j * p + i];
        if (e2 > reach * reach || (n->path && n->distance2 <= e2)) continue;
        *n = {&path, (int)k, e2};
      }
  }
}

// Projects the point onto the line from path point a to the next one (along the loop).
static float along_fraction(const course_point *a, const course_point *b, float x, float z) {
  float lx = b->x - a->x, lz = b->z - a->z, l2 = lx * lx + lz * lz;
  if (l2 <= 0) return 0;
  return ((x - a->x) * lx + (z - a->z) * lz) / l2;
}

static surface_at surface_of(const sample_near *n, int loop, float x, float z) {
  const std::vector<course_point> &path = *n->path;
  int count = (int)path.size(), i = n->index;
  auto at = [&](int k) -> const course_point * {
    if (loop) return &path[(k % count + count) % count];
    return &path[k < 0 ? 0 : k >= count ? count - 1 : k];
  };
  // The centre line runs either side of the nearest point; take the side it lies on.
  // Behind the start straight's first point the pad ends square.
  const course_point *a = at(i), *b = at(i + 1);
  float f = along_fraction(a, b, x, z), beyond = 0;
  if (f < 0 && (loop || i > 0)) {
    a = at(i - 1), b = at(i);
    f = along_fraction(a, b, x, z);
  } else if (f < 0) {
    beyond = -f * hypotf(b->x - a->x, b->z - a->z);
  }
  f = f < 0 ? 0 : f > 1 ? 1 : f;
  surface_at s;
  float cx = lerp(a->x, b->x, f), cz = lerp(a->z, b->z, f);
  float dx = lerp(a->dx, b->dx, f), dz = lerp(a->dz, b->dz, f);
  // Right of the direction of travel (x, z) is (-z, x).
  s.lateral = (x - cx) * -dz + (z - cz) * dx;
  float length = sqrtf(dx * dx + dz * dz);
  if (length > 0) s.lateral /= length;
  s.base = lerp(a->base, b->base, f);
  s.height = lerp(a->height, b->height, f);
  s.berm = lerp(a->berm, b->berm, f);
  s.half_width = lerp(a->half_width, b->half_width, f);
  s.line = lerp(a->line, b->line, f);
  s.s = lerp(a->s, b->s, f);
  s.beyond = beyond;
  s.on_spur = !loop;
  return s;
}

// The surface across the track: level on the inside, rising on a concave curve to the
// berm's height at the outer edge and staying there over the lip.
static float surface_height(const surface_at *s, float lateral) {
  float w = s->half_width, outward = s->berm > 0 ? -lateral : lateral;
  float t = (outward + w) / (2 * w);
  t = t < 0 ? 0 : t > 1 ? 1 : t;
  return s->base + s->height + fabsf(s->berm) * t * t;
}

// How far outside the track's edge (and lip) a point lies; 0 or less on the track.
static float outside_edge(const ground_design *d, const surface_at *s) {
  float across = fabsf(s->lateral) - (s->half_width + d->lip);
  return across > s->beyond ? across : s->beyond;
}

static float ground_height(const ground_design *d, const surface_at *s, float land) {
  float edge = s->half_width + d->lip;
  float clamped = s->lateral > edge ? edge : s->lateral < -edge ? -edge : s->lateral;
  float core = surface_height(s, clamped), outside = outside_edge(d, s);
  if (outside <= 0) return core;
  return lerp(core, land, smoothstep(outside / d->shoulder));
}

static int material_of(const ground_design *d, const surface_at *s) {
  float reach = fabsf(s->lateral), outside = fmaxf(reach - s->half_width, s->beyond);
  if (s->beyond > 0) return outside <= d->dirt_margin ? material_dirt : material_grass;
  // The start pad is packed hard from behind the gate to well past it.
  if (s->on_spur && s->s < 30 && reach <= s->half_width - 4) return material_hardpack;
  if (fabsf(s->lateral - s->line) <= d->line_half_width) return material_hardpack;
  return outside <= d->dirt_margin ? material_dirt : material_grass;
}

// Hard-pack never meets grass inside one tile: a hard-pack corner next to a grass
// corner turns to dirt, so every tile has at most two materials, and those a pair
// that has transition tiles.
static void separate_materials(std::vector<int> *corners, int side) {
  std::vector<int> source = *corners;
  for (int b = 0; b <= side; b++)
    for (int a = 0; a <= side; a++) {
      if (source[(size_t)b * (side + 1) + a] != material_hardpack) continue;
      for (int v = b - 1; v <= b + 1; v++)
        for (int u = a - 1; u <= a + 1; u++)
          if (u >= 0 && v >= 0 && u <= side && v <= side &&
              source[(size_t)v * (side + 1) + u] == material_grass)
            (*corners)[(size_t)b * (side + 1) + a] = material_dirt;
    }
}

// Corner order (-x -z, +x -z, -x +z, +x +z) is the order of the name's digits, bit 3 first.
static const int corner_bits[4] = {8, 4, 2, 1};
static const int pair_a[2] = {material_grass, material_dirt}, pair_b[2] = {material_dirt, material_hardpack};

static int tile_for_corners(const int corners[4]) {
  if (corners[0] == corners[1] && corners[1] == corners[2] && corners[2] == corners[3]) return corners[0];
  for (int pair = 0; pair < 2; pair++) {
    int mask = 0, fits = 1;
    for (int k = 0; k < 4; k++) {
      if (corners[k] == pair_b[pair])
        mask |= corner_bits[k];
      else if (corners[k] != pair_a[pair])
        fits = 0;
    }
    if (fits) return 3 + pair * 14 + mask - 1;
  }
  return -1;
}

void ground_tile_corners(int type, int corners[4]) {
  if (type < 3) {
    for (int k = 0; k < 4; k++) corners[k] = type;
    return;
  }
  int pair = (type - 3) / 14, mask = (type - 3) % 14 + 1;
  for (int k = 0; k < 4; k++) corners[k] = mask & corner_bits[k] ? pair_b[pair] : pair_a[pair];
}

const char roost_texture_name[] = "@ground/roost.png";

std::string ground_tile_name(int type) {
  static const char *const stems[material_count] = {"dirt", "hardpack", "grass"};
  if (type < 3) return std::string("@ground/") + stems[type] + ".png";
  int corners[4];
  ground_tile_corners(type, corners);
  int pair = (type - 3) / 14;
  std::string name = std::string("@ground/") + stems[pair_a[pair]] + "-" + stems[pair_b[pair]] + "-";
  for (int k = 0; k < 4; k++) name += corners[k] == pair_b[pair] ? '1' : '0';
  return name + ".png";
}

std::vector<tile_spec> ground_tile_specs(int texturelist_form) {
  // Grip by material: hard-pack bites best, grass is slick and drags; each loses some
  // grip as the tyre slides faster. Dirt throws the most roost.
  static const tile_spec materials[material_count] = {
      {"", {{1.0f, 1}, {0.9f, 30}}, {{5, 15, 1}}, {"count=10 dig=1 r=122 g=94 b=68 size=0.3"}},
      {"", {{1.1f, 1}, {0.95f, 30}}, {{4, 12, 1}}, {"count=4 dig=0.5 r=160 g=134 b=102 size=0.2"}},
      {"", {{0.8f, 1}, {0.6f, 30}}, {{7, 20, 1}}, {"count=3 dig=0.5 r=86 g=112 b=52 size=0.35"}},
  };
  const std::string roost_texture = std::string(" texture=") + roost_texture_name;
  std::vector<tile_spec> specs;
  for (int type = 0; type < ground_tile_count; type++) {
    int corners[4], count[material_count] = {};
    ground_tile_corners(type, corners);
    for (int k = 0; k < 4; k++) count[corners[k]]++;
    // A mixed tile grips like the material on most of its corners; dirt on a tie.
    int m = material_dirt;
    for (int k = 0; k < material_count; k++)
      if (count[k] > count[m]) m = k;
    tile_spec spec = materials[m];
    spec.texture = ground_tile_name(type);
    for (std::string &roost : spec.roost) roost += roost_texture;
    if (texturelist_form) {
      spec.friction.resize(1);
      spec.rolling.resize(1);
      spec.roost.clear();
    }
    specs.push_back(spec);
  }
  return specs;
}

static void quantise(const std::vector<float> &heights, track_ground *out) {
  float low = heights[0], high = heights[0];
  for (float h : heights) low = h < low ? h : low, high = h > high ? h : high;
  out->height_min = floorf(low) - 1;
  out->height_max = ceilf(high) + 1;
  out->samples.resize(heights.size());
  double scale = 65535.0 / (out->height_max - out->height_min);
  for (size_t k = 0; k < heights.size(); k++)
    out->samples[k] = (uint16_t)lround((heights[k] - out->height_min) * scale);
}

int ground_build(const ground_design *d, const course *c, track_ground *out) {
  int p = (2 << d->size_bits) + 1, side = 1 << d->size_bits;
  *out = track_ground();
  out->size_bits = d->size_bits;
  out->cell_size = d->cell_size;
  std::vector<sample_near> field((size_t)p * p, sample_near{nullptr, 0, 0});
  float reach = d->lip + d->shoulder + d->cell_size;
  nearest_points(d, c->loop, reach, &field);
  nearest_points(d, c->spur, reach, &field);
  std::vector<float> heights((size_t)p * p);
  std::vector<int> corners((size_t)(side + 1) * (side + 1));
  for (int j = 0; j < p; j++)
    for (int i = 0; i < p; i++) {
      float x = i * d->cell_size, z = j * d->cell_size, land = d->land(x, z);
      const sample_near *n = &field[(size_t)j * p + i];
      int material = material_grass;
      float h = land;
      if (n->path) {
        surface_at s = surface_of(n, n->path == &c->loop, x, z);
        h = ground_height(d, &s, land);
        material = material_of(d, &s);
      }
      heights[(size_t)j * p + i] = h;
      if (!(i & 1) && !(j & 1)) corners[(size_t)(j / 2) * (side + 1) + i / 2] = material;
    }
  separate_materials(&corners, side);
  out->tiles.resize((size_t)side * side);
  for (int b = 0; b < side; b++)
    for (int a = 0; a < side; a++) {
      const int *row = &corners[(size_t)b * (side + 1) + a], *next = row + side + 1;
      int tile[4] = {row[0], row[1], next[0], next[1]};
      int type = tile_for_corners(tile);
      if (type < 0) return 0;
      out->tiles[(size_t)b * side + a] = (unsigned char)type;
    }
  quantise(heights, out);
  return 1;
}

terrain *ground_terrain_new(const track_ground *g) {
  terrain *t = (terrain *)calloc(1, sizeof(terrain));
  int p = track_ground_grid(g), side = track_ground_side(g);
  t->size_bits = g->size_bits;
  t->grid_size = p;
  t->cell_size = g->cell_size;
  t->tile_size = 2 * g->cell_size;
  t->extent = g->cell_size * (float)(p - 1);
  t->height_min = g->height_min;
  t->height_max = g->height_max;
  t->heights = (float *)malloc(sizeof(float) * p * p);
  for (size_t k = 0; k < (size_t)p * p; k++) t->heights[k] = track_ground_height(g, g->samples[k]);
  t->tilemap = (unsigned char *)malloc((size_t)side * side);
  for (size_t k = 0; k < (size_t)side * side; k++) t->tilemap[k] = g->tiles[k];
  return t;
}

void ground_terrain_free(terrain *t) {
  free(t->heights);
  free(t->tilemap);
  free(t);
}

// A number as the lighting file gives it to the game: written with "%f", read back.
static float as_written(float v) {
  char text[64];
  snprintf(text, sizeof text, "%f", (double)v);
  return strtof(text, nullptr);
}

void ground_shade(track_ground *g, const track_light_spec *spec) {
  terrain_light light;
  double length = 0;
  for (int k = 0; k < 3; k++) {
    light.sun_vector[k] = as_written(spec->sun_vector[k]);
    light.sun_color[k] = as_written(spec->sun_color[k]);
    light.ambient[k] = as_written(spec->ambient[k]);
    length += (double)light.sun_vector[k] * light.sun_vector[k];
  }
  // The loader makes the sun vector unit length in the same steps.
  length = sqrt(length);
  for (int k = 0; k < 3; k++) light.sun_vector[k] = (float)(light.sun_vector[k] / length);
  terrain *t = ground_terrain_new(g);
  int p = track_ground_grid(g);
  g->shading.resize((size_t)p * p * 3);
  for (int j = 0; j < p; j++)
    for (int i = 0; i < p; i++) terrain_shade_vertex(t, &light, i, j, &g->shading[((size_t)j * p + i) * 3]);
  ground_terrain_free(t);
}
