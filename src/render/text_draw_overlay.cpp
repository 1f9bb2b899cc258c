// The overlay grid: menus and overlays lay text out on a grid G units tall over the
// view's centred 4:3 region, so a layout looks the same in any window shape; the
// pixel mapping lets them hit-test the mouse against what they drew.
#include "platform/gl_extensions.h"
#include "render/scene.h"
#include "render/text_draw.h"

overlay_mapping overlay_map(float grid_height, float x, float y, float ex, float ey,
                            float width, float height) {
  const float g = grid_height, grid_width = 4 * g / 3;
  overlay_mapping m;
  if (ex / ey > 4.0f / 3) {
    // Wider than 4:3: full height, margins left and right.
    m.translate[0] = -4.0f / 3 * ey;
    m.translate[1] = ey;
    m.scale = 2 * ey / g;
    m.origin[0] = x + (ex - 4.0f / 3 * ey) * g / (2 * ey);
    m.origin[1] = y;
    m.pixels[0] = height / g;
    m.pixels[1] = -height / g;
  } else {
    // 4:3 or narrower: full width, margins above and below.
    m.translate[0] = -ex;
    m.translate[1] = 0.75f * ex;
    m.scale = 1.5f * ex / g;
    m.origin[0] = x;
    m.origin[1] = y - (ey - 0.75f * ex) * grid_width / (2 * ex);
    m.pixels[0] = width / grid_width;
    m.pixels[1] = -width / grid_width;
  }
  m.translate[2] = -1;
  return m;
}

void overlay_push(float grid_height, float x, float y, float origin[2], float scale[2]) {
  overlay_mapping m = overlay_map(grid_height, x, y, view_extent_x, view_extent_y,
                                  (float)view_width, (float)view_height);
  glPushMatrix();
  glTranslatef(m.translate[0], m.translate[1], m.translate[2]);
  glScalef(m.scale, m.scale, 1);
  glTranslatef(x, y, 0);
  origin[0] = m.origin[0];
  origin[1] = m.origin[1];
  scale[0] = m.pixels[0];
  scale[1] = m.pixels[1];
}
