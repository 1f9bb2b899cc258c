// Racing lines for a track we ship without recorded laps: the robots' lines files
// ("lines_novice", "lines_amateur", "lines_expert") made from the course design. A
// rider is ridden round the course as a point mass, one foot a step, in a few lanes
// across the track and from every place of the starting gate; its speed is what the
// bike can hold (the grip and bank in the turns, braking and acceleration between
// them, the take-off speed that lands the big double on its down slope) and what the
// robots survive: table tops hopped onto, low doubles, rollers and whoops ridden
// through slowly, each speed reached seconds before, since a robot near a take-off
// keeps the speed it has and a long flight pitches its bike onto the nose. It flies
// where the ground drops away faster than it can fall. Each line section's piece of
// each ride becomes one line, sampled every 0.25 s as a recording would be.
#include <cmath>

#include "data/terrain.h"
#include "track_build.h"

enum {
  lap_rides = 3,    // laps ridden after the start straight: the second one is steady
  lane_count = 5,   // lanes across the track
  jump_rounds = 3,  // passes that settle the take-off speeds
  seeded_uses = 6,  // robot rides each shipped line counts as, so the planner may plan it
};

// How a rider takes a jump: hopped onto a table top, rolled through a low double, or
// cleared at the speed that lands it.
enum { jump_double, jump_table, jump_small_double };

static const float gravity = 32;
static const float ticks_per_second = 128;
static const float frame_height = 1.7f;    // frame body above the ground when riding (feet)
static const float front_reach = 2.5f;     // front wheel ahead of the frame (feet)
static const float point_seconds = 0.25f;  // recorded point spacing
static const float lane_offsets[lane_count] = {-7, -3.5f, 0, 3.5f, 7};  // feet right of the centre line
static const float edge_margin = 3;                                     // feet a lane keeps from the track's edge
static const float holeshot_at = 170;   // feet from the gate by which the field has closed up
static const float merge_length = 250;  // feet after that over which a rider joins its lane
static const float big_double = 7;      // feet: a lower double is rolled through, not jumped
static const float bump_height = 3.2f;  // feet of the bumps a skill's bump speed is for
static const float jump_margin = 2.5f;  // ft/s kept inside the band of good take-off speeds
// Seconds before a jump or a run of bumps held at its speed: a robot near a take-off
// keeps the speed it has, so it must have slowed before then.
static const float run_up_seconds = 3;

// How a skill rides: the grip it trusts, its top speed, how hard it brakes and pulls.
struct lines_skill {
  const char *file;
  float grip;       // lateral friction it uses
  float top_speed;  // ft/s
  float braking;    // ft/s^2
  float accel;      // ft/s^2 at low speed
  float power;      // ft^2/s^3: acceleration times speed once the engine runs out
  float bumps;      // ft/s over rollers and whoops
  float tables;     // ft/s onto a table top: a hop, not a flight that pitches the bike over
};

static const lines_skill skills[3] = {
    {"lines_novice", 0.50f, 50, 12, 12, 420, 14, 24},
    {"lines_amateur", 0.60f, 58, 14, 14, 520, 16, 26},
    {"lines_expert", 0.70f, 66, 16, 16, 640, 18, 28},
};

// One step of a ride.
struct ride_node {
  float x, z;    // feet
  float ground;  // height of the ground (feet)
  float bank;    // tangent of the ground's slope toward the turn's inside
  float curve;   // curvature, 1/feet, positive to the right
  float limit;   // speed the turn, the skill and the jumps allow (ft/s)
  float speed;   // ft/s
  float y;       // frame height (feet)
  int air;       // 1: in flight
};

struct ride {
  std::vector<ride_node> nodes;
  std::vector<float> time;     // seconds at each node from the gate drop
  std::vector<int> gate_node;  // node of each gate pass of the timing, in order
};

static float clampf(float v, float lo, float hi) { return v < lo ? lo : v > hi ? hi : v; }

static float smoothstep(float f) {
  f = clampf(f, 0, 1);
  return f * f * (3 - 2 * f);
}

