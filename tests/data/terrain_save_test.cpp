// terrain_save into the home folder and back through terrain_load: the terrain comes
// back as it was, a flat one stays flat, both shading maps keep their units, and a
// track without decals gets no decals file.
#include <gtest/gtest.h>

#include <cmath>

#include "data/texture.h"
#include "terrain_fixture.h"

// Writes a fixture track, loads it into a terrain_holder, changes heights, shading or input files,
// and saves it under the same '@' name. The result is then read as raw files below the home folder
// or loaded into a second holder and compared with the first. The path built here is where a save
// lands, while track_path names the fixture's own copy.
static std::string saved_path(const std::string &track, const std::string &file) {
  return test_xdg_data + "/Tarvex/" + track + "/" + file;
}

TEST(TerrainSave, SaveAndReloadReproduceTheTerrain) {
  write_track("rt");
  write_texture("d.ppm");
  test_write_file(track_path("rt", "decals"), "[ 10.5 20.25 ] 0.5 8 1.5 @d.ppm\n[ 300 400 ] -1 2 3 @d.ppm\n");
  terrain_holder a;
  ASSERT_EQ(terrain_load(a.t, "@rt"), 1);
  // Edits as the editor makes them: heights beyond the old range, shading, tiles.
  int p = a->grid_size;
  // Samples lie row by row, so this is column 5 of row 9. The two edits become the grid's
  // extremes, which the save must find by itself.
  a->heights[5 + 9 * p] = 250.0f;
  a->heights[6 + 9 * p] = -40.0f;
  a->shading[33] = 201;
  a->tilemap[40] = 1;
  ASSERT_EQ(terrain_save(a.t, "@rt"), 1);
  EXPECT_EQ(a->height_min, -40.0f);
  EXPECT_EQ(a->height_max, 250.0f);
  EXPECT_EQ(test_read_file(saved_path("rt", "terrain.hf")), "7 2.000000 -40.000000 250.000000\n");
  terrain_holder b;
  ASSERT_EQ(terrain_load(b.t, "@rt"), 1);  // the home folder's copy comes first
  float step = (250.0f + 40.0f) / 65535;
  // Heights pass through 65535 steps over a range of 290, about 0.0044 each. Rounding errs by at
  // most half a step; the extra 0.05 leaves room for float arithmetic.
  for (int k = 0; k < p * p; k++) ASSERT_NEAR(b->heights[k], a->heights[k], step * 0.55f) << k;
  EXPECT_EQ(memcmp(a->shading, b->shading, (size_t)p * p * 3), 0);
  EXPECT_EQ(memcmp(a->tilemap, b->tilemap, 128 * 128), 0);
  ASSERT_EQ(b->decals.count, 2);
  const decal *d = (const decal *)b->decals.data;
  EXPECT_EQ(d[0].x, 10.5f);
  EXPECT_EQ(d[0].z, 20.25f);
  EXPECT_EQ(d[0].aspect, 1.5f);
  EXPECT_EQ(d[1].angle, -1.0f);
  EXPECT_STREQ(texture_name(d[1].texture), "@d.ppm");
  // A second round changes nothing more.
  ASSERT_EQ(terrain_save(b.t, "@rt"), 1);
  terrain_holder c;
  ASSERT_EQ(terrain_load(c.t, "@rt"), 1);
  // Exact equality is possible because b's heights already lie on the stored steps.
  EXPECT_EQ(memcmp(b->heights, c->heights, sizeof(float) * p * p), 0);
}

TEST(TerrainSave, FlatTerrainStaysFlat) {
  write_track("flat");
  terrain_holder a;
  ASSERT_EQ(terrain_load(a.t, "@flat"), 1);
  int p = a->grid_size;
  for (int k = 0; k < p * p; k++) a->heights[k] = 7.25f;
  ASSERT_EQ(terrain_save(a.t, "@flat"), 1);
  EXPECT_EQ(test_read_file(saved_path("flat", "terrain.hf")), "7 2.000000 7.250000 7.250000\n");
  terrain_holder b;
  ASSERT_EQ(terrain_load(b.t, "@flat"), 1);
  // Minimum and maximum coincide, so the step is zero and no tolerance is allowed.
  for (int k = 0; k < p * p; k++) ASSERT_EQ(b->heights[k], 7.25f);
}

TEST(TerrainSave, ShadingUnitsAndNoDecalsFile) {
  write_track("units");
  int p = fixture_grid(7);
  // Without the x2 map the load takes shading.ppm and halves its bytes: 3 becomes 1 and 255
  // becomes 127.
  std::remove(track_path("units", "shadingx2.ppm").c_str());
  std::string full((size_t)p * p * 3, '\xff');
  full[0] = 3;
  test_write_file(track_path("units", "shading.ppm"), ppm_bytes(p, p, full));
  terrain_holder a;
  ASSERT_EQ(terrain_load(a.t, "@units"), 1);
  EXPECT_EQ(a->shading[0], 1);
  EXPECT_EQ(a->shading[1], 127);
  ASSERT_EQ(terrain_save(a.t, "@units"), 1);
  std::string header = "P6\n257 257\n255\n";
  std::string plain = test_read_file(saved_path("units", "shading.ppm"));
  std::string doubled = test_read_file(saved_path("units", "shadingx2.ppm"));
  ASSERT_EQ(plain.size(), header.size() + full.size());
  EXPECT_EQ(plain.substr(0, header.size()), header);
  // Saving doubles 1 to 2, not back to 3: the bit lost in halving stays lost.
  EXPECT_EQ((unsigned char)plain[header.size()], 2);
  EXPECT_EQ((unsigned char)plain[header.size() + 1], 254);
  EXPECT_EQ((unsigned char)doubled[header.size() + 1], 127);
  EXPECT_EQ(test_read_file(saved_path("units", "tilemap")).size(), 128u * 128u);
  EXPECT_FALSE(test_file_exists(saved_path("units", "decals")));
  EXPECT_FALSE(test_file_exists(saved_path("units", "shadows.pgm")));
}

TEST(TerrainSave, RefusedFolderSavesNothing) {
  write_track("safe");
  terrain_holder a;
  ASSERT_EQ(terrain_load(a.t, "@safe"), 1);
  EXPECT_EQ(terrain_save(a.t, "@../safe"), 0);
  EXPECT_TRUE(console_has("Can't open 'terrain.hf'"));
  // From the Tarvex folder, '../safe' leads here, one level up.
  EXPECT_FALSE(test_file_exists(test_xdg_data + "/safe/terrain.hf"));
}
