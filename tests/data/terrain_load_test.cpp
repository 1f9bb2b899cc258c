// terrain_load over small fixture tracks: the terrain.hf header and where the heights
// come from, shading, tile map, shadows and decals with their fall-backs and
// failures, gzip-compressed copies, and track names that try to leave the data folder.
#include <gtest/gtest.h>

#include <cmath>

#include "data/image.h"
#include "data/texture.h"
#include "terrain_fixture.h"

// Loads small tracks from disk and checks the terrain record and the console messages that result.
// Each test writes a whole valid fixture track, replaces or removes the files it is about, then
// loads into a fresh zeroed record that its holder frees. Expected heights map a 16-bit sample
// linearly onto the header's range, so 0 gives low and 65535 gives high. They are compared
// exactly, which ties this formula's order of float operations to the loader's. Tests that loop
// over cases rewrite the track each time, since an earlier case may have changed it.
static float expected_height(float low, float high, uint16_t v) {
  return low + (float)v * (high - low) / 65535.0f;
}

TEST(TerrainLoad, FixtureTrackLoadsWhole) {
  write_track("tiny");
  terrain_holder t;
  ASSERT_EQ(terrain_load(t.t, "@tiny"), 1);
  int p = fixture_grid(7);
  EXPECT_EQ(t->size_bits, 7);
  EXPECT_EQ(t->grid_size, p);
  EXPECT_EQ(t->cell_size, 2.0f);
  EXPECT_EQ(t->tile_size, 4.0f);
  EXPECT_EQ(t->extent, 512.0f);
  EXPECT_EQ(t->height_change_count, 1);
  EXPECT_EQ(t->pass_target, 1);  // the split values are complete for these heights
  std::vector<uint16_t> v = fixture_samples(7);
  // Index 300 is column 43 of row 1, as a row has 257 samples, so a wrong row length shows up
  // here. Sample 1 is 977, a height of about -8.51.
  for (size_t k : {0ul, 1ul, 300ul, v.size() - 1}) EXPECT_EQ(t->heights[k], expected_height(-10, 90, v[k]));
  std::string shading = fixture_shading(7);
  EXPECT_EQ(memcmp(t->shading, shading.data(), shading.size()), 0);
  EXPECT_EQ(t->tile_count, 2);
  EXPECT_EQ(t->tilemap[1], 1);
  // The fixture has no shadows.pgm; the map is then zero, the same value a white pixel gives once
  // inverted.
  EXPECT_EQ(t->shadows[12345], 0);
  EXPECT_EQ(t->decals.data, nullptr);
  // Ground resources: one low-detail texture of 512 texels, the ring and 2 x 2 far blocks.
  EXPECT_EQ(terrain_lowdetail_count(t.t), 1);
  EXPECT_NE(t->lowdetail_textures[0], 0u);
  EXPECT_EQ(t->lowdetail_texel_scale, 1.0f / 512);
  EXPECT_NE(t->ring_textures[5][3][3], 0u);
  EXPECT_EQ(terrain_far_count(t.t), 2);
  // One bit for each of the 2 x 2 far blocks: after loading, all four still wait to be rendered.
  EXPECT_EQ(t->far_dirty[0] & 15, 15);
  EXPECT_EQ(t->eye_cell[0], terrain_no_eye_cell);
  EXPECT_EQ(t->ring_texture_size, 128);
}

