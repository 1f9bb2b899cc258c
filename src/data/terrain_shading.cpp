// The ground's lighting: the lit colour of one height sample, and the low-detail
// textures that carry the shading map to the ground renderer, each owning 448 grid
// cells per side plus a margin of 32 taken from its neighbours.
#include <cmath>

#include "data/image.h"
#include "data/terrain.h"

static int32_t clamp_int(int32_t v, int32_t low, int32_t high) { return v < low ? low : (v > high ? high : v); }

int32_t terrain_lowdetail_count(const terrain *t) { return ((2 << t->size_bits) / 64 + 6) / 7; }

int32_t terrain_lowdetail_index(const terrain *t, int32_t g) {
  return clamp_int(g / terrain_lowdetail_span, 0, terrain_lowdetail_count(t) - 1);
}

// Relative to the texture's own first column, so a grid line on a multiple of 448 at
// the far end of a piece reads this texture's last texels, not its first ones.
float terrain_lowdetail_coord(const terrain *t, int32_t c, int32_t g) {
  float scale = c == terrain_lowdetail_count(t) - 1 ? t->lowdetail_texel_scale
                                                     : 1.0f / (float)terrain_lowdetail_max_side;
  return ((float)(g - c * terrain_lowdetail_span + terrain_lowdetail_margin) + 0.5f) * scale;
}

// Texels per side for the cells left from a texture's start: a power of two, at most 512.
static int32_t lowdetail_side(int32_t cells) {
  int32_t side = 1;
  while (side < cells && side < terrain_lowdetail_max_side) side <<= 1;
  return side;
}

void terrain_lowdetail_fill(terrain *t, int32_t column, int32_t row, int32_t *width, int32_t *height) {
  int32_t last = t->grid_size - 1, p = t->grid_size;
  int32_t x0 = column * terrain_lowdetail_span - terrain_lowdetail_margin;
  int32_t z0 = row * terrain_lowdetail_span - terrain_lowdetail_margin;
  int32_t w = lowdetail_side(last - x0 + terrain_lowdetail_margin);
  int32_t h = lowdetail_side(last - z0 + terrain_lowdetail_margin);
  unsigned char *out = t->scratch;
  for (int32_t j = 0; j < h; j++) {
    const unsigned char *source = t->shading + (size_t)clamp_int(z0 + j, 0, last) * p * 3;
    for (int32_t i = 0; i < w; i++, out += 3) {
      const unsigned char *s = source + (size_t)clamp_int(x0 + i, 0, last) * 3;
      out[0] = s[0], out[1] = s[1], out[2] = s[2];
    }
  }
  image_build_mipmaps_rgb(t->scratch, w, h);
  *width = w;
  *height = h;
}

static float sample_height(const terrain *t, int32_t i, int32_t j) { return t->heights[i + j * t->grid_size]; }

// Normal of a sample: the mean direction of the eight triangles around it. At the
// border the clamped neighbours coincide with the sample and add nothing.
static void sample_normal(const terrain *t, int32_t gx, int32_t gz, float n[3]) {
  static const int32_t around[8][2] = {{-1, -1}, {0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}};
  int32_t last = t->grid_size - 1;
  float c = t->cell_size, centre = sample_height(t, gx, gz);
  float d[8][3];
  for (int k = 0; k < 8; k++) {
    int32_t i = clamp_int(gx + around[k][0], 0, last), j = clamp_int(gz + around[k][1], 0, last);
    d[k][0] = (float)(i - gx) * c;
    d[k][1] = sample_height(t, i, j) - centre;
    d[k][2] = (float)(j - gz) * c;
  }
  n[0] = n[1] = n[2] = 0;
  for (int k = 0; k < 8; k++) {
    const float *a = d[k], *b = d[(k + 1) & 7];
    float cross[3] = {b[1] * a[2] - b[2] * a[1], b[2] * a[0] - b[0] * a[2], b[0] * a[1] - b[1] * a[0]};
    float length = sqrtf(cross[0] * cross[0] + cross[1] * cross[1] + cross[2] * cross[2]);
    if (!(length > 0)) continue;
    for (int m = 0; m < 3; m++) n[m] += cross[m] / length;
  }
  float length = sqrtf(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
  if (length > 0) {
    for (int m = 0; m < 3; m++) n[m] /= length;
  } else {
    n[0] = n[2] = 0, n[1] = 1;
  }
}

// A sun vector of no length (or of none at all) lights from the lighting's default.
static void sun_direction(const terrain_light *light, float sun[3]) {
  const float *v = light->sun_vector;
  float length2 = v[0] * v[0] + v[1] * v[1] + v[2] * v[2];
  if (length2 > 0 && std::isfinite(length2)) {
    sun[0] = v[0], sun[1] = v[1], sun[2] = v[2];
  } else {
    sun[0] = sun[1] = sun[2] = 0.57735027f;
  }
}

void terrain_shade_vertex(const terrain *t, const terrain_light *light, int32_t gx, int32_t gz,
                          unsigned char rgb[3]) {
  int32_t last = t->grid_size - 1;
  gx = clamp_int(gx, 0, last);
  gz = clamp_int(gz, 0, last);
  float n[3], sun[3];
  sample_normal(t, gx, gz, n);
  sun_direction(light, sun);
  float d = n[0] * sun[0] + n[1] * sun[1] + n[2] * sun[2];
  d = d > 0 ? (d < 1 ? d : 1) : 0;
  float shadow = t->shadows ? t->shadows[gx + gz * t->grid_size] : 0;
  float f = d * (1.0f - shadow / 255.0f);
  for (int k = 0; k < 3; k++) {
    float v = (light->sun_color[k] * f + light->ambient[k]) / 2 * 255;
    rgb[k] = (unsigned char)(v > 0 ? (v < 255 ? (int32_t)v : 255) : 0);
  }
}