// The lateral offset of a lane at a course point, kept off the edge.
static float lane_lateral(const course_point *p, float lane) {
  float reach = p->half_width - edge_margin;
  return clampf(lane, -reach, reach);
}

// No kinks a bike could not steer where a rider moves across the track: a box
// filter of the positions, applied three times.
static void ride_smooth(ride *r) {
  int n = (int)r->nodes.size(), half = 12;
  for (int pass = 0; pass < 3; pass++) {
    std::vector<ride_node> source = r->nodes;
    for (int i = 0; i < n; i++) {
      int a = i - half < 0 ? 0 : i - half, b = i + half >= n ? n - 1 : i + half, w = i - a < b - i ? i - a : b - i;
      float x = 0, z = 0;
      for (int k = i - w; k <= i + w; k++) x += source[k].x, z += source[k].z;
      r->nodes[i].x = x / (float)(2 * w + 1);
      r->nodes[i].z = z / (float)(2 * w + 1);
    }
  }
}

// The course from the gate place at lateral feet across the pad: through the
// holeshot gate at its own lateral place across the track, then into the lane, and
// round the loop.
static void ride_trace(const course *c, float gate_lateral, float holeshot_lateral, float lane, int laps, ride *r) {
  r->nodes.clear();
  auto add = [&](const course_point *p, float lateral) {
    ride_node n = {};
    n.x = p->x - p->dz * lateral;
    n.z = p->z + p->dx * lateral;
    r->nodes.push_back(n);
  };
  auto lateral_at = [&](float s, float lane_lateral_here) {
    if (s < holeshot_at) return gate_lateral + (holeshot_lateral - gate_lateral) * smoothstep(s / holeshot_at);
    return holeshot_lateral + (lane_lateral_here - holeshot_lateral) * smoothstep((s - holeshot_at) / merge_length);
  };
  float spur = 0;
  for (const course_point &p : c->spur) {
    if (p.s < 0) continue;
    add(&p, lateral_at(p.s, lane_lateral(&p, lane)));
    spur = p.s + 1;
  }
  for (int lap = 0; lap < laps; lap++)
    for (const course_point &p : c->loop)
      add(&p, lap > 0 ? lane_lateral(&p, lane) : lateral_at(spur + p.s, lane_lateral(&p, lane)));
  ride_smooth(r);
}

// Ground, bank and curvature of every node, from the built ground.
static void ride_shape(const terrain *t, ride *r) {
  int n = (int)r->nodes.size(), w = 4;
  for (int i = 0; i < n; i++) {
    ride_node *p = &r->nodes[i];
    p->ground = terrain_height_at(t, p->x, p->z);
    int a = i - w < 0 ? 0 : i - w, b = i + w >= n ? n - 1 : i + w;
    if (a == i || b == i) continue;
    float ax = p->x - r->nodes[a].x, az = p->z - r->nodes[a].z;
    float bx = r->nodes[b].x - p->x, bz = r->nodes[b].z - p->z;
    float la = sqrtf(ax * ax + az * az), lb = sqrtf(bx * bx + bz * bz);
    if (la <= 0 || lb <= 0) continue;
    p->curve = atan2f(ax * bz - az * bx, ax * bx + az * bz) / ((la + lb) / 2);
    // The ground a foot either side of the heading (dx, dz), whose right is (-dz, dx).
    float dx = (ax + bx) / (la + lb), dz = (az + bz) / (la + lb);
    float right = terrain_height_at(t, p->x - dz, p->z + dx), left = terrain_height_at(t, p->x + dz, p->z - dx);
    // Ground rising on the outside of the turn banks the bike into it.
    p->bank = p->curve >= 0 ? (left - right) / 2 : (right - left) / 2;
  }
}

// Turn limits: the speed at which grip and bank together just hold the curve.
static void ride_turn_limits(ride *r, const lines_skill *k, float scale) {
  float grip_angle = atanf(k->grip * scale);
  for (ride_node &p : r->nodes) {
    float bank = atanf(clampf(p.bank, -0.3f, 0.8f)) * 0.7f;
    float angle = clampf(bank + grip_angle, 0.15f, 1.1f);
    float lateral = gravity * tanf(angle), curve = fabsf(p.curve);
    float v = curve > 1e-5f ? sqrtf(lateral / curve) : 1e9f;
    p.limit = fminf(v, k->top_speed * scale);
  }
}