TEST(TerrainLoad, BadHeaderIsRefused) {
  // The limits are those of a float, about 3.4e38: a cell of 3e36 over 256 cells gives 7.7e38, the
  // inverse of 1e-45 is near 7e44, and the range from -3e38 to 3e38 is 6e38.
  const char *headers[] = {
      "6 2 0 100 :",           // below the smallest terrain the ground textures support
      "13 2 0 100 :",          // beyond any terrain that fits in memory
      "-5 2 0 100 :",
      "2147483647 2 0 100 :",
      "7 0 0 100 :",           // no cell size
      "7 -2 0 100 :",
      "7 1e39 0 100 :",        // infinite as a float
      "7 3e36 0 100 :",        // the extent overflows
      "7 1e-45 0 100 :",       // its inverse overflows
      "7 2 -3e38 3e38 :",      // the height range overflows
      "7 2 1e39 0 :",
      "7 2 0 :",               // too few values
      "",
  };
  for (const char *header : headers) {
    SCOPED_TRACE(header);
    // Messages from the previous case would otherwise satisfy the console checks below.
    memset(&console_lines, 0, sizeof console_lines);
    write_track("bad");
    test_write_file(track_path("bad", "terrain.hf"), header);
    terrain_holder t;
    EXPECT_EQ(terrain_load(t.t, "@bad"), 0);
    EXPECT_TRUE(console_has("Bad height field parameters"));
    EXPECT_TRUE(console_has("Error reading heights"));
    // A refused header must leave no trace in the record, not even the size it named.
    EXPECT_EQ(t->heights, nullptr);
    EXPECT_EQ(t->size_bits, 0);
  }
}

TEST(TerrainLoad, ShortInlineHeightsFail) {
  write_track("short");
  // 1000 bytes are 500 samples, where 257 x 257 needs 66049. Missing heights are an error, unlike
  // a short tile map, which is padded.
  test_write_file(track_path("short", "terrain.hf"), hf_header(7, 2, 0, 1) + ":" + std::string(1000, 'x'));
  terrain_holder t;
  EXPECT_EQ(terrain_load(t.t, "@short"), 0);
  EXPECT_TRUE(console_has("Error reading heights"));
  EXPECT_EQ(t->heights, nullptr);
}

// Takes the value for column i and row j and passes the samples on low byte first. It returns void
// because ASSERT_EQ leaves the function with a plain return.
static void write_png_heights(const std::string &track, int w, int h, uint16_t (*value)(int, int)) {
  std::string samples;
  for (int j = 0; j < h; j++)
    for (int i = 0; i < w; i++) {
      uint16_t v = value(i, j);
      samples += (char)(v & 255);
      samples += (char)(v >> 8);
    }
  ASSERT_EQ(pngfile_write_gray16(track_path(track, "terrain.png").c_str(), (const unsigned char *)samples.data(),
                                 w, h),
            1);
}

// Stays below 65536 for the sizes used here: the largest, at (299, 279), is 60637, so nothing
// wraps round.
static uint16_t png_value(int i, int j) { return (uint16_t)(i * 200 + j * 3); }

TEST(TerrainLoad, HeightsFromPngAreExtendedOrCropped) {
  int p = fixture_grid(7);
  // One image smaller than the 257 x 257 grid, one larger and one that fits exactly.
  struct {
    int w, h;
  } sizes[] = {{100, 50}, {300, 280}, {p, p}};
  for (auto size : sizes) {
    SCOPED_TRACE(size.w);
    write_track("png");
    // A colon after the header announces inline samples; the "x" sends the loader to terrain.png
    // instead. With the range 0 to 65535 a height is just its sample value.
    test_write_file(track_path("png", "terrain.hf"), hf_header(7, 2, 0, 65535) + "x");
    write_png_heights("png", size.w, size.h, png_value);
    terrain_holder t;
    ASSERT_EQ(terrain_load(t.t, "@png"), 1);
    // The positions lie on both sides of the small image's edges. Beyond them the last column and
    // row repeat: with 100 x 50, sample (256, 256) takes pixel (99, 49), which is 19947.
    for (int j : {0, 49, 50, 200, p - 1})
      for (int i : {0, 99, 100, 256})
        EXPECT_EQ(t->heights[i + j * p],
                  expected_height(0, 65535, png_value(i < size.w ? i : size.w - 1, j < size.h ? j : size.h - 1)));
  }
}

