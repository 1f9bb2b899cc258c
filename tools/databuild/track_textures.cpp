// The textures of the tracks, all drawn here: the ground tiles (dirt, hard-pack, grass
// and the transitions between them, each tiling seamlessly inside the margin the
// ground renderer leaves), the sky box with its environment map and lens flares, the
// banners, trees and ground decals, the flaggers' figures, the starting gate's steel
// and the hay bales' straw. Shapes are painted by their coverage of 4 x 4 sub-samples
// per pixel, and the only randomness is an integer hash, so every build makes the
// same bytes.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>

#include "track_build.h"

constexpr int tile_side = 64;   // pixels of a ground tile
constexpr int tile_margin = 4;  // pixels the ground renderer leaves unsampled on each side
constexpr int tile_period = tile_side - 2 * tile_margin;  // the pattern repeats inside the margin
constexpr int sky_side = 256;
constexpr int env_side = 128;
constexpr int sub = 4;  // sub-samples per pixel side

static const float pi = (float)M_PI;

// An RGBA image being painted, rows top first.
struct canvas {
  int width, height;
  std::vector<float> rgba;  // 0..1 per channel
};

static canvas canvas_new(int width, int height, float r, float g, float b, float a) {
  canvas c = {width, height, {}};
  for (int k = 0; k < width * height; k++) c.rgba.insert(c.rgba.end(), {r, g, b, a});
  return c;
}

typedef std::function<int(float x, float y)> shape_test;

// Paints the colour over the canvas where the shape covers it, by sub-sample coverage.
static void paint(canvas *c, const shape_test &inside, const float colour[4], float x0 = -1e9f,
                  float y0 = -1e9f, float x1 = 1e9f, float y1 = 1e9f) {
  int i0 = x0 < 0 ? 0 : (int)x0, j0 = y0 < 0 ? 0 : (int)y0;
  int i1 = x1 >= c->width ? c->width - 1 : (int)x1, j1 = y1 >= c->height ? c->height - 1 : (int)y1;
  for (int j = j0; j <= j1; j++)
    for (int i = i0; i <= i1; i++) {
      int covered = 0;
      for (int sy = 0; sy < sub; sy++)
        for (int sx = 0; sx < sub; sx++) covered += inside(i + (sx + 0.5f) / sub, j + (sy + 0.5f) / sub);
      if (!covered) continue;
      float a = colour[3] * covered / (sub * sub);
      float *p = &c->rgba[((size_t)j * c->width + i) * 4];
      for (int k = 0; k < 3; k++) p[k] = p[k] * (1 - a) + colour[k] * a;
      p[3] = p[3] + a * (1 - p[3]);
    }
}

// A capsule: the segment from (ax, ay) to (bx, by) widened by the radius.
static void paint_capsule(canvas *c, float ax, float ay, float bx, float by, float radius,
                          const float colour[4]) {
  auto inside = [=](float x, float y) {
    float lx = bx - ax, ly = by - ay, l2 = lx * lx + ly * ly;
    float t = l2 > 0 ? ((x - ax) * lx + (y - ay) * ly) / l2 : 0;
    t = t < 0 ? 0 : t > 1 ? 1 : t;
    float ex = x - ax - t * lx, ey = y - ay - t * ly;
    return (int)(ex * ex + ey * ey <= radius * radius);
  };
  paint(c, inside, colour, fminf(ax, bx) - radius - 1, fminf(ay, by) - radius - 1, fmaxf(ax, bx) + radius + 1,
        fmaxf(ay, by) + radius + 1);
}

static void paint_ellipse(canvas *c, float cx, float cy, float rx, float ry, const float colour[4]) {
  auto inside = [=](float x, float y) {
    float u = (x - cx) / rx, v = (y - cy) / ry;
    return (int)(u * u + v * v <= 1);
  };
  paint(c, inside, colour, cx - rx - 1, cy - ry - 1, cx + rx + 1, cy + ry + 1);
}

static void paint_rect(canvas *c, float x0, float y0, float x1, float y1, const float colour[4]) {
  auto inside = [=](float x, float y) { return (int)(x >= x0 && x < x1 && y >= y0 && y < y1); };
  paint(c, inside, colour, x0 - 1, y0 - 1, x1 + 1, y1 + 1);
}

// A polygon by the even-odd rule.
static void paint_polygon(canvas *c, const std::vector<float> &xy, const float colour[4]) {
  float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
  for (size_t k = 0; k < xy.size(); k += 2) {
    x0 = fminf(x0, xy[k]), x1 = fmaxf(x1, xy[k]);
    y0 = fminf(y0, xy[k + 1]), y1 = fmaxf(y1, xy[k + 1]);
  }
  auto inside = [&](float x, float y) {
    int in = 0;
    size_t n = xy.size() / 2;
    for (size_t a = 0, b = n - 1; a < n; b = a++) {
      float ax = xy[2 * a], ay = xy[2 * a + 1], bx = xy[2 * b], by = xy[2 * b + 1];
      if ((ay > y) != (by > y) && x < (bx - ax) * (y - ay) / (by - ay) + ax) in = !in;
    }
    return in;
  };
  paint(c, inside, colour, x0 - 1, y0 - 1, x1 + 1, y1 + 1);
}

