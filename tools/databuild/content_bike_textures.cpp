// The base textures of the bikes and riders, 128 x 128 RGB, painted in integers: each
// make's graphics in its team colour, the wheels, the riding gear and the helmet. The
// areas follow content_bike_layout.h, so the plain skins fit the same models.
#include <cstdint>
#include <cstring>

#include "content_bike_layout.h"
#include "track_build.h"

constexpr int paint_side = 128;  // pixels per side of every base texture

struct colour {
  int r, g, b;
};

struct canvas {
  unsigned char rgb[paint_side * paint_side * 3];
};

static int clamp_byte(int v) { return v < 0 ? 0 : v > 255 ? 255 : v; }

// A little grain, the same at every build, so flat paint does not look printed.
static int grain(int x, int y, uint32_t seed, int amount) {
  return (int)(track_hash((uint32_t)(x + y * paint_side) ^ track_hash(seed)) % (uint32_t)(2 * amount + 1)) - amount;
}

static void put(canvas *c, int x, int y, colour k, int shade) {
  unsigned char *p = &c->rgb[((size_t)y * paint_side + x) * 3];
  p[0] = (unsigned char)clamp_byte(k.r + shade);
  p[1] = (unsigned char)clamp_byte(k.g + shade);
  p[2] = (unsigned char)clamp_byte(k.b + shade);
}

// Fills the pixel rectangle [x0, x1) x [y0, y1) of fractions of the side.
static void fill(canvas *c, float u0, float u1, float v0, float v1, colour k, int noise, uint32_t seed) {
  for (int y = (int)(v0 * paint_side); y < (int)(v1 * paint_side); y++)
    for (int x = (int)(u0 * paint_side); x < (int)(u1 * paint_side); x++) put(c, x, y, k, grain(x, y, seed, noise));
}

static int png_add(vrk_archive *archive, const char *name, const canvas &c) {
  byte_buffer png;
  return png_write_rgb(c.rgb, paint_side, paint_side, &png) && vrk_add(archive, name, png);
}

// One make's look: plastics, the graphic's two colours, the number plate background.
struct make_paint {
  const char *name;  // data name of the texture
  colour plastic, graphic, accent, plate;
};

static const colour white = {236, 236, 232}, black = {26, 26, 28};

static const make_paint make_paints[] = {
    {"crf250.png", {200, 22, 28}, white, black, white},
    {"kx250f.png", {92, 190, 32}, black, white, white},
    {"rmz250.png", {244, 206, 10}, {24, 44, 150}, white, {250, 226, 60}},
    {"yz250f.png", {22, 58, 182}, white, {250, 196, 0}, white},
    {"yz250f_se.png", white, {22, 58, 182}, {250, 196, 0}, white},
    {"cr125.png", {200, 22, 28}, black, white, white},
    {"kx125.png", {92, 190, 32}, white, black, white},
    {"rm125.png", {244, 206, 10}, black, {24, 44, 150}, {250, 226, 60}},
    {"yz125.png", {22, 58, 182}, {250, 196, 0}, white, white},
    {"125sx.png", {240, 108, 0}, black, white, white},
};

static void paint_bike(canvas *c, const make_paint &m) {
  uint32_t seed = track_hash((uint32_t)strlen(m.name) * 977u + (uint32_t)m.name[0]);
  fill(c, 0, 1, 0, 7.0f / 8, m.plastic, 3, seed);
  // The shroud graphic: a slanted band of the second colour edged with the accent,
  // and a darker sweep toward the lower edge.
  for (int y = 0; y < paint_side * 7 / 8; y++)
    for (int x = 0; x < paint_side / 2; x++) {
      int slant = y - (x - 32) / 4;
      if (slant >= 46 && slant < 82) put(c, x, y, slant < 50 || slant >= 78 ? m.accent : m.graphic, grain(x, y, seed, 3));
      else if (y >= 88) put(c, x, y, m.plastic, -(y - 88) / 2 + grain(x, y, seed, 3));
    }
  // Number plate background with a thin rim of the plastic colour.
  fill(c, 0.78f, 0.97f, 0.05f, 0.31f, m.plate, 2, seed + 1);
  // Inner fork tubes, gold with a highlight down the middle; the shock spring.
  for (int y = 48; y < 80; y++)
    for (int x = 64; x < 96; x++) {
      int d = x - 80, light = 40 - d * d / 4;
      put(c, x, y, {196, 160, 60}, light + grain(x, y, seed, 2));
    }
  for (int y = 48; y < 80; y++)
    for (int x = 96; x < 128; x++) put(c, x, y, (y / 3) % 2 ? m.accent : m.graphic, grain(x, y, seed, 4));
  // The dark band: seat, bare aluminium, engine and exhaust.
  for (int y = 112; y < 128; y++)
    for (int x = 0; x < 128; x++) {
      if (x < 32)
        put(c, x, y, y % 4 == 0 ? colour{44, 44, 46} : black, grain(x, y, seed, 2));
      else if (x < 64)
        put(c, x, y, {178, 180, 184}, grain(x, y, seed, 6) + (x % 5 == 0 ? 8 : 0));
      else if (x < 96)
        put(c, x, y, y % 3 == 0 ? colour{96, 96, 100} : colour{62, 62, 66}, grain(x, y, seed, 3));
      else
        put(c, x, y, {186 - (x - 96), 176 - (x - 96), 160 - (x - 96) / 2}, grain(x, y, seed, 3));
    }
}