TEST(TerrainLoad, MissingPngGivesFlatGround) {
  write_track("flat");
  // A header followed by nothing at all also takes the image.
  test_write_file(track_path("flat", "terrain.hf"), hf_header(7, 2, 5, 50));
  terrain_holder t;
  ASSERT_EQ(terrain_load(t.t, "@flat"), 1);
  int p = fixture_grid(7);
  // The step is no multiple of the row length, so the samples checked fall in changing columns.
  for (int k = 0; k < p * p; k += 997) EXPECT_EQ(t->heights[k], 5.0f);
}

TEST(TerrainLoad, ShadingChoiceAndChecks) {
  int p = fixture_grid(7);
  std::string full((size_t)p * p * 3, '\xff');
  struct {
    const char *name;
    // Just a flag: any non-null text makes the loop write the fixture's shading, whose first byte
    // is 0.
    const char *x2;     // shadingx2.ppm, null for none
    std::string plain;  // shading.ppm
    int loads;
    unsigned char first;
    const char *message;
  } cases[] = {
      {"x2 wins without reading shading.ppm", "x2", "garbage", 1, 0, nullptr},
      {"full scale is halved", nullptr, ppm_bytes(p, p, full), 1, 127, nullptr},
      {"wrong size", nullptr, ppm_bytes(p - 1, p, full), 0, 0, "Bad shading dimensions (256x257)"},
      {"unreadable", nullptr, "P9 nonsense", 0, 0, "Error reading shading"},
      {"missing", nullptr, "", 0, 0, "Can't open '@shade/shading.ppm'"},
  };
  for (auto &c : cases) {
    SCOPED_TRACE(c.name);
    memset(&console_lines, 0, sizeof console_lines);
    write_track("shade");
    // write_track has just made this file, and while it exists shading.ppm is not consulted.
    std::remove(track_path("shade", "shadingx2.ppm").c_str());
    if (c.x2) test_write_file(track_path("shade", "shadingx2.ppm"), ppm_bytes(p, p, fixture_shading(7)));
    if (!c.plain.empty()) test_write_file(track_path("shade", "shading.ppm"), c.plain);
    else std::remove(track_path("shade", "shading.ppm").c_str());
    terrain_holder t;
    ASSERT_EQ(terrain_load(t.t, "@shade"), c.loads);
    if (c.loads) EXPECT_EQ(t->shading[0], c.first);
    if (c.message) EXPECT_TRUE(console_has(c.message));
  }
}

TEST(TerrainLoad, TileMapIsClampedAndPadded) {
  write_track("tiles");
  std::string list;
  for (int k = 0; k < 12; k++) list += "t" + std::to_string(k) + ".png\n";
  test_write_file(track_path("tiles", "texturelist"), list);
  // With 12 types the highest index is 11, so 200 and 12 both become 11. As a signed char the
  // first byte would be negative, so this also shows that the bytes are read as unsigned.
  test_write_file(track_path("tiles", "tilemap"), std::string("\xc8\x05\x0b\x0c", 4));  // 200, 5, 11, 12
  terrain_holder t;
  ASSERT_EQ(terrain_load(t.t, "@tiles"), 1);
  EXPECT_EQ(t->tile_count, 12);
  EXPECT_EQ(t->tilemap[0], 11);
  EXPECT_EQ(t->tilemap[1], 5);
  EXPECT_EQ(t->tilemap[2], 11);
  EXPECT_EQ(t->tilemap[3], 11);
  EXPECT_EQ(t->tilemap[4], 0);  // beyond the file's end
  EXPECT_EQ(t->tilemap[128 * 128 - 1], 0);
}

TEST(TerrainLoad, NoTileTypesGivesOnePlainType) {
  write_track("none");
  std::remove(track_path("none", "texturelist").c_str());
  // With this file present the missing texturelist is no error, though without either one the load
  // fails.
  test_write_file(track_path("none", "tileinfo"), "texture @x.png\n");  // never added
  // Every byte is 255, which the single type clamps to 0.
  test_write_file(track_path("none", "tilemap"), std::string(128 * 128, '\xff'));
  terrain_holder t;
  ASSERT_EQ(terrain_load(t.t, "@none"), 1);
  EXPECT_EQ(t->tile_count, 1);
  EXPECT_EQ(t->tilemap[77], 0);
  EXPECT_EQ(t->tile_textures[0], 0u);
  EXPECT_EQ(t->friction[0][0].speed, 1.0f);
}

