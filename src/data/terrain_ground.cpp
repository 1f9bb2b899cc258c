// The GL resources a loaded terrain holds for the ground renderer: the low-detail
// shading textures, the ring and far ground textures (made as placeholders that the
// renderer paints over) and the framebuffer they are rendered through; their
// creation at load and their deletion at free. Without a GL context the texture
// manager still hands out ids, so the layout is the same headless.
#include <GL/gl.h>
#include <GL/glext.h>

#include <cstdlib>

#include "data/console.h"
#include "data/image.h"
#include "data/terrain.h"
#include "data/texture.h"
#include "data/util.h"
#include "platform/gl_extensions.h"
#include "platform/vemo.h"

// Allocates the ground's texture ids and dirty bits from the terrain's size, and releases the
// textures and framebuffer again. The ring texture size is settled before any placeholder is made,
// because each placeholder takes its side from it. New far blocks start dirty, while low-detail
// textures start clean since they are filled from the shading at once. Deletion leaves both dirty
// bit arrays allocated.
enum { ring_texture_cap = 256 };  // largest ring texture copied from the back buffer

int32_t terrain_far_count(const terrain *t) { return 1 << (t->size_bits - 6); }

static int32_t bit_bytes(int32_t bits) { return (bits + 7) / 8; }

void terrain_lowdetail_create(terrain *t) {
  int32_t w = terrain_lowdetail_count(t), p = t->grid_size;
  if (log_verbose > 0) vemo_log("%dx%d low detail textures needed for %dx%d field\n", w, w, p, p);
  t->lowdetail_textures = (uint32_t *)xmalloc(sizeof(uint32_t) * (size_t)w * w);
  for (int32_t row = 0; row < w; row++) {
    for (int32_t column = 0; column < w; column++) {
      int32_t width, height;
      // Each fill overwrites the same scratch area, so the texture has to be created before the
      // next one is filled.
      terrain_lowdetail_fill(t, column, row, &width, &height);
      t->lowdetail_textures[row * w + column] = texture_create(t->scratch, width, height, 3);
      t->lowdetail_texel_scale = 1.0f / (float)width;
    }
  }
  t->lowdetail_dirty = (unsigned char *)calloc((size_t)bit_bytes(w * w), 1);
  if (!t->lowdetail_dirty) out_of_memory();
  t->lowdetail_cursor = 0;
  if (log_verbose > 0)
    vemo_log("%lu bytes texture memory used after low detail ground textures\n",
             (unsigned long)texture_memory_used);
}

uint32_t ground_texture_placeholder(terrain *t, int32_t square, int32_t brightness) {
  // Reads the side stored in the terrain, so that must be set first. A zero mip size or a square
  // that is not positive gives id 0, which also keeps the divisions below from dividing by zero.
  int32_t r = t->ring_texture_size;
  size_t bytes = image_mip_bytes(r, r, 3);
  if (!bytes || square <= 0) return 0;
  unsigned char *pixels = (unsigned char *)xmalloc(bytes);
  unsigned char *out = pixels;
  for (int32_t row = 0; row < r; row++) {
    for (int32_t column = 0; column < r; column++, out += 3) {
      // Squares alternate by the parity of their column and row: with square 16, texel (20, 5)
      // gives 1 ^ 0 and is lit, while (20, 20) gives 1 ^ 1 and is black.
      int32_t white = ((column / square) ^ (row / square)) & 1;
      out[0] = out[1] = out[2] = (unsigned char)(white * 255 * brightness / 255);
    }
  }
  image_build_mipmaps_rgb(pixels, r, r);
  uint32_t id = texture_create(pixels, r, r, 3);
  free(pixels);
  if (!id || !gl_context_present) return id;
  glBindTexture(GL_TEXTURE_2D, id);
  // Mip levels are sampled only where GL can generate them from the base level. Otherwise the
  // filter stays on the base level, so painting over the texture later cannot leave outdated
  // smaller levels visible.
  GLint filter = GL_NEAREST;
  if (gl_use_fbo) {
    filter = GL_LINEAR_MIPMAP_NEAREST;
    gl_ext_procs.glGenerateMipmapEXT(GL_TEXTURE_2D);
  } else if (gl_use_generate_mipmap) {
    filter = GL_LINEAR_MIPMAP_NEAREST;
    glTexParameteri(GL_TEXTURE_2D, GL_GENERATE_MIPMAP_SGIS, GL_TRUE);
  }
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
  glBindTexture(GL_TEXTURE_2D, 0);
  return id;
}

void terrain_ground_create(terrain *t) {
  if (gl_use_fbo && gl_context_present) {
    GLuint framebuffer = 0;
    gl_ext_procs.glGenFramebuffersEXT(1, &framebuffer);
    t->framebuffer = framebuffer;
    t->ring_texture_size = ground_texture_size;
    console_print("Using frame buffer objects");
  } else {
    t->ring_texture_size = ground_texture_size < ring_texture_cap ? ground_texture_size : ring_texture_cap;
  }
  // Coarser levels get smaller and darker squares: level 0 has 64 texels at brightness 255, level
  // 1 has 32 at 212, and level 5 has 2 at 42.
  for (int32_t level = 0; level < terrain_ring_levels; level++)
    for (auto &row : t->ring_textures[level])
      for (uint32_t &id : row) id = ground_texture_placeholder(t, 64 >> level, (1530 - 255 * level) / 6);
  int32_t far = terrain_far_count(t);
  t->far_textures = (uint32_t *)xmalloc(sizeof(uint32_t) * (size_t)far * far);
  for (int32_t i = 0; i < far * far; i++) t->far_textures[i] = ground_texture_placeholder(t, 16, 0);
  t->far_dirty = (unsigned char *)xmalloc((size_t)bit_bytes(far * far));
  // Setting whole bytes also sets spare bits past the last block; a 2 x 2 layout uses four bits of
  // its single byte.
  for (int32_t i = 0; i < bit_bytes(far * far); i++) t->far_dirty[i] = 0xff;
}

// The array lengths are worked out again from the terrain's size, so call this before the size
// fields are reset or replaced. Ids and pointers are cleared on the way, so a repeated call finds
// nothing to delete.
void terrain_ground_delete(terrain *t) {
  if (t->framebuffer && gl_context_present) {
    GLuint framebuffer = t->framebuffer;
    gl_ext_procs.glDeleteFramebuffersEXT(1, &framebuffer);
  }
  t->framebuffer = 0;
  for (auto &level : t->ring_textures)
    for (auto &row : level)
      for (uint32_t &id : row) {
        if (id) texture_delete(id);
        id = 0;
      }
  if (t->far_textures) {
    int32_t far = terrain_far_count(t);
    for (int32_t i = 0; i < far * far; i++)
      if (t->far_textures[i]) texture_delete(t->far_textures[i]);
  }
  free(t->far_textures);
  t->far_textures = nullptr;
  if (t->lowdetail_textures) {
    int32_t w = terrain_lowdetail_count(t);
    for (int32_t i = 0; i < w * w; i++)
      if (t->lowdetail_textures[i]) texture_delete(t->lowdetail_textures[i]);
  }
  free(t->lowdetail_textures);
  t->lowdetail_textures = nullptr;
}
