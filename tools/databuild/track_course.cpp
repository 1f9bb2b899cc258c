// The course as a centre line: the segments traced one foot a step with the two
// closing straights solved so the loop meets itself, the jumps laid along it as a
// height profile, the berms ramped in and out of the turns, the racing line pushed
// out onto the berms, and the start straight leading in from the gate.
#include <cmath>

#include "track_build.h"

static const float degree = (float)(M_PI / 180);
static const float edge_round = 2.0f;  // feet over which a jump's corners are rounded
static const float berm_ramp = 18.0f;  // feet over which a berm rises into a turn
static const float line_push = 0.45f;  // share of the half width the line moves out onto a berm
static const float full_berm = 4.0f;   // feet of berm at which the line is pushed all the way

static float wrap(float s, float length) {
  s = fmodf(s, length);
  return s < 0 ? s + length : s;
}

static float segment_length(const course_segment *g) {
  return g->kind == segment_straight ? g->length : g->radius * fabsf(g->degrees) * degree;
}

// Where a segment of the given length starting at p with heading theta (radians) ends.
static void segment_end(const course_segment *g, float length, float theta, const float p[2], float end[2],
                        float *end_theta) {
  if (g->kind == segment_straight) {
    end[0] = p[0] + length * cosf(theta);
    end[1] = p[1] + length * sinf(theta);
    *end_theta = theta;
    return;
  }
  float sigma = g->degrees > 0 ? 1.0f : -1.0f, r = g->radius;
  float cx = p[0] - sigma * r * sinf(theta), cz = p[1] + sigma * r * cosf(theta);
  float t = theta + sigma * length / r;
  end[0] = cx + sigma * r * sinf(t);
  end[1] = cz - sigma * r * cosf(t);
  *end_theta = t;
}

// Solves the two straights of length 0 so that the loop ends where it began.
static int close_loop(const course_design *d, std::vector<float> *lengths) {
  int closers[2], found = 0;
  float total_turn = 0;
  for (size_t k = 0; k < d->segments.size(); k++) {
    const course_segment *g = &d->segments[k];
    lengths->push_back(segment_length(g));
    if (g->kind == segment_turn) total_turn += g->degrees;
    if (g->kind == segment_straight && g->length == 0) {
      if (found == 2) return 0;
      closers[found++] = (int)k;
    }
  }
  if (found != 2 || fabsf(fabsf(total_turn) - 360) > 0.01f) return 0;
  float p[2] = {d->start[0], d->start[1]}, theta = d->heading * degree, direction[2][2];
  for (size_t k = 0; k < d->segments.size(); k++) {
    for (int c = 0; c < 2; c++)
      if ((int)k == closers[c]) direction[c][0] = cosf(theta), direction[c][1] = sinf(theta);
    segment_end(&d->segments[k], (*lengths)[k], theta, p, p, &theta);
  }
  float gx = d->start[0] - p[0], gz = d->start[1] - p[1];
  float det = direction[0][0] * direction[1][1] - direction[0][1] * direction[1][0];
  if (fabsf(det) < 1e-3f) return 0;
  float a = (gx * direction[1][1] - gz * direction[1][0]) / det;
  float b = (direction[0][0] * gz - direction[0][1] * gx) / det;
  if (a < 1 || b < 1) return 0;
  (*lengths)[closers[0]] = a;
  (*lengths)[closers[1]] = b;
  return 1;
}

// Height of a feature t feet past its foot.
static float feature_height(const course_feature *f, float t) {
  if (t < 0) return 0;
  float h = f->height;
  if (f->kind == feature_rollers) {
    if (t >= f->length * f->count) return 0;
    return h * (1 - cosf(2 * (float)M_PI * fmodf(t, f->length) / f->length)) / 2;
  }
  float face = h / tanf(f->face * degree), landing = h / tanf(f->landing * degree);
  if (t < face) return h * t / face;
  t -= face;
  if (f->kind == feature_table) {
    if (t < f->length) return h;
    t -= f->length;
    return t < landing ? h * (1 - t / landing) : 0;
  }
  // A double: the take-off's steep back, the gap, then the landing mound's front,
  // its crest and the long landing.
  float back = h / tanf(50 * degree), front = h / tanf(35 * degree), crest = 3;
  if (t < back) return h * (1 - t / back);
  t -= back;
  if (t < f->length) return 0;
  t -= f->length;
  if (t < front) return h * t / front;
  t -= front;
  if (t < crest) return h;
  t -= crest;
  return t < landing ? h * (1 - t / landing) : 0;
}