static void paint_wheels(canvas *c) {
  const colour rubber = {42, 42, 44}, lettering = {118, 118, 120};
  fill(c, 0, 1, 0, 1, rubber, 3, 11);
  // Sidewall lettering blocks near both beads, the crown darker where it wears.
  for (int y = 0; y < 48; y++)
    for (int x = 0; x < 128; x++) {
      int side = (y >= 6 && y < 11) || (y >= 34 && y < 39);
      if (side && x % 16 < 11 && (x / 2 + y) % 3 != 0) put(c, x, y, lettering, grain(x, y, 12, 4));
      if (y >= 14 && y < 31) put(c, x, y, {34, 34, 36}, grain(x, y, 13, 3));
    }
  // Rims: anodised silver, brighter across the channel's middle.
  for (int y = 48; y < 80; y++)
    for (int x = 0; x < 128; x++) {
      int d = y - 64;
      put(c, x, y, {176, 178, 184}, 30 - d * d / 6 + grain(x, y, 14, 3));
    }
  // Knob tops worn lighter, hub, spokes, discs, sprocket.
  fill(c, 0, 1, 0.625f, 0.875f, {54, 54, 56}, 5, 15);
  fill(c, 0, 0.25f, 0.875f, 1, {150, 152, 158}, 4, 16);
  fill(c, 0.25f, 0.5f, 0.875f, 1, {126, 128, 134}, 4, 17);
  fill(c, 0.5f, 0.75f, 0.875f, 1, {168, 168, 172}, 6, 18);
  fill(c, 0.75f, 1, 0.875f, 1, {88, 88, 94}, 4, 19);
}

static void paint_gear(canvas *c) {
  const colour jersey = {232, 232, 228}, panel = {178, 24, 32}, pants = {30, 30, 36}, trim = {220, 220, 216};
  fill(c, 0, 1, 0, 1, jersey, 3, 21);
  // Torso: jersey with a red chest band and dark flanks, collar, then the pants.
  int waist = (int)(rider_jersey_end * paint_side);
  for (int y = 0; y < 112; y++)
    for (int x = 0; x < 64; x++) {
      int flank = x % 32 < 5 || x % 32 >= 27;  // u 0 and 0.25 are the right and left sides
      colour k = y < 6 ? black : y >= waist ? (flank ? trim : pants) : (y >= 44 && y < 58) ? panel : flank ? black : jersey;
      put(c, x, y, k, grain(x, y, 22, 3));
    }
  // Sleeves: jersey, the red band at the elbow, black cuffs.
  for (int y = 0; y < 112; y++)
    for (int x = 64; x < 96; x++) {
      colour k = y >= 100 ? black : (y >= 52 && y < 62) ? panel : jersey;
      put(c, x, y, k, grain(x, y, 23, 3));
    }
  // Pant legs with a grey knee guard and a white stripe down the outside.
  for (int y = 0; y < 112; y++)
    for (int x = 96; x < 128; x++) {
      colour k = (y >= 66 && y < 84) ? colour{90, 90, 96} : x >= 104 && x < 107 ? trim : pants;
      put(c, x, y, k, grain(x, y, 24, 3));
    }
  fill(c, 0, 0.5f, 0.875f, 1, {40, 40, 44}, 4, 25);
  for (int y = 112; y < 128; y++)
    for (int x = 64; x < 128; x++) put(c, x, y, y % 5 == 0 ? colour{60, 60, 64} : colour{214, 214, 210}, grain(x, y, 26, 3));
}

static void paint_helmet(canvas *c) {
  const colour shell = {240, 240, 236}, red = {196, 26, 32};
  fill(c, 0, 1, 0, 1, shell, 2, 31);
  for (int y = 0; y < 112; y++)
    for (int x = 0; x < 64; x++) {
      int front = x >= 13 && x < 20, back = x >= 45 && x < 52;  // u 0.125 faces forward, 0.375 back
      colour k = shell;
      if (y >= 48 && y < 80) k = (y < 51 || y >= 77) ? black : red;
      else if (y < 48 && (front || back)) k = y < 44 ? red : black;
      put(c, x, y, k, grain(x, y, 32, 2));
    }
  // Peak and chin bar: white with a red edge.
  for (int y = 0; y < 48; y++)
    for (int x = 64; x < 128; x++) put(c, x, y, y >= 30 ? red : shell, grain(x, y, 33, 2));
  fill(c, 0, 0.5f, 0.875f, 1, black, 3, 34);
  for (int y = 112; y < 128; y++)
    for (int x = 64; x < 128; x++) put(c, x, y, {232 - (y - 112) * 4, 128 - (y - 112) * 3, 40}, grain(x, y, 35, 3));
}

int bike_textures_add(vrk_archive *archive) {
  canvas c;
  for (const make_paint &m : make_paints) {
    paint_bike(&c, m);
    if (!png_add(archive, m.name, c)) return 0;
  }
  paint_wheels(&c);
  if (!png_add(archive, "wheels.png", c)) return 0;
  paint_gear(&c);
  if (!png_add(archive, "rider_body.png", c)) return 0;
  paint_helmet(&c);
  return png_add(archive, "rider_head.png", c);
}
