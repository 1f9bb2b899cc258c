// The texture cache without a GL context: the reader each first token picks, one id per
// file whatever the letter case or '/' runs, detail reduction and power-of-two
// resampling as seen in the bytes counted, wrapping and border colour, and the
// generations through which a purge drops what the new race did not ask for.
#include <gtest/gtest.h>

#include <string>

#include "data/texture.h"
#include "data/util.h"
#include "texture_fixtures.h"

// Puts small generated images in the data folder, asks the cache for them by '@' name and judges
// the outcome by the id, the console and the growth of texture_memory_used. The expected growth
// comes from chain_bytes, the size of an image with all its mip levels at a given number of
// channels, so it shows both the uploaded size and whether alpha was kept. Detail, verbosity,
// generation and the byte count are globals that the tests set directly before asking. The last
// test plays two races by hand and then purges.
TEST(TextureCache, TheFirstTokenPicksTheReader) {
  const unsigned char grey[4] = {90, 90, 90, 255};
  const struct {
    const char *name;
    std::string bytes;
    uint32_t counted;  // 0: no texture
  } cases[] = {
      {"binary.ppm", ppm_image(4, 4), chain_bytes(4, 4, 3)},
      {"text.ppm", "P3\n2 2 255\n1 2 3 4 5 6 7 8 9 10 11 12\n", chain_bytes(2, 2, 3)},
      {"alpha.k7", pred_image(2, 2, grey), chain_bytes(2, 2, 4)},
      {"opaque.k6", pred_image(2, 2, grey, "K6"), chain_bytes(2, 2, 3)},
      {"photo.png", png_file(4, 2, 3, std::string(24, 'x')), chain_bytes(4, 2, 3)},
      {"cutout.png", png_file(2, 2, 4, std::string(16, 'x')), chain_bytes(2, 2, 4)},
      {"empty.png", "", 0},
      {"blank.png", "  \n\t", 0},
      {"words.png", "not an image", 0},
      {"damaged.k7", "K7 -1 2\n", 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    put_data_file(c.name, c.bytes);
    // The count keeps growing from case to case, so only the difference belongs to this one; a
    // failed read must add nothing.
    uint32_t before = texture_memory_used;
    std::string name = std::string("@") + c.name;
    uint32_t id = texture_get(name.c_str());
    EXPECT_EQ(id != 0, c.counted != 0);
    EXPECT_EQ(texture_memory_used - before, c.counted);
    if (id) EXPECT_STREQ(texture_name(id), name.c_str());
  }
}

TEST(TextureCache, OneIdPerFileWhateverCaseSlashesOrBang) {
  // Detail 2 would cut this image to 128x128 if the plain name came first. Asking with '!' first
  // is what makes the full chain the shared one.
  texture_detail = 2;
  put_data_file("tex/big.ppm", ppm_image(512, 512));
  uint32_t id = texture_get("!@tex/big.ppm");
  ASSERT_NE(id, 0u);
  // The first asking, with '!', kept every level; the later ones share it.
  uint32_t counted = texture_memory_used;
  EXPECT_EQ(counted, chain_bytes(512, 512, 3));
  EXPECT_EQ(texture_get("@tex/big.ppm"), id);
  EXPECT_EQ(texture_get("@tex//big.ppm"), id);
  // The doubled slash before this gave no case warning for this spelling; the next call must give
  // exactly one.
  EXPECT_EQ(console_count("Warning: case mismatch on '@TEX/Big.PPM'"), 0);
  EXPECT_EQ(texture_get("@TEX/Big.PPM"), id);
  EXPECT_EQ(console_count("Warning: case mismatch on '@TEX/Big.PPM'"), 1);
  EXPECT_EQ(texture_get("@tex/big.ppm"), id);
  // Asking again within one generation adds no bytes, whichever spelling is used.
  EXPECT_EQ(texture_memory_used, counted);
  EXPECT_EQ(texture_table.count, 1);
}

TEST(TextureCache, AMissingFileGivesZeroAndIsSaidOnlyWhenVerbose) {
  EXPECT_EQ(texture_get("@nowhere.png"), 0u);
  EXPECT_EQ(console_count("Can't open texture \"@nowhere.png\""), 0);
  log_verbose = 1;
  EXPECT_EQ(texture_get("@nowhere.png"), 0u);
  EXPECT_EQ(console_count("Can't open texture \"@nowhere.png\""), 1);
  // A failure leaves no entry behind, which is why the second asking tried the file again and
  // could report it.
  EXPECT_EQ(texture_table.count, 0);
}

TEST(TextureCache, DetailSkipsTheLargestLevelsWhileBothSidesExceed128) {
  // Each detail step halves both sides, but only while both are above 128. With detail 9, 512x512
  // goes to 256 and stops at 128; 256x128 is not reduced at all, as its height is already at the
  // limit.
  const struct {
    int width, height, detail;
    bool bang;
    int uploaded_width, uploaded_height;
  } cases[] = {
      {1024, 1024, 2, false, 256, 256},  {256, 128, 2, false, 256, 128},
      {1024, 1024, 2, true, 1024, 1024}, {512, 512, 9, false, 128, 128},
      {1024, 256, 1, false, 512, 128},   {64, 64, 3, false, 64, 64},
  };
  int n = 0;
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " detail " << c.detail);
    // A fresh name for each case, since a cached texture would keep the size chosen at its first
    // loading.
    std::string name = "detail" + std::to_string(n++) + ".ppm";
    put_data_file(name, ppm_image(c.width, c.height));
    texture_detail = c.detail;
    uint32_t before = texture_memory_used;
    EXPECT_NE(texture_get(((c.bang ? "!@" : "@") + name).c_str()), 0u);
    EXPECT_EQ(texture_memory_used - before, chain_bytes(c.uploaded_width, c.uploaded_height, 3));
  }
}

