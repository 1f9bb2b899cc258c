// The tile-type readers: tileinfo's keywords, point tables, roost tokens and limits,
// the older texturelist, and the tile words parsed from texture names.
#include <gtest/gtest.h>

#include "data/texture.h"
#include "data/vfile.h"
#include "terrain_fixture.h"

// Feeds short tile descriptions through the two readers and checks the per-type tables they fill,
// along with the warnings left on the console. In tileinfo text, lines describe a pending type and
// addtile stores it under the next index; in a texturelist each line that is not blank is a whole
// type. Unused table entries have speed 0, so a point given at speed 0 is raised to this smallest
// value and stays distinct from them.
static const float smallest_speed = 1.0f / 1048576;

// Goes through a real file because the readers take a vfile. Every call expects 1, also for text
// with bad lines: those only warn. The ASSERT leaves this helper alone, not the calling test.
static void parse(terrain *t, const std::string &text, int (*reader)(terrain *, vfile *) = tileinfo_parse) {
  std::string path = test_home + "/tiles.txt";
  test_write_file(path, text);
  vfile *f = vfile_open(path.c_str(), "rb");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(reader(t, f), 1);
  vfile_close(f);
}

TEST(Tileinfo, FrictionPointsAreOrderedAndBounded) {
  terrain_holder t;
  parse(t.t,
        "friction 0.5 30\nfriction 0.7 10\nfriction 0.6 20\naddtile\n"
        "friction -1 0\naddtile\n"
        "friction abc\nfriction 1\naddtile\n");
  // Given as 30, 10, 20, the points come back sorted by rising speed, and the entry after the last
  // has speed 0.
  const friction_point *f = t->friction[0];
  EXPECT_EQ(f[0].speed, 10.0f);
  EXPECT_EQ(f[0].coefficient, 0.7f);
  EXPECT_EQ(f[1].speed, 20.0f);
  EXPECT_EQ(f[2].speed, 30.0f);
  EXPECT_EQ(f[3].speed, 0.0f);
  EXPECT_EQ(f[3].coefficient, 1.0f);
  // Both numbers of "friction -1 0" are out of bounds: the coefficient is raised to 0 and the
  // speed to smallest_speed.
  EXPECT_EQ(t->friction[1][0].coefficient, 0.0f);
  EXPECT_EQ(t->friction[1][0].speed, smallest_speed);
  // Nothing scanned: the default table.
  EXPECT_EQ(t->friction[2][0].speed, 1.0f);
  EXPECT_EQ(t->friction[2][1].speed, 0.0f);
  EXPECT_TRUE(console_has("tileinfo warning: bad friction parameters\n"));
  EXPECT_EQ(t->tile_count, 3);
}

TEST(Tileinfo, NinthPointIsRejected) {
  std::string text;
  // Speeds run downwards, so the ninth point has speed 1 and would sort to the front. Finding 2
  // there proves it was refused rather than pushing another point out.
  for (int k = 9; k >= 1; k--) text += "friction 1 " + std::to_string(k) + "\nroll_resist 1 2 " + std::to_string(k) + "\n";
  terrain_holder t;
  parse(t.t, text + "addtile\n");
  EXPECT_TRUE(console_has("tileinfo warning: too many friction points\n"));
  EXPECT_TRUE(console_has("tileinfo warning: too many roll_resist points\n"));
  EXPECT_EQ(t->friction[0][0].speed, 2.0f);  // 9 .. 2 were taken, 1 was not
  EXPECT_EQ(t->friction[0][7].speed, 9.0f);
  EXPECT_EQ(t->roll_resist[0][0].speed, 2.0f);
}

TEST(Tileinfo, RollResistDefaultsAndBounds) {
  terrain_holder t;
  parse(t.t, "addtile\nroll_resist -3 4 0\nroll_resist 1 2\naddtile\n");
  // The first type has no roll_resist line and gets the default point 5, 15 at speed 1.
  EXPECT_EQ(t->roll_resist[0][0].first, 5.0f);
  EXPECT_EQ(t->roll_resist[0][0].second, 15.0f);
  EXPECT_EQ(t->roll_resist[0][0].speed, 1.0f);
  EXPECT_EQ(t->roll_resist[0][5].speed, 0.0f);
  EXPECT_EQ(t->roll_resist[1][0].first, 0.0f);
  EXPECT_EQ(t->roll_resist[1][0].second, 4.0f);
  EXPECT_EQ(t->roll_resist[1][0].speed, smallest_speed);
  // "roll_resist 1 2" lacks its speed, so it only warns and adds no second point.
  EXPECT_EQ(t->roll_resist[1][1].speed, 0.0f);
  EXPECT_TRUE(console_has("tileinfo warning: bad roll_resist parameters\n"));
}