// The speeds: from standing at the gate, accelerating as the engine allows, braking
// in time for every limit ahead; in the air the bike neither pulls nor brakes.
static void ride_speeds(ride *r, const lines_skill *k) {
  int n = (int)r->nodes.size();
  for (int i = 0; i < n; i++) r->nodes[i].speed = r->nodes[i].limit;
  r->nodes[0].speed = 0;
  for (int i = 1; i < n; i++) {
    float v = r->nodes[i - 1].speed, a = r->nodes[i].air ? 0 : fminf(k->accel, k->power / fmaxf(v, 1));
    float reach = sqrtf(v * v + 2 * a);
    if (r->nodes[i].speed > reach) r->nodes[i].speed = reach;
  }
  for (int i = n - 2; i >= 0; i--) {
    float v = r->nodes[i + 1].speed, reach = sqrtf(v * v + (r->nodes[i].air ? 0 : 2 * k->braking));
    if (r->nodes[i].speed > reach) r->nodes[i].speed = reach;
  }
}

// Ground slope arriving at node i (rise per foot): the way a bike there is heading.
static float ride_slope(const ride *r, int i) { return i > 0 ? r->nodes[i].ground - r->nodes[i - 1].ground : 0; }

// A flight from node i at speed v along the ground's slope: the node where it comes
// down, or i when the ground does not drop away from it; the slope there and how far
// below the take-off it lies.
static int ride_flight(const ride *r, int i, float v, float *land_slope, float *drop) {
  int n = (int)r->nodes.size();
  float slope = ride_slope(r, i), c = 1 / sqrtf(1 + slope * slope);
  float vx = v * c, vy = v * slope * c, y0 = r->nodes[i].ground;
  if (i + 1 >= n || vx < 1) return i;
  float y1 = y0 + vy / vx - gravity / (2 * vx * vx);
  if (r->nodes[i + 1].ground >= y1 - 0.05f) return i;
  for (int j = i + 1; j < n; j++) {
    float d = (float)(j - i), y = y0 + vy * d / vx - gravity * d * d / (2 * vx * vx);
    if (r->nodes[j].ground >= y) {
      *land_slope = ride_slope(r, j);
      *drop = y0 - r->nodes[j].ground;
      return j;
    }
  }
  return i;
}

// A landing the bike rides away from: on a down slope, or about level with the lip
// on flat ground, with no face rising ahead of it; not into a gap, nor flat from high up.
static int ride_landing_good(const ride *r, int j, float slope, float drop) {
  if (!(slope <= -0.05f || (slope <= 0.05f && drop < 2.5f))) return 0;
  int n = (int)r->nodes.size();
  for (int k = j + 1; k < j + 30 && k < n; k++)
    if (r->nodes[k].ground > r->nodes[j].ground + 0.5f) return 0;
  return 1;
}

// The take-off speed for a jump whose lip is node i: the ridden speed when it lands
// well with a margin either side, else the nearest speed that does.
static float ride_takeoff_speed(const ride *r, int i, float ridden) {
  enum { steps = 111 };  // 15 to 70 ft/s in half steps
  int good[steps];
  for (int k = 0; k < steps; k++) {
    float slope = 0, drop = 0;
    // Rolling over the lip, the bike may still leave a few feet on.
    good[k] = 1;
    for (int e = -8; e < 8; e++) {
      int from = i + e < 0 ? 0 : i + e < (int)r->nodes.size() ? i + e : i;
      int j = ride_flight(r, from, 15 + 0.5f * (float)k, &slope, &drop);
      if (j == from) continue;
      good[k] = ride_landing_good(r, j, slope, drop);
      break;
    }
  }
  int m = (int)(2 * jump_margin), best = -1;
  float best_gap = 1e9f;
  for (int pass = 0; pass < 2 && best < 0; pass++)
    for (int k = 0; k < steps; k++) {
      int ok = 1;
      for (int e = -m * (1 - pass); e <= m * (1 - pass); e++) ok &= k + e >= 0 && k + e < steps && good[k + e];
      float gap = fabsf(15 + 0.5f * (float)k - ridden);
      if (ok && gap < best_gap) best = k, best_gap = gap;
    }
  return best < 0 ? ridden : 15 + 0.5f * (float)best;
}