TEST(TerrainLoad, ShadowsAreInverted) {
  int p = fixture_grid(7);
  std::string grey((size_t)p * p, '\x10');
  // A second grey level: 0x10 becomes 239 and 0xff becomes 0, so a map filled with one value would
  // not pass.
  grey[1] = '\xff';
  struct {
    std::string file;
    int loads;
    const char *message;
  } cases[] = {
      {pgm_bytes(p, p, grey), 1, nullptr},
      {pgm_bytes(p, p + 1, grey + std::string(p, '\0')), 0, nullptr},  // logged only
      {"P5 broken", 0, "Error reading shadows"},
  };
  for (auto &c : cases) {
    memset(&console_lines, 0, sizeof console_lines);
    write_track("shadow");
    test_write_file(track_path("shadow", "shadows.pgm"), c.file);
    terrain_holder t;
    ASSERT_EQ(terrain_load(t.t, "@shadow"), c.loads);
    if (c.loads) {
      EXPECT_EQ(t->shadows[0], 255 - 16);
      EXPECT_EQ(t->shadows[1], 0);
    }
    if (c.message) EXPECT_TRUE(console_has(c.message));
  }
}

TEST(TerrainLoad, RequiredFilesAreNamedWhenMissing) {
  struct {
    // Shading has two possible sources, so both must be gone before the load fails; the message
    // names the fall-back, shading.ppm.
    const char *removed[2];
    const char *message;
  } cases[] = {
      {{"terrain.hf", nullptr}, "Can't open '@req/terrain.hf'"},
      {{"tilemap", nullptr}, "Can't open '@req/tilemap'"},
      {{"texturelist", nullptr}, "Can't open '@req/texturelist'"},
      {{"shadingx2.ppm", "shading.ppm"}, "Can't open '@req/shading.ppm'"},
  };
  for (auto &c : cases) {
    SCOPED_TRACE(c.message);
    memset(&console_lines, 0, sizeof console_lines);
    write_track("req");
    for (const char *file : c.removed)
      if (file) std::remove(track_path("req", file).c_str());
    terrain_holder t;
    EXPECT_EQ(terrain_load(t.t, "@req"), 0);
    EXPECT_TRUE(console_has(c.message));
    // Whichever file is missing, the failed load leaves neither heights nor shading in the record.
    EXPECT_EQ(t->heights, nullptr);
    EXPECT_EQ(t->shading, nullptr);
  }
}

TEST(TerrainLoad, GzipCopiesReadTheSame) {
  write_track("plain");
  test_write_file(track_path("plain", "decals"), "[ 10 20 ] 0.5 8 1 @decal.ppm\n");
  write_texture("decal.ppm");
  const char *files[] = {"terrain.hf", "shadingx2.ppm", "texturelist", "tilemap", "decals"};
  // The packed track gets nothing but .gz files, so a load that succeeds must have found them
  // under the plain names.
  for (const char *file : files)
    test_write_file(track_path("packed", std::string(file) + ".gz"), test_gzip(test_read_file(track_path("plain", file))));
  terrain_holder a, b;
  ASSERT_EQ(terrain_load(a.t, "@plain"), 1);
  ASSERT_EQ(terrain_load(b.t, "@packed"), 1);
  int p = a->grid_size;
  EXPECT_EQ(memcmp(a->heights, b->heights, sizeof(float) * p * p), 0);
  EXPECT_EQ(memcmp(a->shading, b->shading, (size_t)p * p * 3), 0);
  EXPECT_EQ(memcmp(a->tilemap, b->tilemap, 128 * 128), 0);
  EXPECT_EQ(b->tile_count, 2);
  ASSERT_EQ(b->decals.count, 1);
  EXPECT_EQ(((decal *)b->decals.data)->x, 10.0f);
}

