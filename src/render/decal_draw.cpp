// The decals over one ground texture's square, each a turned rectangle laid into the
// square's -1..1 space; on the one renderer that mangles large quads, a large decal is
// drawn as a grid of smaller ones.
#include <GL/gl.h>

#include "render/ground_textures.h"

enum {
  ati_largest_decal = 256,  // decal size beyond which the workaround splits it
  ati_most_pieces = 64,     // pieces per side at most, whatever the size
};

// Pieces per side of a decal of that size, and the texture-coordinate step of a piece.
static int32_t decal_pieces(float size, float *step) {
  int32_t n = 1;
  *step = 1;
  if (ground_ati_workaround != 1 || !(size > (float)ati_largest_decal)) return n;
  for (*step = 0.5f, n = 2; size * *step > (float)ati_largest_decal && n < ati_most_pieces; *step *= 0.5f, n *= 2) {
  }
  return n;
}

void ground_decals_draw(terrain *t, int32_t x, int32_t z, int32_t size) {
  float c = t->cell_size;
  float x0 = 2.0f * (float)x * c, z0 = 2.0f * (float)z * c, width = 2.0f * (float)size * c;
  const growable_array *found = terrain_decals_in_rect(t, x0, z0, x0 + width, z0 + width);
  t->ground_quads += found->count;
  const int32_t *indices = (const int32_t *)found->data;
  const decal *decals = (const decal *)t->decals.data;
  float k = 1.0f / width;
  uint32_t bound = 0;
  int open = 0;
  for (int32_t i = 0; i < found->count; i++) {
    const decal *d = &decals[indices[i]];
    if (!open || d->texture != bound) {
      if (open) glEnd();
      glBindTexture(GL_TEXTURE_2D, d->texture);
      glBegin(GL_QUADS);
      bound = d->texture;
      open = 1;
    }
    float centre[2] = {2 * k * (d->x - x0) - 1, 2 * k * (d->z - z0) - 1};
    float a[2] = {k * d->aspect * d->size * d->cos_angle, -k * d->aspect * d->size * d->sin_angle};
    float b[2] = {k * d->size * d->sin_angle, k * d->size * d->cos_angle};
    float step;
    int32_t n = decal_pieces(d->size, &step);
    // Texture point (u, v) lies at centre + (2u - 1) a + (2v - 1) b.
    auto corner = [&](float u, float v) {
      glTexCoord2f(u, v);
      glVertex3f(centre[0] + (2 * u - 1) * a[0] + (2 * v - 1) * b[0],
                 centre[1] + (2 * u - 1) * a[1] + (2 * v - 1) * b[1], -1);
    };
    for (int32_t pv = 0; pv < n; pv++)
      for (int32_t pu = 0; pu < n; pu++) {
        float u0 = (float)pu * step, u1 = (float)(pu + 1) * step, v0 = (float)pv * step, v1 = (float)(pv + 1) * step;
        corner(u0, v0), corner(u1, v0), corner(u1, v1), corner(u0, v1);
      }
  }
  if (open) glEnd();
}
