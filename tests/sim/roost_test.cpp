// Roost on an in-memory flat terrain with one dirt tile type: how many particles a
// wheel throws, the width of its fan, the pool running dry, flight and landing, and
// the ground mark that only "--erode" makes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "data/mt19937.h"
#include "data/terrain.h"
#include "data/track_objects.h"
#include "data/util.h"
#include "sim/bike.h"
#include "sim/bike_assembly.h"
#include "sim/physics_world.h"
#include "sim/race_globals.h"
#include "sim/roost.h"
#include "test_support.h"

namespace {

const float pi = 3.14159265f;

struct Roost : testing::Test {
  std::vector<float> heights;
  std::vector<unsigned char> tiles, shading;
  bike *b = nullptr;

  void SetUp() override {
    if (test_file_exists(TARVEX_DATA_DIR "/base.vrk")) setenv("QZ_HOME", TARVEX_DATA_DIR, 1);
    dInitODE2(0);
    ode_world = dWorldCreate();
    contact_group = dJointGroupCreate(0);
    // 129 x 129 samples 8 ft apart at height 10, all tile type 0.
    heights.assign(129 * 129, 10.0f);
    tiles.assign(64 * 64, 0);
    shading.assign(129 * 129 * 3, 128);
    terrain *t = track_terrain;
    terrain_reset(t);
    t->heights = heights.data();
    t->tilemap = tiles.data();
    t->shading = shading.data();
    t->size_bits = 6;
    t->grid_size = 129;
    t->cell_size = 8;
    t->tile_size = 16;
    t->extent = 1024;
    t->tile_count = 1;
    t->height_min = t->height_max = 10;
    t->roost_types[0][0] = dirt();
    track_lighting = {{0, 1, 0}, {1, 1, 1}, {0.25f, 0.25f, 0.25f}, {0, 0, 0}};
    slots(roost_pool_size);
    roost_frequency = 1000;
    roost_erode_scale = 0;
    race_current_tick = 0;
    mt_seed(5489);
    b = bike_create("crf250(2009)", 0, "1", nullptr, nullptr, nullptr, nullptr);
    bike_reset(b);
    bike_translate(b, 500, 10.1f, 500);
  }
  void TearDown() override {
    bike_free(b);
    growable_array_free(&billboards);
    track_terrain->heights = nullptr;
    track_terrain->tilemap = nullptr;
    track_terrain->shading = nullptr;
    dJointGroupDestroy(contact_group);
    dWorldDestroy(ode_world);
    dCloseODE();
  }
  // The track loader's roost slots, count of them, and a pool that is all free.
  void slots(int32_t count) {
    growable_array_free(&billboards);
    growable_array_init(&billboards, sizeof(billboard));
    for (int32_t i = 0; i < count; i++) vemo_array_append(&billboards, nullptr);
    roost_reset();
  }
  static roost_type dirt(void) {
    roost_type r{};
    r.kind = 1;
    r.texture = 7;
    r.count = 10;
    r.dig = 1;
    r.slip_threshold = 4;
    r.slow_angle = pi / 2;
    r.fast_angle = pi / 16;
    r.fast_speed = 64;
    r.size = 0.25f;
    r.vscale = 1;
    r.r = r.g = r.b = r.a = 255;
    return r;
  }
  // A wheel touching the ground under its centre; the tyre slips at `slip` ft/s.
  static void touch(wheel *w, float slip_z) {
    const dReal *c = dBodyGetPosition(w->body);
    w->contact_point[0] = (float)c[0];
    w->contact_point[1] = (float)c[1] - w->ring_radius - w->tyre_radius;
    w->contact_point[2] = (float)c[2];
    w->contact_normal[0] = w->contact_normal[2] = 0;
    w->contact_normal[1] = 1;
    w->contact_velocity[0] = w->contact_velocity[1] = 0;
    w->contact_velocity[2] = slip_z;
    w->depth = 0.05f;
  }
  static int32_t live_count(void) {
    int32_t n = 0;
    for (roost_particle *p = roost_live_list; p; p = p->next) n++;
    return n;
  }
  // Particles the front wheel threw: those starting nearer its axle than the rear's.
  int32_t live_front(void) const {
    float fz = (float)dBodyGetPosition(b->front_wheel.body)[2], rz = (float)dBodyGetPosition(b->rear_wheel.body)[2];
    int32_t n = 0;
    for (roost_particle *p = roost_live_list; p; p = p->next)
      n += fabsf(p->position[2] - fz) < fabsf(p->position[2] - rz);
    return n;
  }
  billboard *slot(int32_t i) { return (billboard *)growable_array_get(&billboards, i); }
  double height_sum(void) const {
    double s = 0;
    for (float h : heights) s += h;
    return s;
  }
};

// Particles per wheel and roost type per tick follow the frequency: whole hundreds
// always, the rest as a chance.
TEST_F(Roost, FrequencyCapsTheParticlesPerWheel) {
  struct Case {
    int32_t frequency;
    float count;
    int32_t low, high;  // particles per wheel
  } cases[] = {{0, 10, 0, 0}, {1000, 10, 10, 10}, {250, 10, 2, 3}, {50, 10, 0, 1}, {1000, 2.5f, 2, 3}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.frequency);
    roost_frequency = c.frequency;
    track_terrain->roost_types[0][0].count = c.count;
    int32_t seen[11] = {};
    for (int tick = 0; tick < 400; tick++) {
      roost_reset();
      touch(&b->front_wheel, 10);
      touch(&b->rear_wheel, 10);
      b->front_wheel.depth = tick % 2 ? 0.05f : 0;  // every other tick in the air
      roost_emit_bike(b, 1);
      int32_t n = live_count() - (tick % 2 ? live_front() : 0);
      ASSERT_GE(n, c.low);
      ASSERT_LE(n, c.high);
      seen[n]++;
    }
    if (c.low != c.high) {
      EXPECT_GT(seen[c.low], 120);
      EXPECT_GT(seen[c.high], 120);
    }
  }
}

