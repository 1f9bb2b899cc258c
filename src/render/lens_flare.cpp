// Lens flares: a flare shows while its anchor is in view and the pixel there is
// bright sky nearer than nothing, read back one pixel per flare; its elements are
// laid along the line through the anchor's screen point, fading at the view's edges.
#include <GL/gl.h>

#include "data/config.h"
#include "data/track_objects.h"
#include "render/scene.h"

static float clamp01(float v) { return v < 0 ? 0 : v > 1 ? 1 : v; }

// The flare's direction in camera coordinates: right, up, back.
static void flare_camera_coords(const lens_flare *flare, const float eye[3], const float rot[9], float c[3]) {
  float v[3];
  for (int i = 0; i < 3; i++) v[i] = flare->kind == lens_flare_point ? flare->anchor[i] - eye[i] : flare->anchor[i];
  for (int axis = 0; axis < 3; axis++) c[axis] = v[0] * rot[axis] + v[1] * rot[3 + axis] + v[2] * rot[6 + axis];
}

int lens_flare_place(lens_flare *flare, const float eye[3], const float rot[9], float ex, float ey,
                     int32_t width, int32_t height, int32_t *px, int32_t *py) {
  float c[3];
  flare_camera_coords(flare, eye, rot, c);
  if (!(c[0] <= -c[2] * ex && -c[0] <= -c[2] * ex && c[1] <= -c[2] * ey && -c[1] <= -c[2] * ey)) return 0;
  // On the eye itself (c = 0) it passes the test above but has no screen point.
  if (c[2] == 0) return 0;
  flare->screen[0] = -c[0] / c[2];
  flare->screen[1] = -c[1] / c[2];
  *px = (int32_t)(width * clamp01((flare->screen[0] + ex) / (2 * ex)));
  *py = (int32_t)(height * clamp01((flare->screen[1] + ey) / (2 * ey)));
  return *px >= 0 && *px < width && *py >= 0 && *py < height;
}

float lens_flare_depth(const lens_flare *flare, const float eye[3], const float rot[9]) {
  if (flare->kind != lens_flare_point) return 0.4f;
  float c[3];
  flare_camera_coords(flare, eye, rot, c);
  return clamp01((-c[2] - 0.25f) * 0.00020001f);
}

static float edge_fade(float s, float e, float m) {
  if (s < m - e) return clamp01((s + e) / m);
  if (s > e - m) return clamp01((e - s) / m);
  return 1;
}

float lens_flare_edge_fade(float sx, float sy, float ex, float ey) {
  float m = (ex < ey ? ex : ey) / 32;
  float fx = edge_fade(sx, ex, m), fy = edge_fade(sy, ey, m);
  return fx < fy ? fx : fy;
}

// Only a bright pixel can be sky; its depth then says whether something nearer hides it.
static int flare_pixel_shows(const lens_flare *flare, const float eye[3], const float rot[9], int32_t px,
                             int32_t py) {
  unsigned char rgb[3];
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(px, py, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, rgb);
  if (rgb[0] <= 223 || rgb[1] <= 223 || rgb[2] <= 223) return 0;
  float depth = 0;
  glReadPixels(px, py, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
  return render_depth_to_linear(depth) >= lens_flare_depth(flare, eye, rot);
}

static void flare_elements_draw(const lens_flare *flare) {
  float sx = flare->screen[0], sy = flare->screen[1];
  for (int32_t j = 0; j < flare->element_count && j < lens_flare_max_elements; j++) {
    const lens_flare_element *e = &flare->elements[j];
    float a = e->placement[0], b = e->placement[1], z = e->size;
    float x = a * sy + b * sx, y = -a * sx + b * sy;
    glBindTexture(GL_TEXTURE_2D, e->texture);
    glColor3f(flare->visibility * e->colour[0], flare->visibility * e->colour[1], flare->visibility * e->colour[2]);
    glBegin(GL_QUADS);
    glTexCoord2f(0, 1), glVertex3f(x - z, y + z, -1);
    glTexCoord2f(0, 0), glVertex3f(x - z, y - z, -1);
    glTexCoord2f(1, 0), glVertex3f(x + z, y - z, -1);
    glTexCoord2f(1, 1), glVertex3f(x + z, y + z, -1);
    glEnd();
  }
}

void render_lens_flares(const float eye[3], const float rot[9]) {
  if (lens_flares.count <= 0 || setting_lens_flare.current != 1) return;
  lens_flare *flares = (lens_flare *)lens_flares.data;
  float ex = view_extent_x, ey = view_extent_y;
  for (int32_t i = 0; i < lens_flares.count; i++) {
    lens_flare *flare = &flares[i];
    flare->visibility = 0;
    int32_t px, py;
    if (!lens_flare_place(flare, eye, rot, ex, ey, view_width, view_height, &px, &py)) continue;
    if (!flare_pixel_shows(flare, eye, rot, px, py)) continue;
    flare->visibility = lens_flare_edge_fade(flare->screen[0], flare->screen[1], ex, ey);
  }
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE);
  glEnable(GL_TEXTURE_2D);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  for (int32_t i = 0; i < lens_flares.count; i++)
    if (flares[i].visibility != 0) flare_elements_draw(&flares[i]);
  glDisable(GL_BLEND);
}
