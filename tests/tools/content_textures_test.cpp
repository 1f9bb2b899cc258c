// The textures the built "base.vrk" ships, through the game's own loaders: both digit
// sheets cut into ten cells, numbers of up to four digits drawn inside a 128-pixel
// plate's cleared ring, the animated flag, and two variants for every texture choice.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "data/font.h"
#include "data/texture.h"
#include "data/util.h"
#include "test_support.h"

// Checks the shipped fonts and textures by calling the game's loaders and looking at the memory
// they fill. Before each test the fixture skips if the archive is absent; otherwise it aims
// QZ_HOME at the data directory, so that is set before a loader runs. The digit tests read the
// shared font globals, while the others go by texture ids, where 0 counts as a failed load.
class BaseTextures : public testing::Test {
 protected:
  void SetUp() override {
    if (!test_file_exists(TARVEX_DATA_DIR "/base.vrk")) GTEST_SKIP() << "build the gamedata target";
    setenv("QZ_HOME", TARVEX_DATA_DIR, 1);
  }
};

TEST_F(BaseTextures, DigitSheetsHaveTenCells) {
  font_numbers_load();
  for (const font *f : {&font_numbers, &font_numbers_condensed}) {
    ASSERT_NE(f->pixels, nullptr);
    for (char c = '0'; c <= '9'; c++) {
      EXPECT_GT(f->glyphs[(unsigned char)c][2], f->glyphs[(unsigned char)c][0]) << c;
      EXPECT_FLOAT_EQ(f->glyphs[(unsigned char)c][3], 1.0f) << c;
    }
  }
  EXPECT_LT(font_numbers_condensed.advances['0'], font_numbers.advances['0']);
}

TEST_F(BaseTextures, NumbersUpToFourDigitsStayInsideThePlateRing) {
  font_numbers_load();
  for (const char *digits : {"8", "88", "888", "999", "1000", "8888"}) {
    std::vector<unsigned char> plate(128 * 128 * 4, 255);
    // Alpha drops to zero while the colour stays 255, so after the blit a non-zero fourth byte
    // marks a drawn pixel.
    for (size_t i = 3; i < plate.size(); i += 4) plate[i] = 0;
    font_blit_numbers(plate.data(), 128, 128, 1, 1, 1, 1, digits);
    // Both edges start outside the plate, at 128 and -1. With nothing drawn they would pass the
    // edge checks below, which is why the count is checked too.
    int drawn = 0, left = 128, right = -1;
    for (int y = 0; y < 128; y++)
      for (int x = 0; x < 128; x++)
        if (plate[((size_t)y * 128 + x) * 4 + 3]) {
          drawn++;
          left = std::min(left, x);
          right = std::max(right, x);
          EXPECT_TRUE(y > 0 && y < 127) << digits;
        }
    EXPECT_GT(drawn, 0) << digits;
    EXPECT_GT(left, 0) << digits;
    EXPECT_LT(right, 127) << digits;
  }
}

TEST_F(BaseTextures, TheFlagAnimates) {
  uint32_t id = texture_get("@textures/flag_wave.seq");
  ASSERT_NE(id, 0u);
  texture_anim *anim = texture_anim_find(id);
  ASSERT_NE(anim, nullptr);
  EXPECT_EQ(anim->frame_count, 4);
  EXPECT_EQ(anim->loop, 1);
  textures_animate(anim->frame_time * 3);
  EXPECT_EQ(anim->shown, 3);  // the frame kept in its own PNG
}

TEST_F(BaseTextures, EveryChoiceHasTwoVariantsThatLoad) {
  std::vector<const char *> prefixes = {"rider_body-", "rider_head-", "wheels-"};
  // Taking these prefixes from the game's own table puts an entry added there under this test as
  // well.
  prefixes.insert(prefixes.end(), bike_graphics_prefix, bike_graphics_prefix + bike_graphics_count);
  growable_array paths = {}, names = {};
  for (const char *prefix : prefixes) {
    SCOPED_TRACE(prefix);
    texture_variants_list(&paths, &names, prefix);
    // Entry 0 precedes the variants, so two of them make three names; the loading loop starts at 1
    // for the same reason.
    ASSERT_GE(names.count, 3);
    EXPECT_STREQ(*(const char **)growable_array_get(&names, 1), "alt1");
    EXPECT_STREQ(*(const char **)growable_array_get(&names, 2), "alt2");
    for (int32_t i = 1; i < paths.count; i++)
      EXPECT_NE(texture_get(*(const char **)growable_array_get(&paths, i)), 0u);
  }
  growable_array_free(&paths);
  growable_array_free(&names);
}