// A wheel off the ground, or on a tile that throws nothing, throws nothing.
TEST_F(Roost, NoContactOrNoRoostTypeThrowsNothing) {
  touch(&b->rear_wheel, 10);
  b->rear_wheel.depth = 0;
  roost_emit_wheel(&b->rear_wheel, 1, 10, 2 * pi);
  EXPECT_EQ(live_count(), 0);
  touch(&b->rear_wheel, 10);
  track_terrain->roost_types[0][0].kind = 0;
  roost_emit_wheel(&b->rear_wheel, 1, 10, 2 * pi);
  EXPECT_EQ(live_count(), 0);
  // Below the slip threshold a dirt tile stays put.
  track_terrain->roost_types[0][0].kind = 1;
  touch(&b->rear_wheel, 3.9f);
  roost_emit_wheel(&b->rear_wheel, 1, 10, 2 * pi);
  EXPECT_EQ(live_count(), 0);
}

// A rider stepped elsewhere carries no contact of this tick: roost finds it from
// the wheel's pose and clears a stale one when the wheel is in the air.
TEST_F(Roost, UnsimulatedRiderFindsItsContact) {
  const bike_wheel_info &rear = b->info.rear;
  for (float lift : {-0.05f, 1.0f}) {
    SCOPED_TRACE(lift);
    roost_reset();
    bike_reset(b);
    bike_translate(b, 500, 10 - (rear.position[1] - rear.ring_radius - rear.tyre_radius) + lift, 500);
    dBodySetAngularVel(b->rear_wheel.body, 30, 0, 0);  // spinning: the tyre slips at about 30 ft/s
    touch(&b->rear_wheel, 0);                         // stale, and too slow to throw
    roost_emit_wheel(&b->rear_wheel, 0, 10, 2 * pi);
    if (lift < 0) {
      EXPECT_NEAR(b->rear_wheel.depth, 0.05f, 0.01f);
      EXPECT_GT(fabsf(b->rear_wheel.contact_velocity[2]), 20);
      EXPECT_EQ(live_count(), 10);
    } else {
      EXPECT_EQ(b->rear_wheel.depth, 0);
      EXPECT_EQ(live_count(), 0);
    }
  }
}

// The widest angle by which thrown particles start up the tyre from the contact.
TEST_F(Roost, FanWidthBySlidingSpinningAndWheel) {
  track_terrain->roost_types[0][0].count = 1;  // one particle each, started at its turned point
  float spin = 30;                              // rad/s: f = 900 / 4096
  float spinning = pi / 2 + (pi / 16 - pi / 2) * (spin * spin / 4096);
  struct Case {
    const char *name;
    bool front;
    float bike_speed_z, slip_z;
    float spread;  // expected widest fan
  } cases[] = {
      {"rear sliding forward", false, -10, -10, pi / 64},
      {"rear spinning, slow bike", false, -1, 20, spinning},
      {"front spinning, capped", true, -1, 20, pi / 8},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    wheel *w = c.front ? &b->front_wheel : &b->rear_wheel;
    dBodySetLinearVel(w->body, 0, 0, c.bike_speed_z);
    dBodySetAngularVel(w->body, spin, 0, 0);
    float widest = 0;
    for (int k = 0; k < 300; k++) {
      roost_reset();
      touch(w, c.slip_z);
      roost_emit_wheel(w, 1, 10, c.front ? pi / 8 : 2 * pi);
      ASSERT_EQ(live_count(), 1);
      const dReal *centre = dBodyGetPosition(w->body);
      float q0[3], q[3];
      for (int i = 0; i < 3; i++) {
        q0[i] = w->contact_point[i] - (float)centre[i];
        q[i] = roost_live_list->position[i] - (float)centre[i];
      }
      float cross = q0[1] * q[2] - q0[2] * q[1];  // about x, the axle
      float dot = q0[1] * q[1] + q0[2] * q[2];
      float a = fabsf(atan2f(cross, dot));
      widest = a > widest ? a : widest;
    }
    EXPECT_LE(widest, c.spread + 1e-4f);
    EXPECT_GT(widest, 0.9f * c.spread);
  }
}

