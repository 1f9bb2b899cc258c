// The terrain contact search skips cells, triangles and edge refinements it can prove
// to lose. These cases hold it to the plain walk it replaces, bit for bit: every
// triangle under the probe's bounding square measured in order, a later one winning
// only when strictly deeper.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include <ode/ode.h>

#include "data/terrain.h"
#include "sim/bike.h"
#include "sim/collide_geometry.h"
#include "sim/contacts.h"
#include "sim/physics_world.h"

namespace {

const float ring = 0.8333333f, tube = 0.3333333f;

float next_unit(uint32_t *state) {
  *state = *state * 1664525u + 1013904223u;
  return (float)(*state >> 8) / (float)(1 << 24);
}

struct probe_result {
  int found;
  float point[3], normal[3], depth;
};

struct ContactSearch : testing::Test {
  std::vector<float> heights;
  std::vector<unsigned char> tiles;
  terrain ground = {};

  // 33 x 33 samples of rolling ground with a rough jitter on top.
  void ground_make(float cell, float amplitude, uint32_t seed) {
    const int n = 33;
    heights.resize(n * n);
    for (int j = 0; j < n; j++)
      for (int i = 0; i < n; i++)
        heights[i + j * n] = 10 + amplitude * (sinf(i * 0.9f) * cosf(j * 0.7f) + 0.5f * (next_unit(&seed) - 0.5f));
    tiles.assign(16 * 16, 0);
    terrain_reset(&ground);
    ground.heights = heights.data();
    ground.tilemap = tiles.data();
    ground.size_bits = 4;
    ground.grid_size = n;
    ground.cell_size = cell;
    ground.tile_size = 2 * cell;
    ground.extent = cell * (n - 1);
  }

  float height(int i, int j) const {
    int last = ground.grid_size - 1;
    i = i < 0 ? 0 : (i > last ? last : i);
    j = j < 0 ? 0 : (j > last ? last : j);
    return heights[i + j * ground.grid_size];
  }

  void vertex(float *out, int i, int j) const {
    out[0] = (float)i * ground.cell_size;
    out[1] = height(i, j);
    out[2] = (float)j * ground.cell_size;
  }

  // The plain walk: both triangles of every cell under the bounding square.
  probe_result plain_walk(const float c[3], const float a[3]) const {
    probe_result r = {};
    float g = ground.cell_size, reach = ring + tube;
    int u0 = (int)floorf((c[0] - reach) / g), u1 = (int)ceilf((c[0] + reach) / g);
    int v0 = (int)floorf((c[2] - reach) / g), v1 = (int)ceilf((c[2] + reach) / g);
    float best = 0;
    for (int v = v0; v < v1; v++)
      for (int u = u0; u < u1; u++) {
        float t[2][9];
        int same = ((u + v) & 1) == 0;
        vertex(t[0], u, v);
        vertex(t[0] + 3, u, v + 1);
        same ? vertex(t[0] + 6, u + 1, v + 1) : vertex(t[0] + 6, u + 1, v);
        vertex(t[1], u + 1, v + 1);
        vertex(t[1] + 3, u + 1, v);
        same ? vertex(t[1] + 6, u, v) : vertex(t[1] + 6, u, v + 1);
        for (const float *triangle : t) {
          float at[3], towards[3];
          float d = torus_triangle_depth(at, towards, c, a, ring, tube, triangle);
          if (d > best) {
            best = d;
            memcpy(r.point, at, sizeof at);
            memcpy(r.normal, towards, sizeof towards);
          }
        }
      }
    r.depth = best;
    r.found = best > 0;
    return r;
  }
};

}  // namespace

// Wheels rolling, leaning, sunk to the axle and lying flat, over smooth, rough and
// steep ground with cells smaller and larger than the wheel.
TEST_F(ContactSearch, WheelFindsWhatEveryTriangleWouldGive) {
  const struct {
    float cell, amplitude;
  } grounds[] = {{4, 0}, {4, 0.6f}, {2, 1.5f}, {1, 0.8f}, {0.5f, 0.3f}, {8, 4}};
  dInitODE2(0);
  ode_world = dWorldCreate();
  dBodyID body = dBodyCreate(ode_world);
  uint32_t seed = 99;
  for (const auto &g : grounds) {
    ground_make(g.cell, g.amplitude, seed++);
    int touching = 0;
    for (int k = 0; k < 4000; k++) {
      SCOPED_TRACE(testing::Message() << "cell " << g.cell << " pose " << k);
      float span = ground.extent - 8;
      float x = 4 + next_unit(&seed) * span, z = 4 + next_unit(&seed) * span;
      // Centres from deep in the ground to clear of it, the deepest cases rarer.
      float y = height((int)(x / g.cell), (int)(z / g.cell)) + ring + tube * 2.5f * (next_unit(&seed) - 0.6f);
      float yaw = next_unit(&seed) * 6.2831853f, lean = (next_unit(&seed) - 0.5f) * (k % 8 == 7 ? 3.1f : 1.4f);
      dMatrix3 r;
      dRFromEulerAngles(r, 0, yaw, lean);
      dBodySetRotation(body, r);
      dBodySetPosition(body, x, y, z);
      wheel w = {};
      w.body = body;
      w.axle_axis[0] = 1;
      w.ring_radius = ring;
      w.tyre_radius = tube;
      dVector3 axle;
      dBodyVectorToWorld(body, 1, 0, 0, axle);
      const float c[3] = {x, y, z}, a[3] = {(float)axle[0], (float)axle[1], (float)axle[2]};
      probe_result want = plain_walk(c, a);
      probe_result got = {};
      got.found = wheel_find_ground_contact(&ground, &w, got.point, got.normal, &got.depth);
      ASSERT_EQ(got.found, want.found);
      touching += got.found;
      if (!want.found) continue;
      ASSERT_EQ(memcmp(&got.depth, &want.depth, sizeof got.depth), 0) << got.depth << " " << want.depth;
      ASSERT_EQ(memcmp(got.point, want.point, sizeof got.point), 0);
      ASSERT_EQ(memcmp(got.normal, want.normal, sizeof got.normal), 0);
    }
    EXPECT_GT(touching, 1000) << "cell " << g.cell;
  }
  dBodyDestroy(body);
  dWorldDestroy(ode_world);
  ode_world = nullptr;
  dCloseODE();
}