// Every jump's lip node in the ride, where the take-off face of a table or a double
// ends, with how it is taken.
static std::vector<std::pair<int, int>> ride_lips(const course_design *d, const course *c, int spur_nodes, int laps) {
  std::vector<std::pair<int, int>> lips;
  int per_lap = (int)c->loop.size();
  for (const course_feature &f : d->features) {
    if (f.kind == feature_rollers) continue;
    float s = c->segment_starts[f.segment] + f.offset + f.height / tanf(f.face * (float)M_PI / 180);
    int i = (int)lroundf(s / (c->length / per_lap)) % per_lap;
    int how = f.kind == feature_table ? jump_table : f.height < big_double ? jump_small_double : jump_double;
    for (int lap = 0; lap < laps; lap++) lips.push_back({spur_nodes + lap * per_lap + i, how});
  }
  return lips;
}

// Over rollers and whoops the bike is held to a pace its suspension soaks up.
static void ride_bump_limits(const course_design *d, const course *c, int spur_nodes, int laps, float base_speed,
                             ride *r) {
  int per_lap = (int)c->loop.size(), n = (int)r->nodes.size();
  float step = c->length / (float)per_lap;
  for (const course_feature &f : d->features) {
    if (f.kind != feature_rollers) continue;
    float s = c->segment_starts[f.segment] + f.offset;
    float speed = base_speed * sqrtf(bump_height / f.height);
    int from = (int)lroundf((s - speed * run_up_seconds) / step),
        to = (int)lroundf((s + f.length * (float)f.count) / step);
    for (int lap = 0; lap < laps; lap++)
      for (int i = from; i <= to; i++) {
        int k = spur_nodes + lap * per_lap + (i % per_lap + per_lap) % per_lap;
        if (k < n && r->nodes[k].limit > speed) r->nodes[k].limit = speed;
      }
  }
}

// Where the bike leaves a jump: the sharpest crest within a few feet of the design's lip.
static int ride_lip_node(const ride *r, int i) {
  int best = i, n = (int)r->nodes.size();
  float sharpest = 0;
  for (int j = i - 4; j <= i + 4; j++) {
    if (j < 1 || j + 1 >= n) continue;
    float bend = r->nodes[j + 1].ground - 2 * r->nodes[j].ground + r->nodes[j - 1].ground;
    if (bend < sharpest) sharpest = bend, best = j;
  }
  return best;
}

// Flights along the whole ride at the final speeds: the frame's height and speed in
// the air, and the time at every node.
static void ride_fly(ride *r) {
  int n = (int)r->nodes.size();
  r->time.assign(n, 0);
  for (int i = 0; i < n; i++) {
    r->nodes[i].y = r->nodes[i].ground + frame_height;
    r->nodes[i].air = 0;
  }
  for (int i = 1; i < n; i++) {
    ride_node *p = &r->nodes[i];
    r->time[i] = r->time[i - 1] + 1 / fmaxf(0.5f * (p->speed + r->nodes[i - 1].speed), 0.5f);
    float slope = 0, drop = 0;
    int j = i + 1 < n ? ride_flight(r, i, p->speed, &slope, &drop) : i;
    if (j <= i + 1) continue;
    float s = ride_slope(r, i), c = 1 / sqrtf(1 + s * s), vx = p->speed * c, vy = p->speed * s * c;
    for (int k = i + 1; k < j; k++) {
      float d = (float)(k - i), t = d / vx;
      ride_node *q = &r->nodes[k];
      q->y = p->ground + frame_height + vy * t - gravity * t * t / 2;
      float up = vy - gravity * t;
      q->speed = sqrtf(vx * vx + up * up);
      q->air = 1;
      r->time[k] = r->time[i] + t;
    }
    r->time[j] = r->time[i] + (float)(j - i) / vx;
    i = j;
  }
}