TEST(Tileinfo, RoostTokens) {
  write_texture("dirt roost.ppm");
  terrain_holder t;
  parse(t.t,
        "roost count=abc splash=0 fade_a=1000 r=300 g=-1 size=2.5e-1 texture=\"@dirt roost.ppm\"\n"
        "roost\tsplash=1 dig=3 bogus=1 slow_speed=\n"
        "roost\n"
        "roost\n"
        "roost\n"
        "addtile\n"
        "addtile\n");
  const roost_type *r = t->roost_types[0];
  EXPECT_EQ(r[0].kind, 1);
  EXPECT_EQ(r[0].count, 0.0f);
  EXPECT_EQ(r[0].fade_a, 7);
  // Colour values wrap at a byte: 300 - 256 = 44, and -1 becomes 255.
  EXPECT_EQ(r[0].r, 44);
  EXPECT_EQ(r[0].g, 255);
  EXPECT_EQ(r[0].size, 0.25f);
  // Not named on the line, so it keeps its default.
  EXPECT_EQ(r[0].slip_threshold, 4.0f);
  EXPECT_STREQ(texture_name(r[0].texture), "@dirt roost.ppm");
  // splash=1 makes kind 2; splash=0 or a bare roost line makes kind 1, and kind 0 marks an unused
  // slot. Four slots exist, so the fifth roost line is the one warned about.
  EXPECT_EQ(r[1].kind, 2);
  EXPECT_EQ(r[1].dig, 3.0f);
  // An empty value stores 0 with a warning, as count=abc does above.
  EXPECT_EQ(r[1].slow_speed, 0.0f);
  EXPECT_EQ(r[1].fast_angle, 0.19634955f);
  EXPECT_EQ(r[1].fade_a, 254);
  EXPECT_EQ(r[3].kind, 1);
  EXPECT_TRUE(console_has("tileinfo warning: bad count\n"));
  EXPECT_TRUE(console_has("tileinfo warning: bad slow_speed\n"));
  EXPECT_TRUE(console_has("tileinfo warning: unknown roost parameter 'bogus'\n"));
  EXPECT_TRUE(console_has("tileinfo warning: too many roost types\n"));
  EXPECT_FALSE(console_has("tileinfo warning: bad splash"));
  // A type described without a roost line throws none.
  for (int k = 0; k < 4; k++) EXPECT_EQ(t->roost_types[1][k].kind, 0);
}

TEST(Tileinfo, LinesAndKeywords) {
  write_texture("tiles/grass.ppm");
  terrain_holder t;
  parse(t.t,
        "\n   \t\r\n"
        "  texture @tiles/grass.ppm\r\n"
        "frobnicate 12\n"
        "addtile\n"
        "texture\t\t@nothing-here.png\n"
        "addtile extra words\n"
        "texture @after/last.png\n");  // never added
  EXPECT_EQ(t->tile_count, 2);
  EXPECT_STREQ(texture_name(t->tile_textures[0]), "@tiles/grass.ppm");
  // The file cannot be found, yet the type is still counted, with texture 0. Words after addtile
  // are ignored.
  EXPECT_EQ(t->tile_textures[1], 0u);
  EXPECT_TRUE(console_has("tileinfo warning: Unknown identifier 'frobnicate'\n"));
}

TEST(Tileinfo, ReadingStopsAt256Types) {
  std::string text;
  for (int k = 0; k < 257; k++) text += "friction 1 " + std::to_string(k + 1) + "\naddtile\n";
  text += "frobnicate\n";
  terrain_holder t;
  parse(t.t, text);
  EXPECT_EQ(t->tile_count, 256);
  // Type k has speed k + 1, so index 255 holds 256. The unknown keyword after the 257th type would
  // warn if reading had gone on.
  EXPECT_EQ(t->friction[255][0].speed, 256.0f);
  EXPECT_FALSE(console_has("frobnicate"));
}