// A box filter of the given half width applied twice (a triangle), around the loop.
static void smooth_loop(std::vector<float> *values, int half) {
  int n = (int)values->size();
  for (int pass = 0; pass < 2; pass++) {
    std::vector<float> source = *values;
    for (int i = 0; i < n; i++) {
      double sum = 0;
      for (int k = -half; k <= half; k++) sum += source[((i + k) % n + n) % n];
      (*values)[i] = (float)(sum / (2 * half + 1));
    }
  }
}

static void trace_loop(const course_design *d, course *out) {
  float total = 0;
  for (float length : out->segment_lengths) {
    out->segment_starts.push_back(total);
    total += length;
  }
  out->length = total;
  int n = (int)lroundf(total);
  float step = total / n, p[2] = {d->start[0], d->start[1]}, theta = d->heading * degree;
  std::vector<float> berms(n), heights(n, 0);
  size_t k = 0;
  for (int i = 0; i < n; i++) {
    float s = i * step;
    while (k + 1 < d->segments.size() && s >= out->segment_starts[k + 1]) {
      segment_end(&d->segments[k], out->segment_lengths[k], theta, p, p, &theta);
      k++;
    }
    const course_segment *g = &d->segments[k];
    course_point point = {};
    float at[2], t;
    segment_end(g, s - out->segment_starts[k], theta, p, at, &t);
    point.x = at[0], point.z = at[1], point.dx = cosf(t), point.dz = sinf(t), point.s = s;
    point.half_width = d->half_width;
    out->loop.push_back(point);
    berms[i] = g->kind == segment_turn ? (g->degrees > 0 ? g->berm : -g->berm) : 0;
  }
  for (const course_feature &f : d->features) {
    float foot = out->segment_starts[f.segment] + f.offset;
    for (int i = 0; i < n; i++) heights[i] += feature_height(&f, wrap(i * step - foot, total));
  }
  smooth_loop(&heights, (int)lroundf(edge_round / step));
  smooth_loop(&berms, (int)lroundf(berm_ramp / step));
  for (int i = 0; i < n; i++) {
    course_point *q = &out->loop[i];
    q->height = heights[i];
    q->berm = berms[i];
    float push = q->berm / full_berm;
    q->line = -line_push * q->half_width * (push > 1 ? 1 : push < -1 ? -1 : push);
  }
}

// The start straight runs in along the loop's first heading, from the pad behind the
// gate to the loop's first point, narrowing from the gate's width to the track's.
static void trace_spur(const course_design *d, course *out) {
  if (d->spur_length <= 0) return;
  float theta = d->heading * degree, dx = cosf(theta), dz = sinf(theta);
  int n = (int)lroundf(d->pad_behind + d->spur_length);
  for (int i = 0; i < n; i++) {
    course_point point = {};
    point.s = i - d->pad_behind;
    float back = d->spur_length - point.s;
    point.x = d->start[0] - back * dx, point.z = d->start[1] - back * dz;
    point.dx = dx, point.dz = dz;
    float f = point.s <= 0 ? 0 : point.s >= d->funnel_length ? 1 : point.s / d->funnel_length;
    f = f * f * (3 - 2 * f);
    point.half_width = d->gate_half_width + (d->half_width - d->gate_half_width) * f;
    out->spur.push_back(point);
  }
}

int course_trace(const course_design *design, course *out) {
  *out = course();
  if (!close_loop(design, &out->segment_lengths)) return 0;
  trace_loop(design, out);
  trace_spur(design, out);
  return 1;
}

void course_follow_land(course *c, land_height_fn land, float window) {
  std::vector<float> base;
  for (const course_point &p : c->loop) base.push_back(land(p.x, p.z));
  smooth_loop(&base, (int)lroundf(window / (c->length / c->loop.size()) / 2));
  for (size_t i = 0; i < c->loop.size(); i++) c->loop[i].base = base[i];
  for (course_point &p : c->spur) p.base = c->loop[0].base;
}

const course_point *course_at(const course *c, float s) {
  int n = (int)c->loop.size();
  int i = (int)lroundf(wrap(s, c->length) / (c->length / n));
  return &c->loop[i % n];
}

const course_point *course_spur_at(const course *c, float s) {
  if (c->spur.empty()) return nullptr;
  int i = (int)lroundf(s - c->spur[0].s);
  i = i < 0 ? 0 : i >= (int)c->spur.size() ? (int)c->spur.size() - 1 : i;
  return &c->spur[i];
}
