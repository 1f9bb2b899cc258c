// What the planner weighs: a line's cost in ticks by cost type, and whether one
// line can follow another, judged by the arc the first one ends on.
#include <cmath>

#include "sim/line_planner.h"

static const double lines_far_centre = 1000000;  // centre of a straight: practically infinite radius
static const float lines_fail_ticks = 640;       // five seconds for a certain failure

void lines_circle_center(double out[3], const line_point *p1, const line_point *p2, const line_point *p3) {
  const float *a = p1->position, *b = p2->position, *c = p3->position;
  double mx = ((double)a[0] + b[0]) / 2, mz = ((double)a[2] + b[2]) / 2;
  double ux = (double)b[2] - a[2], uz = (double)a[0] - b[0];
  double e = ((double)c[0] - b[0]) / 2, f = ((double)c[2] - b[2]) / 2;
  double nx = b[0] + e, nz = b[2] + f;
  double l = ux * e + uz * f;
  out[1] = a[1];
  if (std::fabs(l) <= 1e-6) {
    double length = std::sqrt(ux * ux + uz * uz);
    // Two equal points have no bisector; any direction is as far.
    if (length > 0) {
      ux /= length;
      uz /= length;
    } else {
      ux = 1;
      uz = 0;
    }
    out[0] = mx + ux * lines_far_centre;
    out[2] = mz + uz * lines_far_centre;
    return;
  }
  double t = (e * nx + f * nz - (e * mx + f * mz)) / l;
  out[0] = mx + t * ux;
  out[2] = mz + t * uz;
}

// Share of failures in the tries, scaled and kept within 0..1.
static float lines_failure_share(int32_t uses, int32_t failures, float scale) {
  float share = scale * (float)failures / (float)(uses + failures);
  return share < 0 ? 0 : share > 1 ? 1 : share;
}

static int32_t lines_bit_length(uint32_t n) {
  int32_t bits = 0;
  for (; n; n >>= 1) bits++;
  return bits;
}

int32_t lines_line_cost(const line_slot *slot, int32_t cost_type) {
  int32_t u = slot->uses, f = slot->failures;
  if (cost_type == 3) {
    if (u + f > 5 && f > 4 * u) return lines_cost_avoided;
    uint32_t tries = (uint32_t)u + 4 * (uint32_t)f;
    return tries ? 1000 * (lines_bit_length(tries) + 4) : 0;
  }
  static const int32_t min_uses[3] = {5, 5, 1};
  static const float fail_scale[3] = {1.0f, 1.1428572f, 4.0f};
  if (cost_type < 0 || cost_type > 2 || u < min_uses[cost_type]) return lines_cost_untested;
  double cost = (double)slot->section_sum / u + lines_fail_ticks * lines_failure_share(u, f, fail_scale[cost_type]);
  return (int32_t)cost;
}

static double lines_distance_xz(const double c[3], const float p[3]) {
  double dx = p[0] - c[0], dz = p[2] - c[2];
  return std::sqrt(dx * dx + dz * dz);
}

int lines_follows(const line_slot *i, const line_slot *j) {
  if (i->point_count < 3 || j->point_count < 2) return 0;
  const line_point *end = i->points + i->point_count - 1;
  double c[3];
  lines_circle_center(c, end - 2, end - 1, end);
  double r = lines_distance_xz(c, end->position);
  double d0 = lines_distance_xz(c, j->points[0].position), d1 = lines_distance_xz(c, j->points[1].position);
  double inner = r - 2.5 > 0 ? r - 2.5 : 0, outer = r + 2.5;
  return std::fabs(end->speed) <= std::fabs(j->points[0].speed) + 15 && inner * inner <= d0 * d0 &&
         d0 * d0 <= outer * outer && std::fabs(d1 - d0) <= 2;
}

void lines_compatibility(lines_choice_block compatible, int32_t row, int32_t next_row) {
  for (int32_t i = 0; i < lines_row_slots; i++)
    for (int32_t j = 0; j < lines_row_slots; j++)
      compatible[i][j] = lines_follows(&lines_db[row][i], &lines_db[next_row][j]) ? 0xFF : 0;
}