TEST(Tileinfo, TileWordsFromNames) {
  terrain_holder t;
  parse(t.t,
        "texture @tiles/grass.png\naddtile\n"         // 0
        "texture dirt.png\naddtile\n"                 // 1
        "texture @tiles/grass-dirt-0110.png\naddtile\n"  // 2
        "texture @x/grass-alt3.png\naddtile\n"        // 3
        "texture grass-dirt.png\naddtile\n"           // 4: the second stem must be followed by '-'
        "addtile\n");                                 // 5: no name
  // A word is first type << 16 | second type << 8 | four bits. A plain tile has its own index in
  // both type fields.
  EXPECT_EQ(t->tile_words[0], 0);
  EXPECT_EQ(t->tile_words[1], 1 << 16 | 1 << 8);
  EXPECT_EQ(t->tile_words[2], 0 << 16 | 1 << 8 | 6);
  // Stored at index 3, but the "-alt3" name makes it a variant of grass, so both fields hold 0.
  // The folder, here "@x/", plays no part in the match.
  EXPECT_EQ(t->tile_words[3], 0);
  EXPECT_EQ(t->tile_words[4], 4 << 16 | 4 << 8);
  EXPECT_EQ(t->tile_words[5], 5 << 16 | 5 << 8);
}

TEST(Tileinfo, TileNameParse) {
  const char *names[] = {"grass.png", "dirt.png", "mud.tga", "rock"};
  // The first stem must match a listed name, less its extension, and be followed by '-', or the
  // result is -1. If the rest is neither "alt" with a digit nor a second listed stem followed by
  // '-', it is -256. The leftmost bit is worth 8, so 0110 gives 6; an incomplete group leaves the
  // bits 0 but keeps both types.
  struct {
    const char *name;
    int word;
  } cases[] = {
      {"grass-dirt-0110.png", 0 << 16 | 1 << 8 | 6},
      {"dirt-grass-1111.png", 1 << 16 | 0 << 8 | 15},
      {"mud-rock-1000.png", 2 << 16 | 3 << 8 | 8},
      {"grass-dirt-011.png", 0 << 16 | 1 << 8},  // fewer than four bits
      {"grass-dirt-2.png", 0 << 16 | 1 << 8},
      {"mud-alt7.png", 2 << 16 | 2 << 8},
      {"mud-altx.png", -256},
      {"grass-dirt.png", -256},
      {"grass-sand-0110.png", -256},
      {"sand-dirt-0110.png", -1},
      {"grass.png", -1},
      {"", -1},
  };
  for (auto &c : cases) EXPECT_EQ(tile_name_parse(c.name, names, 4), c.word) << c.name;
}

TEST(Texturelist, OneTypePerLine) {
  write_texture("rock.png");
  terrain_holder t;
  parse(t.t, "0.5 6 16 rock.png\n\n   sand.png\n-1 -2 -3   far/mud.png\n7 8 x.png\n", texturelist_parse);
  EXPECT_EQ(t->tile_count, 4);
  EXPECT_STREQ(texture_name(t->tile_textures[0]), "@rock.png");
  // Three leading numbers are the friction coefficient and the two roll resistances, each stored
  // as a single point. Without them the type gets 1, 5 and 15; negative ones are raised to 0.
  EXPECT_EQ(t->friction[0][0].coefficient, 0.5f);
  EXPECT_EQ(t->friction[0][0].speed, 1.0f);
  EXPECT_EQ(t->roll_resist[0][0].first, 6.0f);
  EXPECT_EQ(t->roll_resist[0][0].second, 16.0f);
  EXPECT_EQ(t->friction[1][0].coefficient, 1.0f);
  EXPECT_EQ(t->roll_resist[1][0].first, 5.0f);
  EXPECT_EQ(t->roll_resist[1][0].second, 15.0f);
  EXPECT_EQ(t->friction[2][0].coefficient, 0.0f);
  EXPECT_EQ(t->roll_resist[2][0].second, 0.0f);
  // The format has no roost settings, so the type gets one default roost.
  EXPECT_EQ(t->roost_types[0][0].kind, 1);
  EXPECT_EQ(t->roost_types[0][0].count, 10.0f);
  EXPECT_EQ(t->roost_types[0][1].kind, 0);
  // "7 8 x.png" has two numbers only: all of it is the name.
  EXPECT_EQ(t->friction[3][0].coefficient, 1.0f);
}

TEST(Texturelist, AtMost256Types) {
  std::string text;
  for (int k = 0; k < 300; k++) text += "t" + std::to_string(k) + ".png\n";
  terrain_holder t;
  parse(t.t, text, texturelist_parse);
  // The surplus 44 lines are dropped and the reader still returns 1.
  EXPECT_EQ(t->tile_count, 256);
}
