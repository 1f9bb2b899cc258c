// The models of "base.vrk": a crate, a round hay bale with a lower-detail variant for
// the distance, and a two-bone limb weighted for skinning. Made procedurally; every
// coordinate is a multiple of 1/4096 ft worked out in integers from a rounded unit
// circle, so every build writes the same bytes.
#include <cmath>
#include <string>

#include "databuild.h"
#include "km_writer.h"

constexpr int circle_steps = 4096;    // coordinates are multiples of 1/4096
constexpr int bale_segments = 24;     // around the full hay bale
constexpr int bale_far_segments = 8;  // around its distant variant
constexpr int limb_rings = 9;         // rings along the limb, a quarter foot apart
constexpr int limb_segments = 8;      // around the limb

// Hay bale: lying along x, 4 ft long and 5 ft across, resting on y = 0.
static const float bale_half_length = 2.0f, bale_radius = 2.5f;
// Limb: 2 ft long up the y axis, its joint half way; the weights blend over 0.5 ft.
static const float limb_radius = 0.25f, limb_ring_spacing = 0.25f, limb_joint = 1.0f, limb_blend = 0.25f;

// The unit circle at step k of n, rounded to 1/4096 so it is the same on every host.
static void circle_point(int k, int n, float *c, float *s) {
  double angle = 2 * M_PI * k / n;
  *c = (float)std::lround(std::cos(angle) * circle_steps) / circle_steps;
  *s = (float)std::lround(std::sin(angle) * circle_steps) / circle_steps;
}

static void vertex_add(km_mesh *mesh, const float p[3], const float n[3], float u, float v) {
  mesh->vertices.insert(mesh->vertices.end(), {p[0], p[1], p[2], n[0], n[1], n[2], u, v});
}

static void triangle_add(km_mesh *mesh, int a, int b, int c) {
  mesh->triangles.insert(mesh->triangles.end(), {a, b, c});
}

static void quad_add(km_mesh *mesh, int a, int b, int c, int d) {
  triangle_add(mesh, a, b, c);
  triangle_add(mesh, a, c, d);
}

static km_mesh material(float shininess, float red, float green, float blue) {
  km_mesh mesh = {};
  mesh.shininess = shininess;
  mesh.colour[0] = red;
  mesh.colour[1] = green;
  mesh.colour[2] = blue;
  mesh.colour[3] = 1;
  return mesh;
}

// A 2 ft crate on y = 0, each face its own four corners so its edges stay sharp.
static km_model crate(void) {
  static const float faces[6][3][3] = {
      // normal, then the face's u and v directions
      {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}}, {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
      {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}}, {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
      {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},  {{0, 0, -1}, {-1, 0, 0}, {0, 1, 0}},
  };
  km_mesh mesh = material(16, 0.2f, 0.2f, 0.2f);
  for (int f = 0; f < 6; f++) {
    const float *n = faces[f][0], *u = faces[f][1], *v = faces[f][2];
    int first = f * 4;
    for (int corner = 0; corner < 4; corner++) {
      float su = corner == 1 || corner == 2 ? 1.0f : -1.0f, sv = corner >= 2 ? 1.0f : -1.0f;
      float p[3];
      for (int k = 0; k < 3; k++) p[k] = n[k] + su * u[k] + sv * v[k];
      p[1] += 1;  // from the centre up onto the ground
      vertex_add(&mesh, p, n, (su + 1) / 2, (sv + 1) / 2);
    }
    quad_add(&mesh, first, first + 1, first + 2, first + 3);
  }
  return {0, "", {mesh}};
}

// The round side and the two flat ends of a bale with the given number of segments;
// the ends are a mesh of their own, a little shinier where the straw is cut.
static km_model bale(int segments) {
  km_mesh side = material(4, 0.1f, 0.09f, 0.05f), ends = material(8, 0.15f, 0.13f, 0.08f);
  for (int k = 0; k <= segments; k++) {
    float c, s;
    circle_point(k % segments, segments, &c, &s);
    float n[3] = {0, c, s};
    for (int end = 0; end < 2; end++) {
      float p[3] = {end ? bale_half_length : -bale_half_length, bale_radius * (1 + c), bale_radius * s};
      vertex_add(&side, p, n, (float)k / segments, (float)end);
    }
  }
  for (int k = 0; k < segments; k++) quad_add(&side, 2 * k, 2 * k + 2, 2 * k + 3, 2 * k + 1);
  for (int end = 0; end < 2; end++) {
    float x = end ? bale_half_length : -bale_half_length, n[3] = {end ? 1.0f : -1.0f, 0, 0};
    int centre = (int)(ends.vertices.size() / km_vertex_fixed);
    float middle[3] = {x, bale_radius, 0};
    vertex_add(&ends, middle, n, 0.5f, 0.5f);
    for (int k = 0; k < segments; k++) {
      float c, s;
      circle_point(k, segments, &c, &s);
      float p[3] = {x, bale_radius * (1 + c), bale_radius * s};
      vertex_add(&ends, p, n, 0.5f + s / 2, 0.5f + c / 2);
    }
    // Wound to face outward at either end.
    for (int k = 0; k < segments; k++) {
      int a = centre + 1 + k, b = centre + 1 + (k + 1) % segments;
      if (end)
        triangle_add(&ends, centre, a, b);
      else
        triangle_add(&ends, centre, b, a);
    }
  }
  return {0, "", {side, ends}};
}

// The upper bone's share at height y: all of it below the joint's blend, none above.
static float limb_upper_weight(float y) {
  float t = (y - (limb_joint - limb_blend)) / (2 * limb_blend);
  return t <= 0 ? 1 : t >= 1 ? 0 : 1 - t;
}

// A tube up the y axis for a two-bone pose: bone 0 the upper part, bone 1 the lower.
static km_model limb(void) {
  km_mesh mesh = material(16, 0.3f, 0.3f, 0.3f);
  for (int ring = 0; ring < limb_rings; ring++) {
    float y = ring * limb_ring_spacing, upper = limb_upper_weight(y);
    for (int k = 0; k <= limb_segments; k++) {
      float c, s;
      circle_point(k % limb_segments, limb_segments, &c, &s);
      float p[3] = {limb_radius * c, y, limb_radius * s}, n[3] = {c, 0, s};
      vertex_add(&mesh, p, n, (float)k / limb_segments, y / (limb_ring_spacing * (limb_rings - 1)));
      mesh.vertices.insert(mesh.vertices.end(), {upper, 1 - upper});
    }
  }
  int per_ring = limb_segments + 1;
  for (int ring = 0; ring + 1 < limb_rings; ring++)
    for (int k = 0; k < limb_segments; k++) {
      int a = ring * per_ring + k;
      quad_add(&mesh, a, a + per_ring, a + per_ring + 1, a + 1);
    }
  return {2, "limb", {mesh}};
}

static int model_add(vrk_archive *archive, const char *name, const km_model &model) {
  byte_buffer bytes;
  return km_write(&model, &bytes) && vrk_add(archive, name, bytes);
}

int content_models_add(vrk_archive *archive) {
  return model_add(archive, "models/crate.km", crate()) &&
         model_add(archive, "models/haybale.km", bale(bale_segments)) &&
         model_add(archive, "models/haybale_lod6.km", bale(bale_far_segments)) &&
         model_add(archive, "models/limb.km", limb());
}
