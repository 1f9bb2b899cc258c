// The billboard pass: every upright quad in front of the eye, roost included, drawn
// back to front. Integer depth keys go through a linear radix sort; then a small
// window lets a billboard move up next to one of the same texture when no billboard
// it jumps over overlaps it as seen from the eye, so binds and batches stay few.
#include <GL/gl.h>

#include <cmath>
#include <cstring>

#include "data/config.h"
#include "data/track.h"
#include "data/track_objects.h"
#include "render/scene.h"

static const double key_scale = 1024;      // key units per foot along the back axis
static const double key_bias = 1 << 24;    // keeps the keys of the world positive

int32_t scene_billboard_key(double along_back) {
  double k = std::floor(key_scale * along_back + key_bias);
  // Far outside the world the key saturates instead of leaving the int range.
  if (!(k >= -2147483648.0)) k = -2147483648.0;
  if (k > 2147483647.0) k = 2147483647.0;
  return (int32_t)k;
}

// Four stable counting passes over the key bytes, low byte first, between the two
// halves of order; the fourth lands in the first half again.
static void keys_radix_sort(int32_t *order, int32_t k, const billboard *boards) {
  int32_t *from = order, *to = order + k;
  for (int shift = 0; shift < 32; shift += 8) {
    int32_t counts[257] = {};
    for (int32_t i = 0; i < k; i++) counts[(((uint32_t)boards[from[i]].sort_key >> shift) & 255) + 1]++;
    for (int b = 0; b < 256; b++) counts[b + 1] += counts[b];
    for (int32_t i = 0; i < k; i++) to[counts[((uint32_t)boards[from[i]].sort_key >> shift) & 255]++] = from[i];
    int32_t *swap = from;
    from = to, to = swap;
  }
}

int32_t scene_billboards_order(billboard *boards, int32_t count, const float eye[3], const float rot[9],
                               int32_t *order) {
  if (count <= 0) return 0;
  double bx = rot[2], by = rot[5], bz = rot[8];
  int32_t eye_key = scene_billboard_key(bx * eye[0] + by * eye[1] + bz * eye[2]);
  int32_t roost_end = count < roost_render_slots ? count : roost_render_slots, k = 0;
  for (int32_t i = 0; i < count; i++) {
    billboard *b = &boards[i];
    if (!b->texture || !b->tint[3]) continue;
    double along = bx * b->x + by * b->y + bz * b->z;
    // A particle grows around its centre: its key is moved back by its width.
    if (i < roost_end) along += b->height * b->width_factor;
    b->sort_key = scene_billboard_key(along);
    if (b->sort_key < eye_key) order[k++] = i;
  }
  keys_radix_sort(order, k, boards);
  order[k] = -1;
  return k;
}

int scene_billboard_right(const float rot[9], float right[3]) {
  float length = std::sqrt(rot[8] * rot[8] + rot[2] * rot[2]);
  if (length == 0) return 0;
  right[0] = rot[8] / length, right[1] = 0, right[2] = -rot[2] / length;
  return 1;
}

// The horizontal ends of a billboard relative to the eye.
struct footprint {
  float left[2], right[2];
};

static footprint footprint_of(const billboard *b, const float r[3], const float eye[3]) {
  float h = b->height * b->width_factor * 0.5f;
  footprint f;
  f.left[0] = b->x - r[0] * h - eye[0], f.left[1] = b->z - r[2] * h - eye[2];
  f.right[0] = b->x + r[0] * h - eye[0], f.right[1] = b->z + r[2] * h - eye[2];
  return f;
}

static float cross_xz(const float a[2], const float c[2]) { return a[0] * c[1] - a[1] * c[0]; }

// Their directions from the eye overlap, so their drawing order shows.
static int footprints_cross(const footprint &s, const footprint &v) {
  return cross_xz(s.right, v.left) < 0 && cross_xz(v.right, s.left) < 0;
}

void scene_billboards_batch(int32_t *order, const billboard *boards, const float right[3], const float eye[3],
                            int32_t lookahead) {
  if (lookahead <= 1) return;
  for (int32_t l = 0; order[l] != -1; l++) {
    uint32_t texture = boards[order[l]].texture;
    int32_t m = 1;
    while (m < lookahead && order[l + m] != -1 && boards[order[l + m]].texture != texture) m++;
    if (m >= lookahead || order[l + m] == -1 || m == 1) continue;
    int32_t v = order[l + m];
    footprint fv = footprint_of(&boards[v], right, eye);
    int blocked = 0;
    for (int32_t s = l + 1; s < l + m && !blocked; s++)
      blocked = footprints_cross(footprint_of(&boards[order[s]], right, eye), fv);
    if (blocked) continue;
    memmove(&order[l + 2], &order[l + 1], sizeof(int32_t) * (size_t)(m - 1));
    order[l + 1] = v;
  }
}

static void billboard_quad(const billboard *b, const float r[3]) {
  float h = b->height * b->width_factor * 0.5f, ox = r[0] * h, oz = r[2] * h, top = b->y + b->height;
  glColor4ub(b->tint[0], b->tint[1], b->tint[2], b->tint[3]);
  glTexCoord2f(0, 1), glVertex3f(b->x - ox, b->y, b->z - oz);
  glTexCoord2f(1, 1), glVertex3f(b->x + ox, b->y, b->z + oz);
  glTexCoord2f(1, 0), glVertex3f(b->x + ox, top, b->z + oz);
  glTexCoord2f(0, 0), glVertex3f(b->x - ox, top, b->z - oz);
}

void scene_billboards_draw(const float eye[3], const float rot[9]) {
  billboard *boards = (billboard *)billboards.data;
  int32_t *order = (int32_t *)billboard_sort_keys.data;
  if (billboards.count <= 0 || billboard_sort_keys.count < 2 * billboards.count) return;
  scene_billboards_order(boards, billboards.count, eye, rot, order);
  float right[3];
  if (!scene_billboard_right(rot, right)) return;
  scene_billboards_batch(order, boards, right, eye, billboard_optimize_lookahead);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glEnable(GL_TEXTURE_2D);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  glDepthMask(GL_FALSE);
  uint32_t bound = 0;
  int32_t drawn = 0;
  glBegin(GL_QUADS);
  for (int32_t l = 0; order[l] != -1; l++, drawn++) {
    const billboard *b = &boards[order[l]];
    if (b->texture != bound) {
      glEnd();
      glBindTexture(GL_TEXTURE_2D, b->texture);
      bound = b->texture;
      texture_changes++;
      glBegin(GL_QUADS);
    }
    billboard_quad(b, right);
  }
  glEnd();
  billboards_drawn = drawn;
  glDepthMask(GL_TRUE);
  glEnable(GL_CULL_FACE);
}
