// Rendering one ground texture: the tile cells of a square with their tile textures,
// the decals over them and the shading multiplied in, drawn into a framebuffer object
// bound to the texture or, without one, into the back buffer and copied from there.
#include <GL/gl.h>
#include <GL/glext.h>

#include <cstdio>

#include "data/console.h"
#include "platform/gl_extensions.h"
#include "render/ground_textures.h"

enum { shading_piece = 64 };  // grid cells per side of the squares the shading is drawn in

static int framebuffer_begin(terrain *t, uint32_t texture) {
  gl_ext_procs.glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, t->framebuffer);
  gl_ext_procs.glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_2D, texture, 0);
  GLenum status = gl_ext_procs.glCheckFramebufferStatusEXT(GL_FRAMEBUFFER_EXT);
  if (status == GL_FRAMEBUFFER_COMPLETE_EXT) return 1;
  char message[64];
  snprintf(message, sizeof message, "Framebuffer error %x", (unsigned)status);
  console_print(message);
  gl_ext_procs.glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
  return 0;
}

// Tile-cell column i of a square of `size` cells lies at x = -1 + 2i / size.
static float square_at(int32_t i, int32_t size) { return -1.0f + 2.0f * (float)i / (float)size; }

static void tiles_draw(terrain *t, int32_t x, int32_t z, int32_t size) {
  static const float inset[4][2] = {{0.0625f, 0.0625f}, {0.9375f, 0.0625f}, {0.9375f, 0.9375f}, {0.0625f, 0.9375f}};
  int32_t side = 1 << t->size_bits;
  uint32_t bound = 0;
  int open = 0;
  for (int32_t j = 0; j < size; j++)
    for (int32_t i = 0; i < size; i++) {
      uint32_t texture = t->tile_textures[t->tilemap[(x + i) + (z + j) * side]];
      if (!open || texture != bound) {
        if (open) glEnd();
        glBindTexture(GL_TEXTURE_2D, texture);
        glBegin(GL_QUADS);
        bound = texture;
        open = 1;
      }
      float x0 = square_at(i, size), x1 = square_at(i + 1, size);
      float y0 = square_at(j, size), y1 = square_at(j + 1, size);
      const float corners[4][2] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
      for (int k = 0; k < 4; k++) {
        glTexCoord2fv(inset[k]);
        glVertex3f(corners[k][0], corners[k][1], -1);
      }
    }
  if (open) glEnd();
  t->ground_quads += size * size;
}

// In pieces that each lie inside one low-detail texture; coordinates count from that
// texture's own first column and row, so a piece ending on a multiple of 448 reads the
// last texels of its texture.
static void shading_draw(terrain *t, int32_t x, int32_t z, int32_t size) {
  int32_t w = terrain_lowdetail_count(t);
  int32_t g0x = 2 * x, g0z = 2 * z, g1x = 2 * (x + size), g1z = 2 * (z + size);
  for (int32_t pz = g0z; pz < g1z;) {
    int32_t nz = (pz / shading_piece + 1) * shading_piece;
    if (nz > g1z) nz = g1z;
    int32_t row = terrain_lowdetail_index(t, pz);
    for (int32_t px = g0x; px < g1x;) {
      int32_t nx = (px / shading_piece + 1) * shading_piece;
      if (nx > g1x) nx = g1x;
      int32_t column = terrain_lowdetail_index(t, px);
      glBindTexture(GL_TEXTURE_2D, t->lowdetail_textures[row * w + column]);
      float u0 = terrain_lowdetail_coord(t, column, px), u1 = terrain_lowdetail_coord(t, column, nx);
      float v0 = terrain_lowdetail_coord(t, row, pz), v1 = terrain_lowdetail_coord(t, row, nz);
      float x0 = square_at(px - g0x, 2 * size), x1 = square_at(nx - g0x, 2 * size);
      float y0 = square_at(pz - g0z, 2 * size), y1 = square_at(nz - g0z, 2 * size);
      glBegin(GL_QUADS);
      glTexCoord2f(u0, v0), glVertex3f(x0, y0, -1);
      glTexCoord2f(u1, v0), glVertex3f(x1, y0, -1);
      glTexCoord2f(u1, v1), glVertex3f(x1, y1, -1);
      glTexCoord2f(u0, v1), glVertex3f(x0, y1, -1);
      glEnd();
      px = nx;
    }
    pz = nz;
  }
}

void terrain_render_ground_tile(terrain *t, uint32_t texture, int32_t x, int32_t z, int32_t size) {
  if (!gl_context_present) return;
  int32_t s = t->ring_texture_size;
  glDepthMask(GL_FALSE);
  glDisable(GL_DEPTH_TEST);
  glViewport(0, 0, s, s);
  if (t->framebuffer && !framebuffer_begin(t, texture)) {
    glDepthMask(GL_TRUE);
    return;
  }
  // Nothing of the world's drawing state may tint the ground.
  glDisable(GL_LIGHTING);
  glDisable(GL_FOG);
  glDisable(GL_ALPHA_TEST);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glFrustum(-0.5, 0.5, -0.5, 0.5, 0.5, 2);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glEnable(GL_TEXTURE_2D);
  glColor4f(1, 1, 1, 1);

  glDisable(GL_BLEND);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
  tiles_draw(t, x, z, size);

  if (t->decals.data) {
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    ground_decals_draw(t, x, z, size);
  }

  // Twice source times destination: shading 128 leaves the tiles as they are.
  glEnable(GL_BLEND);
  glBlendFunc(GL_DST_COLOR, GL_SRC_COLOR);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
  shading_draw(t, x, z, size);
  glDisable(GL_BLEND);

  if (t->framebuffer) {
    gl_ext_procs.glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
    glBindTexture(GL_TEXTURE_2D, texture);
    gl_ext_procs.glGenerateMipmapEXT(GL_TEXTURE_2D);
  } else {
    // The mip levels follow through the automatic mipmapping set at creation.
    glBindTexture(GL_TEXTURE_2D, texture);
    glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, s, s);
  }
  glDepthMask(GL_TRUE);
}
