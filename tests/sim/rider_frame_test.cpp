// Rider frames: field coding and clamping, the bytes a bike packs into, pack ->
// apply -> pack round trips, version-4 frames, status decoding, blending across
// the wheel-angle wrap, and looking frames up in the history ring.
#include "sim/rider_frame.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "bike_rig_fixture.h"

namespace {


// Reads an n-byte field with the lowest byte first. The loop starts at the top byte so that p[0]
// ends up in the lowest bits: bytes 01 02 read as 0x0201, or 513.
uint32_t field(const uint8_t *p, int n) {
  uint32_t q = 0;
  for (int i = n - 1; i >= 0; i--) q = q << 8 | p[i];
  return q;
}

TEST(RiderFrameField, ClampsAndQuantises) {
  // A value's share of the range is scaled to the largest code and the fraction is dropped: 0 in
  // -1..1 is 127.5 of 255 and packs as 127, and 3000 of 32768 is 5999.9 of 65535 and packs as
  // 5999. Values out of range stop at the end codes, and NaN packs as 0.
  struct Case { int n; float v, low, high; uint32_t q; } cases[] = {
      {1, 0.0f, -1, 1, 127},        {1, -5.0f, -1, 1, 0},          {1, 5.0f, -1, 1, 255},
      {1, NAN, -1, 1, 0},           {2, 1.0f, -1, 1, 65535},       {2, 0.0f, -1, 1, 32767},
      {3, 100.0f, 0, 200, 8388607}, {3, 250.0f, 0, 200, 16777215}, {3, -1.0f, 0, 200, 0},
      {2, 3000.0f, 0, 32768, 5999},
  };
  for (const Case &c : cases) {
    uint8_t bytes[3] = {};
    rider_frame_put(bytes, c.n, c.v, c.low, c.high);
    EXPECT_EQ(field(bytes, c.n), c.q) << c.n << " " << c.v;
    float back = rider_frame_get(bytes, c.n, c.low, c.high);
    // Dropping the fraction can lose almost one whole code, so the allowed error is one step, plus
    // one percent for float rounding. Clamped values and NaN cannot come back and are left out of
    // this check.
    float step = (c.high - c.low) / (c.n == 1 ? 255.0f : c.n == 2 ? 65535.0f : 16777215.0f);
    if (std::isfinite(c.v) && c.v >= c.low && c.v <= c.high) EXPECT_NEAR(back, c.v, step * 1.01f) << c.n << " " << c.v;
  }
  // Only versions 4 and 5 have a frame size here; the versions on either side give 0.
  EXPECT_EQ(demo_frame_size(4), 26);
  EXPECT_EQ(demo_frame_size(5), 39);
  EXPECT_EQ(demo_frame_size(3), 0);
  EXPECT_EQ(demo_frame_size(6), 0);
}

struct RiderFrame : BikeRig {
  // The base SetUp runs first, then the height limits are set to 0 for the height test. The
  // history is global, so it is emptied to keep frames of an earlier test out of the lookups.
  void SetUp() override {
    BikeRig::SetUp();
    track_terrain->height_min = 0;
    track_terrain->height_max = 0;
    rider_frame_history_clear();
  }
  // Lookups puts the rig's bike into slot 3. The entry is cleared before the rig is torn down, so
  // the global table keeps no pointer to this test's bike.
  void TearDown() override {
    bike_table[3] = nullptr;
    BikeRig::TearDown();
  }
  void frame_pos(float out[3]) {
    const dReal *p = dBodyGetPosition(b->bodies[bike_body_frame]);
    for (int i = 0; i < 3; i++) out[i] = (float)p[i];
  }
};

TEST_F(RiderFrame, PositionsOutsideTheTerrainPackAtTheEdge) {
  // The x field is the three bytes at 0 and z the three at 6. A bike 300 ft past either side must
  // stop at code 0 or 16777215 instead of wrapping round to the far edge.
  struct Case { float dx, dz; uint32_t qx, qz; } cases[] = {
      {-300, -300, 0, 0}, {300, 300, 16777215, 16777215}, {-300, 300, 0, 16777215},
  };
  for (const Case &c : cases) {
    place(0, 0);
    bike_translate(b, c.dx, 0, c.dz);
    uint8_t f[39];
    rider_frame_pack(b, f);
    EXPECT_EQ(field(f + 0, 3), c.qx);
    EXPECT_EQ(field(f + 6, 3), c.qz);
  }
}

// Ground dug below the loaded minimum height (erosion) must not flatten a bike
// standing in the hole onto the old floor.
TEST_F(RiderFrame, HeightsBelowTheLoadedMinimumStillEncode) {
  for (float y : {-20.0f, -60.0f, 150.0f}) {
    place(0, 0);
    float before[3];
    frame_pos(before);
    // Moves the bike by the difference, so that the frame body itself ends at height y. The loaded
    // limits are both 0, which puts two of the heights below them and one above.
    bike_translate(b, 0, y - before[1], 0);
    uint8_t f[39];
    rider_frame_pack(b, f);
    float low, high;
    rider_frame_height_range(&low, &high);
    EXPECT_NEAR(rider_frame_get(f + 3, 3, low, high), y, 0.001f) << y;
  }
}

TEST_F(RiderFrame, StatusByte) {
  // While riding, the high four bits hold the throttle in fifteenths, bit 3 a foot that is down,
  // and the low three bits the gear, held to 0..6: throttle 0.5, gear 2 and a foot down give 7, 8
  // + 2, so 0x7A. A low part of 7 marks a crash, and the high bits then hold the timer, full at
  // 128: 64 gives 7.
  struct Case { int32_t crash_timer, gear; float throttle, foot_down; uint8_t status; } cases[] = {
      {0, 0, 0.0f, 0.0f, 0x00},   {0, 3, 1.0f, 0.0f, 0xF3},  {0, 2, 0.5f, 0.3f, 0x7A},
      {0, 9, 2.0f, 0.0f, 0xF6},   {0, -1, -1.0f, 0.0f, 0x00}, {512, 2, 1.0f, 1.0f, 0xF7},
      {128, 0, 0.0f, 0.0f, 0xF7}, {64, 0, 0.0f, 0.0f, 0x77},  {1, 0, 0.0f, 0.0f, 0x07},
  };
  for (const Case &c : cases) {
    place(0, 0);
    b->crash_timer = c.crash_timer;
    b->gear = c.gear;
    b->throttle = c.throttle;
    b->foot_down = c.foot_down;
    uint8_t f[39];
    rider_frame_pack(b, f);
    EXPECT_EQ(f[36], c.status) << c.crash_timer << " " << c.gear << " " << c.throttle;
  }
}

TEST_F(RiderFrame, PackApplyPackRoundTrips) {
  struct Case { float lean, dx, dy, dz, rpm; } cases[] = {
      {0, 0, 0.5f, 0, 3000}, {0.4f, 30, 2, -40, 11000}, {-0.7f, -60, 10, 70, 0},
  };
  for (const Case &c : cases) {
    place(c.lean, 0);
    bike_translate(b, c.dx, c.dy, c.dz);
    b->engine_speed = c.rpm / (float)bike_rpm_per_rad_s;
    b->gear = 2;
    b->throttle = 0.6f;
    uint8_t first[39], second[39];
    rider_frame_pack(b, first);
    // Puts the bike back to a plain pose first, so the second pack can match the first only if
    // applying the frame really restored the pose.
    place(0, 0);
    ASSERT_EQ(rider_frame_apply(b, first, 5, 1), 1);
    rider_frame_pack(b, second);
    // Each pack drops fractions, so a value restored just under its code may pack one lower. One
    // count per byte is allowed for that.
    for (int i = 0; i < 39; i++) EXPECT_LE(std::abs(first[i] - second[i]), 1) << "byte " << i << " lean " << c.lean;
    EXPECT_EQ(b->gear, 2);
    EXPECT_NEAR(b->throttle, 9 / 15.0f, 1e-6f);
    EXPECT_NEAR(b->engine_speed * bike_rpm_per_rad_s, c.rpm, 1.0f);
  }
}

TEST_F(RiderFrame, VersionFourSeatsTheRiderOnTheSlide) {
  place(0.3f, 0);
  uint8_t v5[39], v4[26];
  rider_frame_pack(b, v5);
  // Builds a version-4 frame from the version-5 one. The first 20 bytes are shared; then comes a
  // single byte for the rider's place on the slide, where 255 is the far end, followed by bytes 34
  // and 35, the status and bytes 37 and 38.
  std::memcpy(v4, v5, 20);
  v4[20] = 255;
  v4[21] = v5[34];
  v4[22] = v5[35];
  v4[23] = 0x21;
  v4[24] = v5[37];
  v4[25] = v5[38];
  place(0, 0);
  ASSERT_EQ(rider_frame_apply(b, v4, 4, 1), 1);
  const dReal *fq = dBodyGetQuaternion(b->bodies[bike_body_frame]);
  const dReal *rq = dBodyGetQuaternion(b->bodies[bike_body_rider]);
  // Version 4 carries no turn for the rider, so he takes the frame's.
  for (int i = 0; i < 4; i++) EXPECT_FLOAT_EQ((float)rq[i], (float)fq[i]);
  const bike_info &in = b->info;
  const float *d = in.rider_slide_direction;
  // The slide direction need not have unit length, so it is divided by its length before the
  // distance s along it is applied. The expected point is then taken relative to the frame body's
  // own origin.
  float len = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
  dVector3 want;
  float s = in.rider_slide_range[1];
  dBodyGetRelPointPos(b->bodies[bike_body_frame], in.rider_position[0] + s * d[0] / len - in.frame_position[0],
                      in.rider_position[1] + s * d[1] / len - in.frame_position[1],
                      in.rider_position[2] + s * d[2] / len - in.frame_position[2], want);
  const dReal *rp = dBodyGetPosition(b->bodies[bike_body_rider]);
  for (int i = 0; i < 3; i++) EXPECT_NEAR(rp[i], want[i], 1e-4);
  EXPECT_EQ(b->gear, 1);
  EXPECT_NEAR(b->throttle, 2 / 15.0f, 1e-6f);
  EXPECT_EQ(rider_frame_apply(b, v4, 6, 1), 0);
}

TEST_F(RiderFrame, StatusDecoding) {
  // Gear codes above the bike's top gear must decode to that gear, so the highest gear with a
  // ratio is looked up here and not assumed.
  int highest = 0;
  for (int i = 0; i < 6; i++)
    if (b->info.gear_ratios[i] > 0) highest = i;
  // A gear of -1 means the gear is not checked, as a crashed status carries none. Status 0x07 has
  // a timer part of 0 but still decodes to 1, so a crashed rider never reads as riding.
  struct Case { uint8_t status; int32_t gear, crash_timer; float throttle; } cases[] = {
      {0x00, 0, 0, 0}, {0x53, 3, 0, 5 / 15.0f}, {0x06, highest, 0, 0}, {0x05, highest, 0, 0},
      {0xF7, -1, 128, 0}, {0x07, -1, 1, 0},
  };
  for (const Case &c : cases) {
    place(0, 0);
    b->gear = 1;
    uint8_t f[39];
    rider_frame_pack(b, f);
    f[36] = c.status;
    rider_frame_apply(b, f, 5, 1);
    if (c.gear >= 0) EXPECT_EQ(b->gear, c.gear) << int(c.status);
    EXPECT_EQ(b->crash_timer, c.crash_timer) << int(c.status);
    EXPECT_NEAR(b->throttle, c.throttle, 1e-6f) << int(c.status);
  }
}

TEST_F(RiderFrame, CrashStartsOnceFromThePose) {
  place(0, 20);
  set_velocity(5, 0, 0);
  uint8_t f[39];
  rider_frame_pack(b, f);
  f[36] = 0xF7;
  // Starting the crash gives the loose feet the rider's own velocity.
  rider_frame_apply(b, f, 5, 1);
  EXPECT_EQ(b->crash_timer, 128);
  // (the limb step that follows damps them a little)
  EXPECT_GT(b->limb_points[0].velocity[0], 4.0f);
  EXPECT_GT(b->limb_points[1].velocity[0], 4.0f);
  EXPECT_GT(b->foot_down, 0.0f);
  // A further crashed frame only moves the timer.
  b->limb_points[0].velocity[0] = b->limb_points[1].velocity[0] = 0;
  f[36] = 0x77;
  rider_frame_apply(b, f, 5, 1);
  EXPECT_EQ(b->crash_timer, 60);
  // The feet were stopped by hand above. Had this frame started the crash again, they would have
  // been given the rider's velocity once more.
  EXPECT_NEAR(b->limb_points[0].velocity[0], 0, 0.01f);
  EXPECT_NEAR(b->limb_points[1].velocity[0], 0, 0.01f);
}

TEST_F(RiderFrame, VelocitiesOnlyOnceTheRaceRuns) {
  place(0, 0);
  uint8_t f[39];
  rider_frame_pack(b, f);
  set_velocity(5, 5, 5);
  race_current_tick = 0;
  rider_frame_apply(b, f, 5, 1);
  // At tick 0 the frame sets no velocities, so the 5 ft/s given above is still there.
  EXPECT_EQ(dBodyGetLinearVel(b->bodies[bike_body_frame])[0], 5);
  // One tick later the bike stands 1 ft further along x: 128 ft/s.
  race_current_tick = 10;
  bike_translate(b, 1, 0, 0);
  rider_frame_pack(b, f);
  // The bike already stands at the new place when this frame is applied, so the 1 ft can only be
  // measured from the frame applied before, not from the body's present position.
  rider_frame_apply(b, f, 5, 1);
  EXPECT_NEAR(dBodyGetLinearVel(b->bodies[bike_body_frame])[0], 128, 0.5);
  EXPECT_NEAR(dBodyGetLinearVel(b->bodies[bike_body_frame])[1], 0, 0.5);
  EXPECT_NEAR(dBodyGetAngularVel(b->bodies[bike_body_frame])[1], 0, 0.5);
}

TEST_F(RiderFrame, SnapshotRoundTripsAndDerivesVelocity) {
  place(0.2f, 3);
  b->throttle = 0.4f;
  b->engine_speed = 500;
  float snap[bike_snapshot_floats];
  bike_get_snapshot(b, snap);
  place(0, 0);
  // Past tick 0, so that setting a snapshot also derives velocities; the later 1 ft rise in one
  // tick has to come out as 128 ft/s.
  race_current_tick = 5;
  b->crash_timer = 0;
  bike_set_snapshot(b, snap);
  float again[bike_snapshot_floats];
  bike_get_snapshot(b, again);
  for (int i = 0; i < bike_snapshot_floats; i++) EXPECT_NEAR(again[i], snap[i], 0.01f) << i;
  snap[1] += 1;  // frame body 1 ft higher one tick later
  snap[49] = 3;
  b->crash_timer = 10;
  bike_set_snapshot(b, snap);
  EXPECT_NEAR(dBodyGetLinearVel(b->bodies[bike_body_frame])[1], 128, 0.5);
  EXPECT_EQ(b->throttle, 0);
}

TEST(RiderFrameRotation, DeltaAngularVelocity) {
  // A turn of 0.01 rad in one tick is 1.28 rad/s at 128 ticks a second. The last case has no turn
  // at all, hence no axis to find, and must give zeros.
  struct Case { float ax, ay, az, angle; } cases[] = {{0, 1, 0, 0.01f}, {1, 0, 0, -0.02f}, {0, 0, 1, 0.05f}, {0, 1, 0, 0}};
  for (const Case &c : cases) {
    float from[4] = {1, 0, 0, 0}, w[3];
    float s = std::sin(c.angle / 2), to[4] = {std::cos(c.angle / 2), c.ax * s, c.ay * s, c.az * s};
    quat_delta_angular_velocity(w, from, to);
    float want[3] = {c.ax * c.angle * 128, c.ay * c.angle * 128, c.az * c.angle * 128};
    for (int i = 0; i < 3; i++) EXPECT_NEAR(w[i], want[i], 0.05f) << c.angle;
  }
}

TEST(RiderFrameLerp, WheelAnglesWrapForward) {
  // The blend takes the shorter way round the circle. From 242 to 13 is about 27 codes up through
  // the wrap, so a quarter of the way is near 248; from 13 to 242 it runs down through the wrap,
  // and a quarter gives about 6.
  struct Case { uint8_t a, b; float t; int lo, hi; } cases[] = {
      {242, 13, 0.25f, 247, 249}, {242, 13, 0.75f, 5, 7}, {13, 242, 0.25f, 5, 7}, {13, 242, 0.75f, 247, 249},
      {50, 100, 0.5f, 74, 75},
  };
  for (const Case &c : cases) {
    uint8_t a[39] = {}, b[39] = {}, out[39];
    a[34] = c.a;
    b[34] = c.b;
    rider_frame_lerp(out, a, b, c.t);
    EXPECT_TRUE(out[34] >= c.lo && out[34] <= c.hi) << int(c.a) << "->" << int(c.b) << " got " << int(out[34]);
  }
}

TEST(RiderFrameLerp, FieldsStatusAndQuaternions) {
  uint8_t a[39] = {}, b[39] = {}, out[39];
  rider_frame_put(a + 0, 3, 10, 0, 100);
  rider_frame_put(b + 0, 3, 20, 0, 100);
  float qa[4] = {1, 0, 0, 0}, qb[4] = {-1, 0, 0, 0};  // the same turn: no spin through zero
  for (int i = 0; i < 4; i++) rider_frame_put(a + 9 + 2 * i, 2, qa[i], -1, 1), rider_frame_put(b + 9 + 2 * i, 2, qb[i], -1, 1);
  a[36] = 0x31;
  b[36] = 0xF5;
  rider_frame_lerp(out, a, b, 0.5f);
  EXPECT_NEAR(rider_frame_get(out, 3, 0, 100), 15, 0.001f);
  // Either sign stands for the same turn, so only the size is checked. A plain average of 1 and -1
  // would give 0, which is no rotation.
  EXPECT_NEAR(std::fabs(rider_frame_get(out + 9, 2, -1, 1)), 1, 0.001f);
  // The high bits stay at the first frame's 3, while the gear is halfway between 1 and 5.
  EXPECT_EQ(out[36], 0x33);
}

struct RiderFrameHistory : RiderFrame {
  // Advances newest before writing, so that it points at the last entry written, and wraps at the
  // ring's length. Filling the whole frame with the marker lets a test tell from byte 0 which
  // entry it got.
  void record(int slot, int tick, uint8_t marker) {
    rider_frame_ring &ring = rider_frame_history[slot];
    ring.newest = (ring.newest + 1) % rider_frame_history_length;
    ring.entries[ring.newest].tick = tick;
    std::memset(ring.entries[ring.newest].frame, marker, 39);
  }
};

TEST_F(RiderFrameHistory, Lookups) {
  place(0, 0);
  uint8_t live[39];
  rider_frame_pack(b, live);
  bike_table[3] = b;
  uint8_t out[39];
  // Empty ring: the live bike; an empty slot without a bike: zeros.
  rider_frame_at(3, out, 50);
  EXPECT_EQ(std::memcmp(out, live, 39), 0);
  rider_frame_at(4, out, 50);
  for (uint8_t byte : out) EXPECT_EQ(byte, 0);

  record(3, 100, 10);
  record(3, 110, 20);
  // A tick past the newest entry gives that entry unchanged, with nothing carried forward. The -1
  // marks a blended result, checked on its own below.
  struct Case { int tick; int marker; } cases[] = {
      {110, 20}, {105, -1}, {500, 20}, {111, 20}, {100, 10},
  };
  for (const Case &c : cases) {
    rider_frame_at(3, out, c.tick);
    if (c.marker >= 0) EXPECT_EQ(out[0], c.marker) << c.tick;
  }
  // Halfway between two entries blends them.
  rider_frame_at(3, out, 105);
  // The x fields are 0x0A0A0A and 0x141414; their midpoint is 0x0F0F0F, so byte 0 is 15.
  EXPECT_EQ(out[0], 15);
  // Older than everything in a ring not yet full: the oldest entry.
  rider_frame_at(3, out, 90);
  EXPECT_EQ(out[0], 10);
}

TEST_F(RiderFrameHistory, FullRingNewerThanNewestGivesNewest) {
  // Five more entries than the ring holds, so ticks 1000 to 1004 are overwritten and the oldest
  // one left is 1005.
  for (int k = 0; k < rider_frame_history_length + 5; k++) record(2, 1000 + k, (uint8_t)k);
  uint8_t out[39];
  rider_frame_at(2, out, 5000);
  EXPECT_EQ(out[0], (uint8_t)(rider_frame_history_length + 4));
  // Older than every entry of a full ring: the live bike, here none.
  rider_frame_at(2, out, 1000);
  for (uint8_t byte : out) EXPECT_EQ(byte, 0);
}

}  // namespace
