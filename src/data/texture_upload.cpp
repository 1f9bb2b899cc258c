// Texture creation: detail reduction by skipping the largest levels, nearest-neighbour
// resampling to powers of two, and the upload of a whole mip chain with its wrapping,
// filtering and border colour. Without a GL context the bytes are counted and an id
// handed out, so the caches keep working headless.
#include <GL/gl.h>

#include <cstdlib>

#include "data/image.h"
#include "data/texture.h"
#include "data/util.h"
#include "platform/gl_extensions.h"

enum {
  reduce_above = 128,  // sides a detail reduction may halve
  cube_cells = 8,      // cells per channel of the edge-colour count
};

static uint32_t headless_next_id = 1;  // ids handed out while no GL context is present

static int power_of_two(int32_t side) { return side > 0 && (side & (side - 1)) == 0; }

static int32_t next_power_of_two(int32_t side) {
  int32_t p = 1;
  while (p < side) p *= 2;
  return p;
}

static int32_t half_side(int32_t side) { return side > 1 ? side / 2 : 1; }

uint32_t texture_create(const unsigned char *pixels, int32_t width, int32_t height,
                        int32_t channels) {
  return texture_create_scaled(pixels, width, height, channels, 0);
}

// Nearest neighbour from width x height to the powers of two at least as large, with
// the new image's mip chain; null when that image would be too large.
static unsigned char *texture_resample(const unsigned char *pixels, int32_t width, int32_t height,
                                       int32_t channels, int32_t to_width, int32_t to_height) {
  if (!image_mip_bytes(to_width, to_height, channels)) return nullptr;
  unsigned char *out = (unsigned char *)xmalloc(image_mip_bytes(to_width, to_height, channels));
  unsigned char *p = out;
  for (int32_t y = 0; y < to_height; y++) {
    const unsigned char *row =
        pixels + (size_t)(y * (int64_t)height / to_height) * width * channels;
    for (int32_t x = 0; x < to_width; x++, p += channels) {
      const unsigned char *from = row + (size_t)(x * (int64_t)width / to_width) * channels;
      for (int32_t k = 0; k < channels; k++) p[k] = from[k];
    }
  }
  if (channels == 4)
    image_build_mipmaps_rgba(out, to_width, to_height);
  else
    image_build_mipmaps_rgb(out, to_width, to_height);
  return out;
}

uint32_t texture_create_scaled(const unsigned char *pixels, int32_t width, int32_t height,
                               int32_t channels, int32_t reductions) {
  int repeat_s = (width & texture_repeat_bit) != 0, repeat_t = (height & texture_repeat_bit) != 0;
  int32_t w = width & texture_side_mask, h = height & texture_side_mask;
  if ((channels != 3 && channels != 4) || !image_mip_bytes(w, h, channels)) return 0;
  if (power_of_two(w) && power_of_two(h)) {
    for (; reductions > 0 && w > reduce_above && h > reduce_above; reductions--) {
      pixels += (size_t)w * h * channels;
      w /= 2;
      h /= 2;
    }
    return texture_upload(pixels, w, h, channels, repeat_s, repeat_t);
  }
  int32_t to_width = next_power_of_two(w), to_height = next_power_of_two(h);
  unsigned char *scaled = texture_resample(pixels, w, h, channels, to_width, to_height);
  if (!scaled) return 0;
  uint32_t id =
      texture_create_scaled(scaled, to_width | (width & texture_repeat_bit),
                            to_height | (height & texture_repeat_bit), channels, reductions);
  free(scaled);
  return id;
}

void texture_border_colour(const unsigned char *rgb, int32_t width, int32_t height,
                           float colour[4]) {
  int32_t counts[cube_cells][cube_cells][cube_cells] = {};  // [blue][green][red]
  auto count = [&](int32_t x, int32_t y) {
    const unsigned char *p = rgb + ((size_t)y * width + x) * 3;
    counts[p[2] * 7 / 255][p[1] * 7 / 255][p[0] * 7 / 255]++;
  };
  // Corners are counted twice, once by a row and once by a column.
  for (int32_t x = 0; x < width; x++) {
    count(x, 0);
    count(x, height - 1);
  }
  for (int32_t y = 0; y < height; y++) {
    count(0, y);
    count(width - 1, y);
  }
  int32_t best = -1;
  for (int32_t b = 0; b < cube_cells; b++)
    for (int32_t g = 0; g < cube_cells; g++)
      for (int32_t r = 0; r < cube_cells; r++)
        if (counts[b][g][r] > best) {
          best = counts[b][g][r];
          colour[0] = (float)r / 7;
          colour[1] = (float)g / 7;
          colour[2] = (float)b / 7;
        }
  colour[3] = 0;
}

// Bytes of every level down to 1 x 1, as the upload counts them.
static uint32_t texture_chain_bytes(int32_t width, int32_t height, int32_t channels) {
  uint32_t bytes = 0;
  for (;; width = half_side(width), height = half_side(height)) {
    bytes += (uint32_t)((size_t)width * height * channels);
    if (width == 1 && height == 1) return bytes;
  }
}

// Clamping to the edge came with OpenGL 1.2; a driver without it raises an error and
// gets nearest-texel filtering, which never reaches the border.
static void texture_set_wrapping(int repeat_s, int repeat_t) {
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, repeat_s ? GL_REPEAT : GL_CLAMP);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, repeat_t ? GL_REPEAT : GL_CLAMP);
  for (int i = 0; i < 32 && glGetError() != GL_NO_ERROR; i++) {
  }
  if (!repeat_s) glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  if (!repeat_t) glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  int no_edge_clamp = glGetError() != GL_NO_ERROR;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                  no_edge_clamp ? GL_NEAREST_MIPMAP_NEAREST : GL_LINEAR_MIPMAP_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
}

uint32_t texture_upload(const unsigned char *pixels, int32_t width, int32_t height,
                        int32_t channels, int repeat_s, int repeat_t) {
  if (!gl_context_present) {
    texture_memory_used += texture_chain_bytes(width, height, channels);
    return headless_next_id++;
  }
  GLuint id;
  glGenTextures(1, &id);
  glBindTexture(GL_TEXTURE_2D, id);
  texture_set_wrapping(repeat_s, repeat_t);
  float border[4] = {0, 0, 0, 0};
  if (channels == 3) texture_border_colour(pixels, width, height, border);
  glTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, border);
  // Mip levels are packed without row padding.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  GLenum format = channels == 4 ? GL_RGBA : GL_RGB;
  for (GLint level = 0;; level++, width = half_side(width), height = half_side(height)) {
    glTexImage2D(GL_TEXTURE_2D, level, channels, width, height, 0, format, GL_UNSIGNED_BYTE,
                 pixels);
    texture_memory_used += (uint32_t)((size_t)width * height * channels);
    pixels += (size_t)width * height * channels;
    if (width == 1 && height == 1) break;
  }
  glBindTexture(GL_TEXTURE_2D, 0);
  return id;
}

void texture_delete(uint32_t id) {
  if (!gl_context_present) return;
  GLuint name = id;
  glDeleteTextures(1, &name);
}