// The node at which the front wheel is through each gate of the first lap and then of
// the laps after it, as the game counts the passes.
static void ride_gates(const track_timing *timing, int passes, ride *r) {
  r->gate_node.clear();
  int n = (int)r->nodes.size(), at = 0;
  size_t first = timing->first_lap.size(), lap = timing->normal_lap.size();
  for (int k = 0; k < passes; k++) {
    int entry = (size_t)k < first ? timing->first_lap[k] : timing->normal_lap[(k - first) % lap];
    const track_checkpoint *g = &timing->checkpoints[entry % 100000];
    int found = -1;
    for (int i = at; i + 1 < n && found < 0; i++) {
      const ride_node *p = &r->nodes[i], *q = &r->nodes[i + 1];
      float dx = q->x - p->x, dz = q->z - p->z, l = sqrtf(dx * dx + dz * dz);
      if (l <= 0) continue;
      float fx = p->x + dx / l * front_reach - g->centre[0], fz = p->z + dz / l * front_reach - g->centre[2];
      if (fx * fx + fz * fz <= g->radius * g->radius && fx * g->direction[0] + fz * g->direction[2] >= 0) found = i;
    }
    if (found < 0) return;
    r->gate_node.push_back(found);
    at = found + 1;
  }
}

// The passes of the timing that end a section, by section index.
static std::vector<int> section_end_passes(const track_timing *timing, int passes) {
  std::vector<int> ends;
  size_t first = timing->first_lap.size(), lap = timing->normal_lap.size();
  for (int k = 0; k < passes; k++) {
    int entry = (size_t)k < first ? timing->first_lap[k] : timing->normal_lap[(k - first) % lap];
    if (entry < 100000) ends.push_back(k);
  }
  return ends;
}

// One ride for one skill: traced, shaped, its speeds settled over the jumps and flown.
static void ride_make(const course_design *d, const course *c, const terrain *t, const lines_skill *k,
                      float gate_lateral, float holeshot_lateral, float lane, float scale, int laps, ride *r) {
  ride_trace(c, gate_lateral, holeshot_lateral, lane, laps, r);
  ride_shape(t, r);
  ride_turn_limits(r, k, scale);
  int spur_nodes = (int)r->nodes.size() - laps * (int)c->loop.size();
  ride_bump_limits(d, c, spur_nodes, laps, k->bumps * scale, r);
  std::vector<std::pair<int, int>> lips = ride_lips(d, c, spur_nodes, laps);
  for (int round = 0; round < jump_rounds; round++) {
    ride_speeds(r, k);
    for (const std::pair<int, int> &lip : lips) {
      int i = ride_lip_node(r, lip.first);
      float v = ride_takeoff_speed(r, i, r->nodes[i].speed);
      if (lip.second == jump_table && v > k->tables * scale) v = k->tables * scale;
      if (lip.second == jump_small_double && v > k->bumps * scale) v = k->bumps * scale;
      int run_up = (int)(v * run_up_seconds);
      for (int j = i - run_up; j <= i; j++)
        if (j >= 0) r->nodes[j].limit = j > i - 8 || r->nodes[j].limit > v ? v : r->nodes[j].limit;
      for (int j = i - run_up; j < i - 8; j++)
        if (j >= 0 && r->nodes[j].limit < v && fabsf(r->nodes[j].curve) < 0.004f) r->nodes[j].limit = v;
    }
  }
  ride_speeds(r, k);
  ride_fly(r);
  ride_speeds(r, k);
  ride_fly(r);
}

