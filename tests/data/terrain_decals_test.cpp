// Decal bookkeeping on a loaded fixture track: which buckets a decal is linked into,
// unlinking and relinking, rectangle queries over one bucket or several, and the
// ground textures a decal marks for rendering again.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "terrain_fixture.h"

// Extent 512: buckets are 64 feet wide.
struct decal_track {
  terrain_holder t;
  decal_track(const std::string &records) {
    write_track("dec");
    write_texture("d.ppm");
    test_write_file(track_path("dec", "decals"), records);
    EXPECT_EQ(terrain_load(t.t, "@dec"), 1);
  }
  std::vector<int32_t> bucket(int bx, int bz) {
    const growable_array &b = t->decal_buckets[bz][bx];
    return std::vector<int32_t>((int32_t *)b.data, (int32_t *)b.data + b.count);
  }
  decal *at(int i) { return (decal *)t->decals.data + i; }
};

static std::vector<int32_t> indices(const growable_array *a) {
  return std::vector<int32_t>((int32_t *)a->data, (int32_t *)a->data + a->count);
}

TEST(TerrainDecals, LinkedIntoEveryBucketOfItsBox) {
  decal_track d(
      "[ 70 70 ] 0 4 1 @d.ppm\n"        // 0: inside bucket (1, 1)
      "[ 128 30 ] 0 20 1 @d.ppm\n"      // 1: on the line between buckets 1 and 2
      "[ 100 100 ] 0.785398 200 0.1 @d.ppm\n"  // 2: turned, a box over 3 x 3 buckets
      "[ -500 9000 ] 0 1 1 @d.ppm\n");  // 3: far outside: clamped to the edge bucket
  EXPECT_EQ(d.bucket(1, 1), (std::vector<int32_t>{0, 2}));
  EXPECT_EQ(d.bucket(1, 0), (std::vector<int32_t>{1, 2}));
  EXPECT_EQ(d.bucket(2, 0), (std::vector<int32_t>{1, 2}));
  EXPECT_EQ(d.bucket(0, 2), (std::vector<int32_t>{2}));
  EXPECT_EQ(d.bucket(0, 7), (std::vector<int32_t>{3}));
  EXPECT_EQ(d.bucket(3, 3), (std::vector<int32_t>{}));
  terrain_decal_unlink(d.t.t, 2);
  EXPECT_EQ(d.bucket(1, 1), (std::vector<int32_t>{0}));
  EXPECT_EQ(d.bucket(0, 2), (std::vector<int32_t>{}));
  // Moved and relinked: the buckets follow; linking keeps every bucket ascending.
  d.at(0)->x = 400;
  terrain_decals_relink(d.t.t);
  EXPECT_EQ(d.bucket(1, 1), (std::vector<int32_t>{2}));
  EXPECT_EQ(d.bucket(6, 1), (std::vector<int32_t>{0}));
  terrain_decal_link(d.t.t, 0);  // no duplicate check: linked twice
  EXPECT_EQ(d.bucket(6, 1), (std::vector<int32_t>{0, 0}));
}

TEST(TerrainDecals, RectangleQueries) {
  decal_track d(
      "[ 70 70 ] 0 4 1 @d.ppm\n"
      "[ 128 30 ] 0 20 1 @d.ppm\n"
      "[ 200 200 ] 0 4 1 @d.ppm\n"
      "[ 70 200 ] 0 4 1 @d.ppm\n");
  // One bucket: that bucket's own array.
  EXPECT_EQ(terrain_decals_in_rect(d.t.t, 65, 65, 120, 120), &d.t->decal_buckets[1][1]);
  // Several: merged ascending, each index once.
  const growable_array *all = terrain_decals_in_rect(d.t.t, 0, 0, 511, 511);
  EXPECT_EQ(indices(all), (std::vector<int32_t>{0, 1, 2, 3}));
  EXPECT_EQ(indices(terrain_decals_in_rect(d.t.t, 64, 0, 191, 127)), (std::vector<int32_t>{0, 1}));
  EXPECT_EQ(indices(terrain_decals_in_rect(d.t.t, 0, 192, 255, 255)), (std::vector<int32_t>{2, 3}));
  const float nan = std::numeric_limits<float>::quiet_NaN();
  EXPECT_EQ(terrain_decals_in_rect(d.t.t, nan, nan, nan, nan), &d.t->decal_buckets[0][0]);
}

TEST(TerrainDecals, MarksTheGroundTexturesUnderIt) {
  decal_track d("[ 300 100 ] 0 8 1 @d.ppm\n");
  terrain *t = d.t.t;
  // Far blocks are 128 cells (256 feet): the decal at cells 148..152, 48..52 is in block (1, 0).
  memset(t->far_dirty, 0, 1);
  memset(t->ring_stamps, 0, sizeof t->ring_stamps);
  t->eye_cell[0] = 150;
  t->eye_cell[1] = 50;
  t->frame_counter = 77;
  terrain_decal_mark_dirty(t, 0);
  EXPECT_EQ(t->far_dirty[0], 1 << 1);
  for (int level = 0; level < terrain_ring_levels; level++) {
    int32_t x0, z0, stamped = 0;
    terrain_ring_origin(t, level, &x0, &z0);
    for (int l = 0; l < 4; l++)
      for (int m = 0; m < 4; m++) {
        int cells = 2 << level;
        bool meets = (x0 + m) * cells <= 152 && (x0 + m + 1) * cells >= 148 && (z0 + l) * cells <= 52 &&
                     (z0 + l + 1) * cells >= 48;
        EXPECT_EQ(t->ring_stamps[level][l][m], (meets && level >= ground_texture_first_level) ? 77 : 0);
        stamped += t->ring_stamps[level][l][m] != 0;
      }
    if (level >= 3) EXPECT_GT(stamped, 0) << level;  // the ring covers the decal there
  }
  // A stamp already set is kept: the oldest dirt is rendered first.
  t->frame_counter = 90;
  terrain_decal_mark_dirty(t, 0);
  for (auto &level : t->ring_stamps)
    for (auto &row : level)
      for (int32_t stamp : row) EXPECT_TRUE(stamp == 0 || stamp == 77);
}

TEST(TerrainDecals, RingOriginClampsToTheEdges) {
  write_track("ring");
  terrain_holder t;
  ASSERT_EQ(terrain_load(t.t, "@ring"), 1);
  int32_t x0, z0;
  terrain_ring_origin(t.t, 0, &x0, &z0);  // no eye yet: far outside, clamped low
  EXPECT_EQ(x0, 0);
  EXPECT_EQ(z0, 0);
  t->eye_cell[0] = t->eye_cell[1] = 1000000;
  terrain_ring_origin(t.t, 5, &x0, &z0);
  EXPECT_EQ(x0, (1 << (7 - 5)) - 4);
  terrain_ring_origin(t.t, 0, &x0, &z0);
  EXPECT_EQ(z0, 128 - 4);
}
