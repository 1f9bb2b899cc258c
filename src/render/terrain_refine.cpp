// Keeping the terrain's derived data current a little at a time: the low-detail
// textures whose shading changed are uploaded again round robin (and the ground
// textures made from them marked for rendering), and the split-value pass advances
// by a fixed budget each frame.
#include <GL/gl.h>

#include <cstddef>

#include "platform/gl_extensions.h"
#include "render/ground_textures.h"

enum {
  refine_budget = 1000,           // split-value work units per frame
  whole_pass_budget = 2147483647,
};

static void lowdetail_upload(terrain *t, int32_t column, int32_t row) {
  int32_t width, height;
  terrain_lowdetail_fill(t, column, row, &width, &height);
  glBindTexture(GL_TEXTURE_2D, t->lowdetail_textures[row * terrain_lowdetail_count(t) + column]);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  const unsigned char *level = t->scratch;
  for (GLint l = 0;; l++) {
    glTexSubImage2D(GL_TEXTURE_2D, l, 0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, level);
    level += (size_t)width * height * 3;
    if (width == 1 && height == 1) break;
    width = width > 1 ? width / 2 : 1;
    height = height > 1 ? height / 2 : 1;
  }
  glBindTexture(GL_TEXTURE_2D, 0);
}

void terrain_refresh_lowdetail_textures(terrain *t, int32_t n) {
  int32_t w = terrain_lowdetail_count(t), total = w * w;
  if (n <= 0) n = total;
  for (int32_t examined = 0; examined < total && n > 0; examined++) {
    int32_t i = t->lowdetail_cursor;
    t->lowdetail_cursor = (i + 1) % total;
    if (!((t->lowdetail_dirty[i >> 3] >> (i & 7)) & 1)) continue;
    t->lowdetail_dirty[i >> 3] &= (unsigned char)~(1 << (i & 7));
    int32_t column = i % w, row = i / w;
    int32_t gx = column * terrain_lowdetail_span, gz = row * terrain_lowdetail_span;
    ground_mark_dirty_cells(t, gx, gz, gx + terrain_lowdetail_span, gz + terrain_lowdetail_span);
    if (gl_context_present) lowdetail_upload(t, column, row);
    n--;
  }
}

void terrain_refine_step(terrain *t) {
  terrain_compute_node_errors(t, refine_budget);
  terrain_refresh_lowdetail_textures(t, 1);
}

void terrain_refine_all(terrain *t) {
  while (!terrain_compute_node_errors(t, whole_pass_budget)) {
  }
  terrain_refresh_lowdetail_textures(t, 1);
  t->eye_cell[0] = terrain_no_eye_cell;
}