// A splash from a wheel moving straight into the ground has no sideways direction;
// its particles still carry numbers.
TEST_F(Roost, SplashStraightDownStaysFinite) {
  roost_type &r = track_terrain->roost_types[0][0];
  r.kind = 2;
  r.randomize = 1;
  dBodySetLinearVel(b->rear_wheel.body, 0, -5, 0);
  touch(&b->rear_wheel, 0);
  roost_emit_wheel(&b->rear_wheel, 1, 10, 2 * pi);
  ASSERT_EQ(live_count(), 10);
  for (roost_particle *p = roost_live_list; p; p = p->next)
    for (int k = 0; k < 3; k++) {
      EXPECT_TRUE(std::isfinite(p->position[k]));
      EXPECT_TRUE(std::isfinite(p->velocity[k]));
    }
}

// The pool gives out exactly its 2000 particles; slots missing from the billboard
// array are skipped rather than written past its end.
TEST_F(Roost, PoolExhaustionAndMissingSlots) {
  for (int32_t slot_count : {(int32_t)roost_pool_size, 100}) {
    SCOPED_TRACE(slot_count);
    slots(slot_count);
    const roost_type *r = &track_terrain->roost_types[0][0];
    float p[3] = {500, 20, 500}, v[3] = {0, 0, 0};
    int32_t made = 0;
    for (int i = 0; i < roost_pool_size + 500; i++) made += roost_spawn(p, v, 0, r);
    EXPECT_EQ(made, roost_pool_size);
    EXPECT_EQ(live_count(), roost_pool_size);
    EXPECT_EQ(roost_free_list, nullptr);
    for (int i = 0; i < 20; i++) {
      touch(&b->rear_wheel, 10);
      roost_emit_bike(b, 1);
      roost_update();
    }
    EXPECT_EQ(live_count(), roost_pool_size);
    EXPECT_EQ(billboards.count, slot_count);
    EXPECT_EQ(slot(slot_count - 1)->texture, 7u);
  }
}

// A particle flies up, fades and grows in its slot, falls and lands; then its
// slot is hidden and it is free again. Under the ground but rising, it flies on.
TEST_F(Roost, FlightAndLanding) {
  roost_type &r = track_terrain->roost_types[0][0];
  r.grow = 1.28f;
  r.fade_a = (uint8_t)-2;
  float p[3] = {500, 11, 500}, v[3] = {0, 20, 0};
  ASSERT_EQ(roost_spawn(p, v, 0, &r), 1);
  roost_particle *particle = roost_live_list;
  billboard *s = slot(particle->render_slot);
  for (int i = 0; i < 10; i++) roost_update();
  EXPECT_EQ(s->tint[3], 255 - 20);
  EXPECT_NEAR(s->height, 0.25f + 0.1f, 1e-4f);
  EXPECT_FLOAT_EQ(s->y, particle->position[1]);
  int ticks = 10;
  while (live_count() && ticks < 1000) roost_update(), ticks++;
  EXPECT_GT(ticks, 150);  // about 2 x 20 / 32 s up and down, 160 ticks
  EXPECT_LT(ticks, 180);
  EXPECT_EQ(s->texture, 0u);
  EXPECT_EQ(roost_free_list, particle);

  float under[3] = {500, 5, 500}, rising[3] = {0, 100, 0};
  roost_spawn(under, rising, 0, &r);
  roost_update();
  EXPECT_EQ(live_count(), 1);
}

// Digging lowers the ground where dirt leaves and landing raises it again, but only
// with erosion on; by default the terrain and its shading stay as they are.
TEST_F(Roost, ErodeMarksOnlyWhenOn) {
  const roost_type *r = &track_terrain->roost_types[0][0];
  for (float scale : {0.0f, 1.0f}) {
    SCOPED_TRACE(scale);
    heights.assign(heights.size(), 10.0f);
    shading.assign(shading.size(), 128);
    track_terrain->changed = 0;
    roost_erode_scale = scale;
    double before = height_sum();
    float p[3] = {500, 10.5f, 500}, v[3] = {0, 0, 0};
    ASSERT_EQ(roost_spawn(p, v, 1.0f, r), 1);  // clamped to 0.25 ft, byte 255
    EXPECT_EQ(roost_live_list->dig, 255);
    double dug = height_sum();
    for (int i = 0; i < 100 && live_count(); i++) roost_update();
    ASSERT_EQ(live_count(), 0);
    if (scale == 0) {
      EXPECT_EQ(dug, before);
      EXPECT_EQ(height_sum(), before);
      EXPECT_EQ(std::vector<unsigned char>(shading.size(), 128), shading);
      EXPECT_EQ(track_terrain->changed, 0);
    } else {
      EXPECT_NEAR(dug, before - 0.25, 1e-3);
      EXPECT_NEAR(height_sum(), before, 1e-3);
      EXPECT_NE(std::vector<unsigned char>(shading.size(), 128), shading);
      EXPECT_EQ(track_terrain->changed, 1);
    }
  }
}

}  // namespace