// The line of one section of a ride: the points recorded every 0.25 s from the gate
// drop between the passes that begin and end it, with its counters.
static void line_write(const ride *r, int from, int to, int after, byte_buffer *out) {
  std::vector<const ride_node *> at;
  std::vector<float> frac;
  float t0 = r->time[from], t1 = r->time[to];
  int i = from;
  for (float t = ceilf(t0 / point_seconds) * point_seconds; t < t1; t += point_seconds) {
    while (i + 1 < to && r->time[i + 1] <= t) i++;
    at.push_back(&r->nodes[i]);
    float span = r->time[i + 1] - r->time[i];
    frac.push_back(span > 0 ? clampf((t - r->time[i]) / span, 0, 1) : 0);
  }
  int ticks = (int)lroundf((t1 - t0) * ticks_per_second);
  int two = (int)lroundf((r->time[after] - t0) * ticks_per_second);
  text_printf(out, "%d %d %d %d %d %d %d %d %d\n", (int)at.size(), ticks, two, (int)seeded_uses, ticks, two,
              ticks * seeded_uses, two * seeded_uses, 0);
  for (size_t k = 0; k < at.size(); k++) {
    const ride_node *p = at[k], *q = p + 1;
    float f = frac[k], x = p->x + (q->x - p->x) * f, z = p->z + (q->z - p->z) * f;
    float y = p->y + (q->y - p->y) * f, v = p->speed + (q->speed - p->speed) * f;
    float curve = p->curve + (q->curve - p->curve) * f;
    float lean = -atanf(v * v * curve / gravity);
    if (p->air) v = -v;
    text_printf(out, "[%f %f %f] %f %f\n", x, y, z, v, lean);
  }
}

// The file of one skill: every section row, first lap then lap, with a line per lane
// at full and at eased pace (the lap rows from the steady second lap), and in the
// first section one from every gate place.
static int lines_file_make(const course_design *d, const course *c, const terrain *t, const track_timing *timing,
                           const lines_skill *k, byte_buffer *out) {
  size_t first = timing->first_lap.size(), lap = timing->normal_lap.size();
  int passes = (int)(first + 2 * lap);
  std::vector<int> ends = section_end_passes(timing, passes);
  int first_sections = 0, lap_sections = 0;
  for (int e : timing->first_lap) first_sections += e < 100000;
  for (int e : timing->normal_lap) lap_sections += e < 100000;
  int rows = first_sections + lap_sections;
  if ((int)ends.size() < rows + 1 || timing->places.empty()) return 0;
  // Lane rides at two paces; gate-place rides for the first section.
  std::vector<ride> lanes(2 * lane_count), starts(timing->places.size());
  const course_point *gate = course_spur_at(c, 0);
  for (int l = 0; l < 2 * lane_count; l++) {
    float lane = lane_offsets[l % lane_count];
    ride_make(d, c, t, k, lane, lane, lane, l < lane_count ? 1 : 0.88f, lap_rides, &lanes[l]);
    ride_gates(timing, passes, &lanes[l]);
    if ((int)lanes[l].gate_node.size() < passes) return 0;
  }
  for (size_t g = 0; g < starts.size(); g++) {
    const gate_place *p = &timing->places[g];
    float lateral = (p->x - gate->x) * -gate->dz + (p->z - gate->z) * gate->dx;
    // Seven abreast through the holeshot, 3 ft apart, each keeping to its way from there.
    float lane = 3.0f * (float)((int)g % 7 - 3);
    ride_make(d, c, t, k, lateral, lane, lane, 1, 1, &starts[g]);
    ride_gates(timing, ends[1] + 1, &starts[g]);
    if ((int)starts[g].gate_node.size() < ends[1] + 1) return 0;
  }
  text_printf(out, "ct03 %d\n", rows);
  for (int row = 0; row < rows; row++) {
    std::vector<const ride *> from;
    if (row == 0) {
      for (const ride &r : starts) from.push_back(&r);
    } else {
      for (const ride &r : lanes) from.push_back(&r);
    }
    text_printf(out, "%d\n", (int)from.size());
    for (const ride *r : from) {
      int begin = row == 0 ? 0 : r->gate_node[ends[row - 1]];
      line_write(r, begin, r->gate_node[ends[row]], r->gate_node[ends[row + 1]], out);
    }
  }
  return 1;
}

int track_lines_add(const course_design *design, const course *c, const track_ground *g, const track_timing *timing,
                    track_folder *folder) {
  terrain *t = ground_terrain_new(g);
  int ok = 1;
  for (const lines_skill &k : skills) {
    byte_buffer b;
    ok = ok && lines_file_make(design, c, t, timing, &k, &b) && track_folder_file(folder, k.file, b, 1);
  }
  ground_terrain_free(t);
  return ok;
}
