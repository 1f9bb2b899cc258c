// The wheel's depth test against one ground triangle, per call, over a mix of poses
// (resting, cutting the face, beside an edge, over a corner), against its peers in
// the same run: the wheel's bounding sphere through the sphere test (cheaper, but a
// ball, not a tyre), and the ring as 16 tyre-sized spheres (what a sphere-only
// collider would do).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "sim/collide_geometry.h"

enum { pose_count = 4096, ring_spheres = 16 };

struct bench_pose {
  float triangle[9];
  float c[3], a[3];
};

static const float ring = 0.8333333f, tube = 0.3333333f;
static std::vector<bench_pose> poses;
static float ring_cos[ring_spheres], ring_sin[ring_spheres];

static float next_unit(uint32_t *state) {
  *state = *state * 1664525u + 1013904223u;
  return (float)(*state >> 8) / (float)(1 << 24);
}

// Terrain-like triangles of a 2 ft cell, wheels within reach of them.
static void make_poses(void) {
  for (int i = 0; i < ring_spheres; i++) {
    ring_cos[i] = cosf(6.2831853f * (float)i / (float)ring_spheres);
    ring_sin[i] = sinf(6.2831853f * (float)i / (float)ring_spheres);
  }
  uint32_t s = 12345;
  for (int k = 0; k < pose_count; k++) {
    bench_pose p;
    float h[3];
    for (float &x : h) x = next_unit(&s) * 1.2f - 0.6f;
    const float t[9] = {0, h[0], 0, 0, h[1], 2, 2, h[2], 2};
    for (int i = 0; i < 9; i++) p.triangle[i] = t[i];
    p.c[0] = next_unit(&s) * 3 - 0.5f;
    p.c[1] = ring + next_unit(&s) * 0.8f - 0.6f;
    p.c[2] = next_unit(&s) * 3 - 0.5f;
    float yaw = next_unit(&s) * 6.2831853f, lean = next_unit(&s) * 1.2f - 0.6f;
    p.a[0] = cosf(yaw) * cosf(lean);
    p.a[1] = sinf(lean);
    p.a[2] = sinf(yaw) * cosf(lean);
    poses.push_back(p);
  }
}

static void BM_torus_triangle_depth(benchmark::State &state) {
  if (poses.empty()) make_poses();
  size_t k = 0;
  float point[3], normal[3];
  for (auto _ : state) {
    const bench_pose &p = poses[k];
    benchmark::DoNotOptimize(torus_triangle_depth(point, normal, p.c, p.a, ring, tube, p.triangle));
    k = (k + 1) & (pose_count - 1);
  }
}

static void BM_bounding_sphere_peer(benchmark::State &state) {
  if (poses.empty()) make_poses();
  size_t k = 0;
  float point[3], normal[3];
  for (auto _ : state) {
    const bench_pose &p = poses[k];
    benchmark::DoNotOptimize(sphere_triangle_depth(point, normal, p.c, ring + tube, p.triangle));
    k = (k + 1) & (pose_count - 1);
  }
}

// The deepest of 16 spheres of the tyre's radius set around the ring.
static void BM_ring_of_spheres_peer(benchmark::State &state) {
  if (poses.empty()) make_poses();
  size_t k = 0;
  float point[3], normal[3];
  for (auto _ : state) {
    const bench_pose &p = poses[k];
    // Two directions across the axle.
    float u[3] = {-p.a[2], 0, p.a[0]};
    float ul = sqrtf(u[0] * u[0] + u[2] * u[2]);
    u[0] /= ul;
    u[2] /= ul;
    float w[3] = {p.a[1] * u[2] - p.a[2] * u[1], p.a[2] * u[0] - p.a[0] * u[2], p.a[0] * u[1] - p.a[1] * u[0]};
    float best = -1e30f;
    for (int i = 0; i < ring_spheres; i++) {
      float centre[3];
      for (int m = 0; m < 3; m++) centre[m] = p.c[m] + ring * (ring_cos[i] * u[m] + ring_sin[i] * w[m]);
      float d = sphere_triangle_depth(point, normal, centre, tube, p.triangle);
      best = d > best ? d : best;
    }
    benchmark::DoNotOptimize(best);
    k = (k + 1) & (pose_count - 1);
  }
}

BENCHMARK(BM_torus_triangle_depth);
BENCHMARK(BM_bounding_sphere_peer);
BENCHMARK(BM_ring_of_spheres_peer);
BENCHMARK_MAIN();