// 1 inside radius 0.6, falling smoothly to 0 at radius 1.
static float smooth_fall(float r) {
  float t = (r - 0.6f) / 0.4f;
  t = t < 0 ? 0 : t > 1 ? 1 : t;
  return 1 - t * t * (3 - 2 * t);
}

static unsigned char to_byte(float v) {
  int b = (int)lroundf(v * 255);
  return (unsigned char)(b < 0 ? 0 : b > 255 ? 255 : b);
}

static int canvas_add_png(vrk_archive *archive, const canvas *c, const std::string &name, int alpha) {
  byte_buffer pixels, png;
  for (size_t k = 0; k < c->rgba.size(); k++)
    if (alpha || k % 4 != 3) pixels.push_back(to_byte(c->rgba[k]));
  int ok = alpha ? png_write_rgba(pixels.data(), c->width, c->height, &png)
                 : png_write_rgb(pixels.data(), c->width, c->height, &png);
  return ok && vrk_add(archive, name.c_str(), png);
}

// Noise: a hash with full avalanche, a value at each lattice point, and value noise
// smoothed between them.
uint32_t track_hash(uint32_t x) {
  x ^= x >> 16;
  x *= 0x7feb352du;
  x ^= x >> 15;
  x *= 0x846ca68bu;
  x ^= x >> 16;
  return x;
}

static float lattice(int x, int y, uint32_t seed) {
  return (track_hash((uint32_t)x * 0x9e3779b1u ^ track_hash((uint32_t)y ^ track_hash(seed))) & 0xffff) /
         65535.0f;
}

float value_noise(float x, float y, int period, uint32_t seed) {
  int ix = (int)floorf(x), iy = (int)floorf(y);
  float fx = x - ix, fy = y - iy;
  fx = fx * fx * (3 - 2 * fx), fy = fy * fy * (3 - 2 * fy);
  auto at = [&](int a, int b) {
    if (period) a = ((a % period) + period) % period, b = ((b % period) + period) % period;
    return lattice(a, b, seed);
  };
  float top = at(ix, iy) + (at(ix + 1, iy) - at(ix, iy)) * fx;
  float bottom = at(ix, iy + 1) + (at(ix + 1, iy + 1) - at(ix, iy + 1)) * fx;
  return top + (bottom - top) * fy;
}

// Layers of noise over one tile period, 28-pixel patches down to 7-pixel grit, 0..1;
// the coarse layer is weak, for a pattern that shows its period plainly would grid the
// ground.
static float tile_noise(int u, int v, uint32_t seed) {
  static const float weights[3] = {0.35f, 1.0f, 0.9f};
  float sum = 0, total = 0;
  for (int cell = 28, k = 0; cell >= 7; cell /= 2, k++) {
    float weight = weights[k];
    sum += weight * value_noise((u + 0.5f) / cell, (v + 0.5f) / cell, tile_period / cell, seed + k);
    total += weight;
  }
  return sum / total;
}

static float grain(int u, int v, uint32_t seed) {
  return lattice(((u % tile_period) + tile_period) % tile_period,
                 ((v % tile_period) + tile_period) % tile_period, seed ^ 0x51ed270bu);
}

// The colour of a material at a point of the tile pattern (u, v wrap at the period).
static void material_colour(int material, int u, int v, float rgb[3]) {
  static const float base[material_count][3] = {
      {0.47f, 0.35f, 0.25f},  // dirt: loose, brown
      {0.60f, 0.50f, 0.38f},  // hard-pack: pale, packed
      {0.27f, 0.43f, 0.18f},  // grass
  };
  float n = tile_noise(u, v, 11 + material * 7), g = grain(u, v, material);
  float shade;
  if (material == material_dirt) {
    shade = 0.70f + 0.55f * n + 0.25f * (g - 0.5f);
    if (g > 0.93f) shade += 0.25f;  // pebbles
  } else if (material == material_hardpack) {
    shade = 0.85f + 0.30f * n + 0.10f * (g - 0.5f);
    if (g < 0.05f) shade -= 0.20f;  // embedded stones
  } else {
    shade = 0.65f + 0.45f * n + 0.45f * (g - 0.5f);
  }
  for (int k = 0; k < 3; k++) rgb[k] = base[material][k] * shade;
  if (material == material_grass && g > 0.95f) rgb[0] += 0.12f, rgb[1] += 0.08f;  // dry straws
}

