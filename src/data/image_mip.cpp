// Mip chains: the sizes of image buffers and the box filter that fills every
// level behind level 0. RGBA levels weight colour by alpha, so transparent texels
// do not bleed their colour into the smaller levels.
#include "data/image.h"

// Sizes and fills a mip chain held in one buffer, each level starting right behind the previous
// one. Sides halve rounding down and stop at 1; the size sum and the build loop both step this
// way, so the bytes counted match the bytes written. The build loop passes each level to
// image_next_mip, which writes the following one after it, so the buffer must already have room
// for the whole chain.
static int half_side(int side) { return side > 1 ? side / 2 : 1; }

size_t image_level_bytes(int width, int height, int bytes_per_pixel) {
  if (width <= 0 || height <= 0 || bytes_per_pixel <= 0) return 0;
  if (width > image_max_side || height > image_max_side) return 0;
  size_t bytes = (size_t)width * (size_t)height * (size_t)bytes_per_pixel;
  return bytes <= image_max_bytes ? bytes : 0;
}

size_t image_mip_bytes(int width, int height, int channels) {
  if (!image_level_bytes(width, height, channels)) return 0;
  // The starting 1 is the final 1 x 1 level, where the loop stops: 4 x 2 gives 1 + 8 + 2 = 11.
  size_t pixels = 1;
  for (; width > 1 || height > 1; width = half_side(width), height = half_side(height))
    pixels += (size_t)width * (size_t)height;
  return pixels * (size_t)channels;
}

void image_halve_row_rgba(unsigned char *level, int length) {
  unsigned char *out = level + (size_t)length * 4;
  for (int i = 0; i + 1 < length; i += 2, out += 4) {
    const unsigned char *a = level + (size_t)i * 4, *b = a + 4;
    int alpha = a[3] + b[3];
    // Alpha sum 0 would divide by zero, and 510 means both are opaque, where weighting changes
    // nothing. Otherwise 200 at alpha 255 beside 0 at alpha 0 stays 200 instead of fading to 100.
    for (int k = 0; k < 3; k++)
      out[k] = (unsigned char)(alpha != 0 && alpha != 510 ? (a[k] * a[3] + b[k] * b[3]) / alpha
                                                          : (a[k] + b[k]) >> 1);
    out[3] = (unsigned char)(alpha >> 1);
  }
}

// A level one pixel wide or high: pairs along its length.
static void halve_row(unsigned char *level, int length, int channels) {
  if (channels == 4) {
    image_halve_row_rgba(level, length);
    return;
  }
  unsigned char *out = level + (size_t)length * channels;
  for (int i = 0; i + 1 < length; i += 2) {
    const unsigned char *a = level + (size_t)i * channels, *b = a + channels;
    for (int k = 0; k < channels; k++) *out++ = (unsigned char)((a[k] + b[k]) >> 1);
  }
}

static void average_block_rgba(const unsigned char *p[4], unsigned char *out) {
  int alpha = p[0][3] + p[1][3] + p[2][3] + p[3][3];
  for (int k = 0; k < 3; k++) {
    if (alpha != 0 && alpha != 1020)
      out[k] = (unsigned char)((p[0][k] * p[0][3] + p[1][k] * p[1][3] + p[2][k] * p[2][3] +
                                p[3][k] * p[3][3]) /
                               alpha);
    else
      out[k] = (unsigned char)((p[0][k] + p[1][k] + p[2][k] + p[3][k]) >> 2);
  }
  out[3] = (unsigned char)(alpha >> 2);
}

void image_next_mip(unsigned char *level, int width, int height, int channels) {
  // With one side at 1 there are no 2 x 2 blocks, so pairs are averaged instead; 1 x 1 has no next
  // level.
  if (width <= 1 || height <= 1) {
    if (width > 1 || height > 1) halve_row(level, width > 1 ? width : height, channels);
    return;
  }
  size_t stride = (size_t)width * channels;
  unsigned char *out = level + stride * height;
  // An odd last row or column is left out, matching the halved size: 5 x 3 becomes 2 x 1.
  for (int y = 0; y + 1 < height; y += 2) {
    for (int x = 0; x + 1 < width; x += 2, out += channels) {
      const unsigned char *top = level + y * stride + (size_t)x * channels;
      const unsigned char *p[4] = {top, top + channels, top + stride, top + stride + channels};
      if (channels == 4) {
        average_block_rgba(p, out);
        continue;
      }
      for (int k = 0; k < channels; k++)
        out[k] = (unsigned char)((p[0][k] + p[1][k] + p[2][k] + p[3][k]) >> 2);
    }
  }
}

static void build_mipmaps(unsigned char *pixels, int width, int height, int channels) {
  while (width > 1 || height > 1) {
    image_next_mip(pixels, width, height, channels);
    // Must use the old sides, before they are halved, to step over the level just read.
    pixels += (size_t)width * height * channels;
    width = half_side(width);
    height = half_side(height);
  }
}

void image_build_mipmaps_rgb(unsigned char *pixels, int width, int height) {
  build_mipmaps(pixels, width, height, 3);
}

void image_build_mipmaps_rgba(unsigned char *pixels, int width, int height) {
  build_mipmaps(pixels, width, height, 4);
}