TEST(TextureCache, OtherSidesAreResampledToPowersOfTwoWithAWarning) {
  put_data_file("odd.ppm", ppm_image(100, 50));
  put_data_file("even.ppm", ppm_image(64, 32));
  EXPECT_NE(texture_get("@odd.ppm"), 0u);
  // Sides go up to the next power of two: 100 to 128 and 50 to 64.
  EXPECT_EQ(texture_memory_used, chain_bytes(128, 64, 3));
  EXPECT_EQ(console_count("Warning: Non power of 2 texture '@odd.ppm'"), 1);
  EXPECT_NE(texture_get("@even.ppm"), 0u);
  EXPECT_EQ(console_count("Warning: Non power of 2 texture '@even.ppm'"), 0);
  // Made in memory: resampled the same way, bit 16 only carrying the repeat flag.
  std::string pixels(chain_bytes(3, 5, 4), '\0');
  uint32_t before = texture_memory_used;
  EXPECT_NE(texture_create((const unsigned char *)pixels.data(), 3 | texture_repeat_bit, 5, 4), 0u);
  // 3x5 becomes 4x8. The 5 goes to 8 although 4 is nearer, so sides are never rounded down here.
  EXPECT_EQ(texture_memory_used - before, chain_bytes(4, 8, 4));
  // Two channels are refused with id 0.
  EXPECT_EQ(texture_create((const unsigned char *)pixels.data(), 3, 5, 2), 0u);
}

TEST(TextureCache, WrappingComesFromTheName) {
  const struct {
    const char *name;
    int wrap;
  } cases[] = {
      {"@dirt-repeat.png", texture_repeat_s | texture_repeat_t},
      {"@fence-hrepeat.png", texture_repeat_s},
      {"@pole-vrepeat.ppm", texture_repeat_t},
      {"@sign.png", 0},
      {"@repeat.png", 0},
      {"@dirt-repeat", 0},
      {"@tex-repeat.d/sign.png", texture_repeat_s | texture_repeat_t},
  };
  // The word needs its leading '-' and a following '.', so "@repeat.png" and "@dirt-repeat" do not
  // wrap. It may stand anywhere in the path, even in a folder's name. The h form repeats along s,
  // the v form along t, and the plain form along both.
  for (const auto &c : cases) EXPECT_EQ(texture_wrap_from_name(c.name), c.wrap) << c.name;
}