// A tile: its corners' materials blended along a ragged edge. The blend weight is the
// corners' bilinear mix plus a ragged offset smaller than the blend's reach, so an
// edge whose two corners agree shows only that material, as its neighbour does.
static int ground_tile_add(vrk_archive *archive, int type) {
  int corners[4];
  ground_tile_corners(type, corners);
  canvas c = canvas_new(tile_side, tile_side, 0, 0, 0, 1);
  // The blend always runs from the looser material to the firmer one, so that two
  // tiles sharing an edge offset it the same way.
  static const int firmness[material_count] = {1, 2, 0};  // dirt, hard-pack, grass
  int low = corners[0], high = corners[0];
  for (int k = 1; k < 4; k++) {
    if (firmness[corners[k]] < firmness[low]) low = corners[k];
    if (firmness[corners[k]] > firmness[high]) high = corners[k];
  }
  for (int y = 0; y < tile_side; y++)
    for (int x = 0; x < tile_side; x++) {
      int u = x - tile_margin, v = y - tile_margin;
      float fu = (u + 0.5f) / tile_period, fv = (v + 0.5f) / tile_period;
      fu = fu < 0 ? 0 : fu > 1 ? 1 : fu, fv = fv < 0 ? 0 : fv > 1 ? 1 : fv;
      float w[4] = {(1 - fu) * (1 - fv), fu * (1 - fv), (1 - fu) * fv, fu * fv}, mix = 0;
      for (int k = 0; k < 4; k++) mix += corners[k] == high && high != low ? w[k] : 0;
      float ragged = 0.55f * (tile_noise(u, v, 97) - 0.5f);
      float t = (mix + ragged - 0.5f) / 0.2f + 0.5f;
      t = t < 0 ? 0 : t > 1 ? 1 : t;
      float a[3], b[3];
      material_colour(low, u, v, a);
      material_colour(high, u, v, b);
      float *p = &c.rgba[((size_t)y * tile_side + x) * 4];
      for (int k = 0; k < 3; k++) p[k] = a[k] + (b[k] - a[k]) * t;
    }
  return canvas_add_png(archive, &c, ground_tile_name(type).substr(1), 0);
}

// Thrown dirt: a few lumps in a soft, ragged clump, pale grey so that each tile type's
// roost colour tints it.
static int roost_texture_add(vrk_archive *archive) {
  canvas c = canvas_new(32, 32, 0.8f, 0.8f, 0.8f, 0);
  for (int k = 0; k < 7; k++) {
    float angle = 2 * pi * lattice(k, 1, 91), r = 7 * lattice(k, 2, 91),
          shade = 0.6f + 0.4f * lattice(k, 3, 91);
    float lump[4] = {shade, shade, shade, 1};
    paint_ellipse(&c, 16 + r * cosf(angle), 16 + r * sinf(angle), 4 + 4 * lattice(k, 4, 91),
                  4 + 3 * lattice(k, 5, 91), lump);
  }
  return canvas_add_png(archive, &c, roost_texture_name + 1, 1);
}

int ground_textures_add(vrk_archive *archive) {
  for (int type = 0; type < ground_tile_count; type++)
    if (!ground_tile_add(archive, type)) return 0;
  return roost_texture_add(archive);
}

// The sky in a direction (unit vector, y up): a gradient from a pale horizon to a deep
// zenith, the sun and its glow, drifting clouds, and below the horizon a hazy band of
// distant hills and forest.
static void sky_colour(const float d[3], const float sun[3], float rgb[3]) {
  static const float horizon[3] = {0.80f, 0.86f, 0.92f}, zenith[3] = {0.25f, 0.47f, 0.82f};
  static const float hills[3] = {0.46f, 0.55f, 0.55f}, forest[3] = {0.22f, 0.32f, 0.22f};
  float elevation = asinf(d[1] < -1 ? -1 : d[1] > 1 ? 1 : d[1]);
  float azimuth = atan2f(d[2], d[0]);
  // The far hills' skyline, two to five degrees above the horizon, repeating every turn.
  float a = (azimuth + pi) / (2 * pi) * 24;
  float skyline = 0.025f + 0.060f * value_noise(a, 0.5f, 24, 5) + 0.010f * value_noise(a * 4, 0.5f, 96, 6);
  if (elevation < skyline) {
    float t = elevation < 0 ? 1 : 1 - elevation / skyline * 0.6f;
    for (int k = 0; k < 3; k++) rgb[k] = hills[k] + (forest[k] - hills[k]) * t * 0.5f;
    if (elevation < -0.02f) {
      float haze = expf(elevation * 8);
      for (int k = 0; k < 3; k++) rgb[k] = forest[k] + (hills[k] - forest[k]) * haze;
    }
    return;
  }
  float t = powf(elevation / (pi / 2), 0.45f);
  for (int k = 0; k < 3; k++) rgb[k] = horizon[k] + (zenith[k] - horizon[k]) * t;
  // Clouds on a layer above: their noise is read where the ray meets it.
  float px = d[0] / (d[1] + 0.08f), pz = d[2] / (d[1] + 0.08f);
  float cloud = 0;
  for (int k = 0; k < 4; k++) {
    float f = (float)(1 << k) * 1.3f;
    cloud += value_noise(px * f + 7, pz * f + 3, 0, 20 + k) / (float)(1 << k);
  }
  cloud = (cloud / 1.875f - 0.52f) * 3.0f;
  cloud = cloud < 0 ? 0 : cloud > 1 ? 1 : cloud;
  cloud *= 0.85f * (elevation < 0.05f ? elevation / 0.05f : 1);
  for (int k = 0; k < 3; k++) rgb[k] += (0.96f - rgb[k]) * cloud;
  float cosine = d[0] * sun[0] + d[1] * sun[1] + d[2] * sun[2];
  float angle = acosf(cosine < -1 ? -1 : cosine > 1 ? 1 : cosine);
  if (angle < 0.022f) {
    rgb[0] = rgb[1] = rgb[2] = 1;
    return;
  }
  float glow = 0.55f * expf(-angle / 0.09f) + 0.15f * expf(-angle / 0.5f);
  static const float warm[3] = {1.0f, 0.93f, 0.78f};
  for (int k = 0; k < 3; k++) rgb[k] += (warm[k] - rgb[k]) * (glow > 1 ? 1 : glow);
}