TEST(TerrainLoad, GzipHeightImageReadsTheSame) {
  write_track("pngz");
  test_write_file(track_path("pngz", "terrain.hf"), hf_header(7, 2, 0, 65535) + "\n");
  write_png_heights("pngz", 20, 20, png_value);
  std::string png = test_read_file(track_path("pngz", "terrain.png"));
  // With the plain image gone, the compressed one is the only source. Since a missing image still
  // loads, as flat ground, the heights below are the real proof: 1021 at (5, 7), and 3821 at (200,
  // 7) from the repeated column 19.
  std::remove(track_path("pngz", "terrain.png").c_str());
  test_write_file(track_path("pngz", "terrain.png.gz"), test_gzip(png));
  terrain_holder t;
  ASSERT_EQ(terrain_load(t.t, "@pngz"), 1);
  EXPECT_EQ(t->heights[5 + 7 * t->grid_size], expected_height(0, 65535, png_value(5, 7)));
  EXPECT_EQ(t->heights[200 + 7 * t->grid_size], expected_height(0, 65535, png_value(19, 7)));
}

TEST(TerrainLoad, NamesOutsideTheDataFoldersAreRefused) {
  write_track("inside");
  // Each would reach the fixture (or a file outside the data) if the name were joined blindly.
  std::string outside = "@" + test_qz_home + "/inside";
  const char *folders[] = {"@../data/inside", "@inside/../inside", "@/inside", "@\\inside", "inside", outside.c_str()};
  for (const char *folder : folders) {
    SCOPED_TRACE(folder);
    terrain_holder t;
    EXPECT_EQ(terrain_load(t.t, folder), 0);
    // The lookup of a single file refuses the same folders, not just the load as a whole.
    EXPECT_EQ(track_file_open(folder, "terrain.hf", "rb", 0), nullptr);
  }
  terrain_holder t;
  // The plain name still loads, so the refusals above come from the form of the names and not from
  // a broken track.
  EXPECT_EQ(terrain_load(t.t, "@inside"), 1);
  // The file part is checked as well, even where the path leads back into the same track.
  EXPECT_EQ(track_file_open("@inside", "../inside/terrain.hf", "rb", 0), nullptr);
}

TEST(TerrainLoad, DecalsAreReadAndBucketed) {
  write_track("decals");
  write_texture("decal.ppm");
  test_write_file(track_path("decals", "decals"),
                  "[ 100 50 ] 0 8 2 @decal.ppm\n"
                  "[ 300 400 ] 1.5 4 1 @missing.ppm\n"  // texture does not load: dropped
                  "[ 500 10 ] 3.14159 16 0.5 @decal.ppm\n"
                  "[ 1 2 ] oops\n"                       // ends the list
                  "[ 5 5 ] 0 1 1 @decal.ppm\n");
  terrain_holder t;
  ASSERT_EQ(terrain_load(t.t, "@decals"), 1);
  // The first and third lines remain. The malformed fourth line stops the reading without failing
  // the load, so the valid fifth is not seen.
  ASSERT_EQ(t->decals.count, 2);
  const decal *d = (const decal *)t->decals.data;
  EXPECT_EQ(d[1].x, 500.0f);
  EXPECT_EQ(d[1].size, 16.0f);
  EXPECT_FLOAT_EQ(d[1].sin_angle, sinf(3.14159f));
  EXPECT_FLOAT_EQ(d[1].cos_angle, cosf(3.14159f));
  EXPECT_STREQ(texture_name(d[0].texture), "@decal.ppm");
  // Extent 512: decal 0 lies in bucket (1, 0), decal 1 in (7, 0).
  EXPECT_EQ(t->decal_buckets[0][1].count, 1);
  EXPECT_EQ(t->decal_buckets[0][7].count, 1);
  // Buckets hold indices into the kept decals, not line numbers: the third line is index 1 because
  // the dropped one leaves no gap. With buckets 64 wide, x = 500 falls in 7.
  EXPECT_EQ(((int32_t *)t->decal_buckets[0][7].data)[0], 1);
}