TEST(TextureCache, BorderColourIsTheCommonestEdgeCell) {
  // Colours are counted in coarse cells and come back in sevenths: 0x80 gives 3/7, not 128/255. In
  // the last case the four white corners count 8 against 4 for the black side pixels; counted
  // once, they would tie and black, with the lower blue, would win.
  const struct {
    const char *what;
    int width, height;
    std::string rgb;
    float expected[3];
  } cases[] = {
      {"one colour", 2, 2, std::string("\xff\0\0\xff\0\0\xff\0\0\xff\0\0", 12), {1, 0, 0}},
      {"the centre is not an edge",
       3,
       3,
       std::string("\x80\x80\x80\x80\x80\x80\x80\x80\x80"
                   "\x80\x80\x80\0\0\xff\x80\x80\x80"
                   "\x80\x80\x80\x80\x80\x80\x80\x80\x80",
                   27),
       {3.0f / 7, 3.0f / 7, 3.0f / 7}},
      // Equal counts: red's cell has blue 0 and comes first.
      {"a tie goes to the lower blue cell", 2, 1, std::string("\0\0\xff\xff\0\0", 6), {1, 0, 0}},
      {"corners count twice",
       3,
       3,
       std::string("\xff\xff\xff\0\0\0\xff\xff\xff"
                   "\0\0\0\0\0\0\0\0\0"
                   "\xff\xff\xff\0\0\0\xff\xff\xff",
                   27),
       {1, 1, 1}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    // Starting from -1 exposes any component left unwritten. The fourth must come back as 0.
    float colour[4] = {-1, -1, -1, -1};
    texture_border_colour((const unsigned char *)c.rgb.data(), c.width, c.height, colour);
    EXPECT_FLOAT_EQ(colour[0], c.expected[0]);
    EXPECT_FLOAT_EQ(colour[1], c.expected[1]);
    EXPECT_FLOAT_EQ(colour[2], c.expected[2]);
    EXPECT_EQ(colour[3], 0.0f);
  }
}

TEST(TextureGenerations, PurgeDropsWhatTheNewRaceDidNotAskFor) {
  for (const char *name : {"font.ppm", "track1.ppm", "shared.ppm", "track2.ppm"})
    put_data_file(name, ppm_image(8, 8));
  uint32_t font = texture_get("@font.ppm");  // start-up: generation 0
  texture_generation = 1;                    // the first race loads its track
  texture_memory_used = 0;
  uint32_t track1 = texture_get("@track1.ppm"), shared = texture_get("@shared.ppm");
  texture_generation = 2;  // the second race
  texture_memory_used = 0;
  uint32_t track2 = texture_get("@track2.ppm");
  // Asking again returns the old id and also moves the texture into generation 2, which saves it
  // from the purge.
  EXPECT_EQ(texture_get("@shared.ppm"), shared);
  EXPECT_EQ(texture_get("@font.ppm"), font);
  // Asked for again, the shared texture counts once more; the permanent one does not.
  EXPECT_EQ(texture_memory_used, 2 * chain_bytes(8, 8, 3));
  log_verbose = 1;
  // Goes by generation: track1 was last asked for in generation 1 and is dropped, shared and
  // track2 belong to the current one, and font stays because generation 0 is permanent.
  textures_purge();
  EXPECT_EQ(console_count("deleting tid " + std::to_string(track1) + " (@track1.ppm)"), 1);
  EXPECT_EQ(texture_name(track1), nullptr);
  // Fatal on mismatch, because the loop below indexes three entries.
  ASSERT_EQ(texture_table.count, 3);
  const char *kept[] = {"@font.ppm", "@shared.ppm", "@track2.ppm"};
  // The table holds pointers to entries, and removing track1 closes the gap without changing the
  // order of the rest.
  for (int i = 0; i < 3; i++)
    EXPECT_STREQ((*(texture_entry **)growable_array_get(&texture_table, i))->name, kept[i]);
  EXPECT_STREQ(texture_name(track2), "@track2.ppm");
  // A purged file loads afresh.
  uint32_t again = texture_get("@track1.ppm");
  EXPECT_NE(again, 0u);
  // The purged id is not given out again, so a stale copy of it cannot name the new texture.
  EXPECT_NE(again, track1);
}