// The five faces as the sky box maps them: texture coordinates inset by 1/128, u and
// v running along the face as its corners lie.
static void sky_face_direction(int face, float a, float b, float d[3]) {
  float s = -1 + 2 * a, t = 1 - 2 * b;
  switch (face) {
    case 0: d[0] = s, d[1] = t, d[2] = -1; break;          // north
    case 1: d[0] = 1, d[1] = t, d[2] = s; break;           // east
    case 2: d[0] = -s, d[1] = t, d[2] = 1; break;          // south
    case 3: d[0] = -1, d[1] = t, d[2] = -s; break;         // west
    default: d[0] = s, d[1] = 1, d[2] = 1 - 2 * b; break;  // up
  }
  float length = sqrtf(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
  for (int k = 0; k < 3; k++) d[k] /= length;
}

static void unit(const float v[3], float out[3]) {
  float length = sqrtf(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  for (int k = 0; k < 3; k++) out[k] = v[k] / length;
}

static int sky_face_add(vrk_archive *archive, const std::string &name, int face, const float sun[3]) {
  canvas c = canvas_new(sky_side, sky_side, 0, 0, 0, 1);
  for (int y = 0; y < sky_side; y++)
    for (int x = 0; x < sky_side; x++) {
      float a = ((x + 0.5f) / sky_side - 1.0f / 128) * 128 / 126,
            b = ((y + 0.5f) / sky_side - 1.0f / 128) * 128 / 126;
      float d[3];
      sky_face_direction(face, a, b, d);
      sky_colour(d, sun, &c.rgba[((size_t)y * sky_side + x) * 4]);
    }
  return canvas_add_png(archive, &c, name, 0);
}

// The environment map: straight up at its centre, the horizon on the circle of radius
// 1/4 and straight down at radius 1/2, as reflections read it; the ground reflects
// green and brown.
static int environment_add(vrk_archive *archive, const std::string &name, const float sun[3]) {
  canvas c = canvas_new(env_side, env_side, 0, 0, 0, 1);
  for (int y = 0; y < env_side; y++)
    for (int x = 0; x < env_side; x++) {
      float ox = (x + 0.5f) / env_side - 0.5f, oz = (y + 0.5f) / env_side - 0.5f;
      float r = sqrtf(ox * ox + oz * oz), angle = 2 * pi * (r > 0.5f ? 0.5f : r);
      float d[3] = {r > 0 ? sinf(angle) * ox / r : 0, cosf(angle), r > 0 ? sinf(angle) * oz / r : 0};
      float *p = &c.rgba[((size_t)y * env_side + x) * 4];
      if (d[1] >= 0) {
        sky_colour(d, sun, p);
      } else {
        float n = value_noise(x / 6.0f, y / 6.0f, 0, 31);
        p[0] = 0.25f + 0.12f * n, p[1] = 0.30f + 0.10f * n, p[2] = 0.16f;
      }
      for (int k = 0; k < 3; k++) p[k] *= 0.8f;
    }
  return canvas_add_png(archive, &c, name, 0);
}

// Lens flares: a soft glow and a thin ring, white, their shape in the alpha.
static int flare_add(vrk_archive *archive, const std::string &name, int ring) {
  canvas c = canvas_new(64, 64, 1, 1, 1, 0);
  for (int y = 0; y < 64; y++)
    for (int x = 0; x < 64; x++) {
      float dx = (x + 0.5f) / 32 - 1, dy = (y + 0.5f) / 32 - 1, r = sqrtf(dx * dx + dy * dy);
      float a = ring ? expf(-powf((r - 0.8f) / 0.08f, 2)) * 0.8f : powf(fmaxf(0, 1 - r), 2.2f);
      c.rgba[((size_t)y * 64 + x) * 4 + 3] = r >= 1 ? 0 : a;
    }
  return canvas_add_png(archive, &c, name, 1);
}

int sky_textures_add(vrk_archive *archive, const std::string &folder, const float sun_vector[3]) {
  static const char *const faces[5] = {"sky-n.png", "sky-e.png", "sky-s.png", "sky-w.png", "sky-u.png"};
  float sun[3];
  unit(sun_vector, sun);
  for (int f = 0; f < 5; f++)
    if (!sky_face_add(archive, folder + "/" + faces[f], f, sun)) return 0;
  return environment_add(archive, folder + "/sky-env.png", sun) &&
         flare_add(archive, folder + "/flare-glow.png", 0) &&
         flare_add(archive, folder + "/flare-ring.png", 1);
}

// Block letters, 5 x 7, for the banners.
struct glyph {
  char letter;
  const char *rows[7];
};

static const glyph glyphs[] = {
    {'0', {".###.", "#...#", "#..##", "#.#.#", "##..#", "#...#", ".###."}},
    {'3', {"####.", "....#", "....#", ".###.", "....#", "....#", "####."}},
    {'A', {".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
    {'E', {"#####", "#....", "#....", "####.", "#....", "#....", "#####"}},
    {'F', {"#####", "#....", "#....", "####.", "#....", "#....", "#...."}},
    {'H', {"#...#", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
    {'I', {"#####", "..#..", "..#..", "..#..", "..#..", "..#..", "#####"}},
    {'M', {"#...#", "##.##", "#.#.#", "#.#.#", "#...#", "#...#", "#...#"}},
    {'N', {"#...#", "##..#", "##..#", "#.#.#", "#..##", "#..##", "#...#"}},
    {'O', {".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}},
    {'R', {"####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#"}},
    {'S', {".####", "#....", "#....", ".###.", "....#", "....#", "####."}},
    {'T', {"#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."}},
    {'V', {"#...#", "#...#", "#...#", "#...#", "#...#", ".#.#.", "..#.."}},
    {'X', {"#...#", "#...#", ".#.#.", "..#..", ".#.#.", "#...#", "#...#"}},
};

// The text centred on (cx, cy), each letter cell `scale` pixels a dot.
static void paint_text(canvas *c, const char *text, float cx, float cy, float scale, const float colour[4]) {
  int length = (int)strlen(text);
  float width = (length * 6 - 1) * scale, x0 = cx - width / 2, y0 = cy - 3.5f * scale;
  for (int k = 0; k < length; k++)
    for (const glyph &g : glyphs) {
      if (g.letter != text[k]) continue;
      for (int row = 0; row < 7; row++)
        for (int col = 0; col < 5; col++)
          if (g.rows[row][col] == '#') {
            float x = x0 + (k * 6 + col) * scale, y = y0 + row * scale;
            paint_rect(c, x, y, x + scale, y + scale, colour);
          }
    }
}

struct banner_style {
  const char *name;  // file in the scenery folder
  const char *text;
  float cloth[4], letters[4];
  int chequered;  // a chequered border top and bottom
};

static const banner_style banners[] = {
    {"banner-ostvane.png", "OSTVANE MX", {0.78f, 0.10f, 0.08f, 1}, {1, 1, 1, 1}, 0},
    {"banner-tarvex.png", "TARVEX", {0.08f, 0.20f, 0.62f, 1}, {1.0f, 0.82f, 0.10f, 1}, 0},
    {"banner-finish.png", "FINISH", {0.96f, 0.96f, 0.96f, 1}, {0.05f, 0.05f, 0.05f, 1}, 1},
};

// A cloth banner between two poles, 256 x 128 (textures are powers of two): the
// poles run to the ground.
static int banner_add(vrk_archive *archive, const std::string &folder, const banner_style *style) {
  static const float pole[4] = {0.55f, 0.55f, 0.58f, 1}, black[4] = {0.05f, 0.05f, 0.05f, 1};
  canvas c = canvas_new(256, 128, 0.5f, 0.5f, 0.5f, 0);
  paint_rect(&c, 6, 2, 12, 128, pole);
  paint_rect(&c, 244, 2, 250, 128, pole);
  paint_rect(&c, 12, 6, 244, 58, style->cloth);
  if (style->chequered)
    for (int k = 0; k < 29; k++) {
      paint_rect(&c, 12 + k * 8.0f, 6, 20 + k * 8.0f, 14, k & 1 ? style->cloth : black);
      paint_rect(&c, 12 + k * 8.0f, 50, 20 + k * 8.0f, 58, k & 1 ? black : style->cloth);
    }
  float scale = 220.0f / (strlen(style->text) * 6 - 1);
  paint_text(&c, style->text, 128, 32, scale < 5 ? scale : 5, style->letters);
  return canvas_add_png(archive, &c, folder + "/" + style->name, 1);
}

// A spruce: tiers of drooping boughs narrowing to the top, 128 x 256.
static int spruce_add(vrk_archive *archive, const std::string &name) {
  static const float trunk[4] = {0.30f, 0.20f, 0.12f, 1};
  canvas c = canvas_new(128, 256, 0.10f, 0.20f, 0.10f, 0);
  paint_rect(&c, 59, 200, 69, 256, trunk);
  for (int tier = 0; tier < 9; tier++) {
    float top = 8 + tier * 24.0f, bottom = top + 44, half = 10 + tier * 6.5f;
    float shade = 0.75f + 0.25f * lattice(tier, 1, 77);
    float needles[4] = {0.09f * shade, 0.24f * shade, 0.12f * shade, 1};
    std::vector<float> xy = {64, top};
    for (int k = 0; k <= 8; k++) {
      float f = k / 8.0f, droop = 6 * sinf(f * pi);
      xy.insert(xy.end(), {64 + half - 2 * half * f, bottom - droop + 4 * lattice(tier, k, 78)});
    }
    paint_polygon(&c, xy, needles);
  }
  return canvas_add_png(archive, &c, name, 1);
}

// A birch: a pale trunk with dark marks under a rounded, leafy crown, 128 x 256.
static int birch_add(vrk_archive *archive, const std::string &name) {
  static const float bark[4] = {0.88f, 0.86f, 0.80f, 1}, mark[4] = {0.12f, 0.12f, 0.10f, 1};
  canvas c = canvas_new(128, 256, 0.25f, 0.40f, 0.12f, 0);
  paint_rect(&c, 59, 110, 69, 256, bark);
  for (int k = 0; k < 10; k++) {
    float y = 120 + 13.0f * k + 6 * lattice(k, 2, 81);
    paint_rect(&c, 59 + 4 * lattice(k, 3, 81), y, 66 + 3 * lattice(k, 4, 81), y + 2.5f, mark);
  }
  for (int k = 0; k < 40; k++) {
    float angle = 2 * pi * lattice(k, 5, 82), r = 38 * sqrtf(lattice(k, 6, 82));
    float x = 64 + r * cosf(angle), y = 78 + r * 1.3f * sinf(angle), shade = 0.7f + 0.4f * lattice(k, 7, 82);
    float leaves[4] = {0.26f * shade, 0.46f * shade, 0.14f * shade, 1};
    paint_ellipse(&c, x, y, 18 + 8 * lattice(k, 8, 82), 15 + 6 * lattice(k, 9, 82), leaves);
  }
  return canvas_add_png(archive, &c, name, 1);
}

// Ground decals: tyre ruts (grooves along the length), a chalk line, a dark damp patch.
static int decals_textures_add(vrk_archive *archive, const std::string &folder) {
  canvas ruts = canvas_new(64, 256, 0.22f, 0.15f, 0.10f, 0);
  for (int y = 0; y < 256; y++)
    for (int x = 0; x < 64; x++) {
      float u = (x + 0.5f) / 64, v = (y + 0.5f) / 256;
      float groove = 0;
      for (float centre : {0.3f, 0.7f}) groove = fmaxf(groove, expf(-powf((u - centre) / 0.07f, 2)));
      float fade = fminf(1, fminf(v, 1 - v) * 6) * (0.55f + 0.45f * value_noise(v * 12, u * 2, 0, 41));
      ruts.rgba[((size_t)y * 64 + x) * 4 + 3] = 0.75f * groove * fade;
    }
  canvas line = canvas_new(64, 16, 0.96f, 0.96f, 0.93f, 0);
  for (int y = 0; y < 16; y++)
    for (int x = 0; x < 64; x++) {
      float edge = fminf((y + 0.5f) / 16, 1 - (y + 0.5f) / 16) * 2;
      float ragged = 0.25f + 0.5f * value_noise(x / 3.0f, y / 3.0f, 0, 43);
      line.rgba[((size_t)y * 64 + x) * 4 + 3] = edge > ragged ? 0.9f : 0;
    }
  canvas patch = canvas_new(64, 64, 0.18f, 0.12f, 0.08f, 0);
  for (int y = 0; y < 64; y++)
    for (int x = 0; x < 64; x++) {
      float dx = (x + 0.5f) / 32 - 1, dy = (y + 0.5f) / 32 - 1;
      float r = sqrtf(dx * dx + dy * dy) + 0.3f * (value_noise(x / 8.0f, y / 8.0f, 0, 44) - 0.5f);
      patch.rgba[((size_t)y * 64 + x) * 4 + 3] = 0.45f * smooth_fall(r);
    }
  return canvas_add_png(archive, &ruts, folder + "/ruts.png", 1) &&
         canvas_add_png(archive, &line, folder + "/line.png", 1) &&
         canvas_add_png(archive, &patch, folder + "/damp.png", 1);
}

int scenery_textures_add(vrk_archive *archive, const std::string &folder) {
  for (const banner_style &style : banners)
    if (!banner_add(archive, folder, &style)) return 0;
  return spruce_add(archive, folder + "/spruce.png") && birch_add(archive, folder + "/birch.png") &&
         decals_textures_add(archive, folder);
}

// A person seen from the front, 64 x 128 with the feet on the bottom row, holding
// whatever the pose gives in the hands.
enum {
  held_nothing,
  held_flag_down,
  held_flag_up,
  held_crossed,
  held_board_up,
  held_board_edge,
  held_board_down
};

struct figure_pose {
  const char *name;  // file in the flaggers folder
  float shirt[4];
  float left_hand[2];  // the figure's left, on the picture's right
  float right_hand[2];
  int walking;    // legs apart in a stride
  int held;       // held_*
  float flag[4];  // cloth colour; alpha 0 for a chequered cloth
};

static const float skin[4] = {0.86f, 0.67f, 0.52f, 1}, trousers[4] = {0.14f, 0.15f, 0.22f, 1};
static const float cap[4] = {0.12f, 0.12f, 0.12f, 1}, pole_grey[4] = {0.35f, 0.30f, 0.25f, 1};
static const float yellow[4] = {1.0f, 0.86f, 0.05f, 1}, flag_white[4] = {0.97f, 0.97f, 0.97f, 1};

static const figure_pose poses[] = {
    {"marshal.png", {0.95f, 0.45f, 0.08f, 1}, {44, 82}, {20, 82}, 0, held_flag_down, {1.0f, 0.86f, 0.05f, 1}},
    {"marshal-waving.png",
     {0.95f, 0.45f, 0.08f, 1},
     {46, 16},
     {20, 82},
     0,
     held_flag_up,
     {1.0f, 0.86f, 0.05f, 1}},
    {"starter-30.png", {0.92f, 0.92f, 0.90f, 1}, {44, 22}, {20, 22}, 0, held_board_up, {0, 0, 0, 1}},
    {"starter-edge.png", {0.92f, 0.92f, 0.90f, 1}, {36, 22}, {28, 22}, 0, held_board_edge, {0, 0, 0, 1}},
    {"starter-down.png", {0.92f, 0.92f, 0.90f, 1}, {44, 82}, {20, 82}, 0, held_board_down, {0, 0, 0, 1}},
    {"starter-walk.png", {0.92f, 0.92f, 0.90f, 1}, {44, 80}, {22, 76}, 1, held_board_down, {0, 0, 0, 1}},
    {"starter-away.png", {0.92f, 0.92f, 0.90f, 1}, {42, 84}, {22, 84}, 0, held_nothing, {0, 0, 0, 1}},
    {"lapboard.png",
     {0.10f, 0.30f, 0.65f, 1},
     {44, 82},
     {20, 82},
     0,
     held_flag_down,
     {0.10f, 0.62f, 0.20f, 1}},
    {"lapboard-halfway.png",
     {0.10f, 0.30f, 0.65f, 1},
     {44, 18},
     {20, 18},
     0,
     held_crossed,
     {0.10f, 0.62f, 0.20f, 1}},
    {"lapboard-last.png",
     {0.10f, 0.30f, 0.65f, 1},
     {46, 16},
     {20, 82},
     0,
     held_flag_up,
     {0.97f, 0.97f, 0.97f, 1}},
    {"lapboard-finish.png", {0.10f, 0.30f, 0.65f, 1}, {46, 16}, {20, 82}, 0, held_flag_up, {0, 0, 0, 0}},
};

// A flag on a pole from the hand upwards, its cloth flying to one side.
static void paint_flag_up(canvas *c, float hx, float hy, float side, const float cloth[4]) {
  float tx = hx + 2 * side, ty = hy - 14;
  paint_capsule(c, hx, hy + 4, tx, ty, 1.2f, pole_grey);
  std::vector<float> xy = {tx, ty, tx + 16 * side, ty + 3, tx + 15 * side, ty + 14, tx + 1 * side, ty + 12};
  if (cloth[3] > 0) {
    paint_polygon(c, xy, cloth);
    return;
  }
  static const float black[4] = {0.05f, 0.05f, 0.05f, 1};
  paint_polygon(c, xy, flag_white);
  for (int row = 0; row < 3; row++)
    for (int col = 0; col < 4; col++) {
      if ((row + col) & 1) continue;
      float x0 = tx + (1 + col * 3.7f) * side, y0 = ty + 2 + row * 3.8f + col * 0.4f;
      paint_rect(c, fminf(x0, x0 + 3.7f * side), y0, fmaxf(x0, x0 + 3.7f * side), y0 + 3.8f, black);
    }
}

static void paint_held(canvas *c, const figure_pose *pose) {
  const float *l = pose->left_hand, *r = pose->right_hand;
  static const float board_white[4] = {0.97f, 0.97f, 0.95f, 1}, digits[4] = {0.05f, 0.05f, 0.05f, 1};
  switch (pose->held) {
    case held_flag_down:
      paint_capsule(c, l[0], l[1] - 2, l[0] + 5, l[1] + 30, 1.2f, pole_grey);
      paint_capsule(c, l[0] + 2, l[1] + 6, l[0] + 4, l[1] + 22, 2.2f, pose->flag);
      break;
    case held_flag_up: paint_flag_up(c, l[0], l[1], 1, pose->flag); break;
    case held_crossed:
      paint_flag_up(c, l[0], l[1], -1, pose->flag);
      paint_flag_up(c, r[0], r[1], 1, yellow);
      break;
    case held_board_up:
      paint_rect(c, 12, 2, 52, 24, board_white);
      paint_text(c, "30", 32, 13, 2.2f, digits);
      break;
    case held_board_edge: paint_rect(c, 30, 2, 34, 24, board_white); break;
    case held_board_down: paint_rect(c, l[0] - 1, l[1] - 6, l[0] + 3, l[1] + 24, board_white); break;
    default: break;
  }
}

static int figure_add(vrk_archive *archive, const std::string &folder, const figure_pose *pose) {
  canvas c = canvas_new(64, 128, 0.5f, 0.5f, 0.5f, 0);
  float foot = pose->walking ? 9.0f : 4.0f;
  paint_capsule(&c, 28, 80, 32 - 4 - foot, 123, 4.5f, trousers);
  paint_capsule(&c, 36, 80, 32 + 4 + foot, 123, 4.5f, trousers);
  paint_capsule(&c, 32, 50, 32, 78, 9.5f, pose->shirt);
  // Arms: shoulder to elbow to hand, the elbow a little out from the straight line.
  const float shoulders[2][2] = {{40, 49}, {24, 49}}, *hands[2] = {pose->left_hand, pose->right_hand};
  for (int k = 0; k < 2; k++) {
    float sx = shoulders[k][0], sy = shoulders[k][1], hx = hands[k][0], hy = hands[k][1];
    float ex = (sx + hx) / 2 + (k ? -3.0f : 3.0f), ey = (sy + hy) / 2;
    paint_capsule(&c, sx, sy, ex, ey, 3.4f, pose->shirt);
    paint_capsule(&c, ex, ey, hx, hy, 3.0f, pose->shirt);
    paint_ellipse(&c, hx, hy, 2.8f, 2.8f, skin);
  }
  paint_ellipse(&c, 32, 35, 6.5f, 7.5f, skin);
  paint_ellipse(&c, 32, 29.5f, 7, 3.5f, cap);
  paint_held(&c, pose);
  return canvas_add_png(archive, &c, folder + "/" + pose->name, 1);
}

int flagger_textures_add(vrk_archive *archive) {
  for (const figure_pose &pose : poses)
    if (!figure_add(archive, "flaggers", &pose)) return 0;
  return 1;
}

// The starting gate's steel: a diamond tread plate, striped yellow and black along
// the edge that stands up in front of the wheel (the top rows).
int startgate_texture_add(vrk_archive *archive, const char *name) {
  canvas c = canvas_new(64, 64, 0, 0, 0, 1);
  for (int y = 0; y < 64; y++)
    for (int x = 0; x < 64; x++) {
      float *p = &c.rgba[((size_t)y * 64 + x) * 4];
      int du = (x + y) % 8, dv = (x - y + 64) % 8;
      float tread = (du == 0 || dv == 0) ? 0.08f : 0;
      float v = 0.48f + tread + 0.06f * (lattice(x, y, 61) - 0.5f);
      p[0] = v, p[1] = v, p[2] = v * 1.04f;
      if (y < 12) {
        int stripe = ((x + y) / 8) & 1;
        p[0] = stripe ? 0.08f : 0.95f, p[1] = stripe ? 0.08f : 0.78f, p[2] = stripe ? 0.08f : 0.06f;
      }
    }
  byte_buffer rgb, ppm;
  for (size_t k = 0; k < c.rgba.size(); k++)
    if (k % 4 != 3) rgb.push_back(to_byte(c.rgba[k]));
  return pnm_write_ppm(rgb.data(), 64, 64, &ppm) && vrk_add(archive, name, ppm);
}

// Straw for the round bales: fibres running around the bale (along u), the net wrap
// in faint bands, and weathered patches.
int haybale_texture_add(vrk_archive *archive, const char *name) {
  canvas c = canvas_new(128, 128, 0, 0, 0, 1);
  for (int y = 0; y < 128; y++)
    for (int x = 0; x < 128; x++) {
      float fibre = value_noise(x / 24.0f, y / 1.5f, 0, 71), patch = value_noise(x / 40.0f, y / 40.0f, 0, 72);
      float shade = 0.72f + 0.35f * fibre - 0.18f * patch;
      if (y % 16 < 2) shade += 0.10f;
      float *p = &c.rgba[((size_t)y * 128 + x) * 4];
      p[0] = 0.80f * shade, p[1] = 0.66f * shade, p[2] = 0.34f * shade;
    }
  return canvas_add_png(archive, &c, name, 0);
}
