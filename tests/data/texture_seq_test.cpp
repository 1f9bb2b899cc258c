// Animated ".seq" textures without a GL context: inline "K7" and "PNG" frames, the
// frame shown for a time with and without looping, stop and restart, the files refused
// with their warning (counts beyond the file's end among them, plain and gzip), and
// animations leaving with their texture at a purge.
#include <gtest/gtest.h>

#include <string>

#include "data/texture.h"
#include "texture_fixtures.h"

// Writes small animation files into the data folder, loads them by "@name" through texture_get and
// looks up the animation behind the returned id. Frames are either inline images or PNG files
// written beforehand, and the shown frame is read back after textures_animate is given a time. The
// tests check absolute counts of animations, textures and memory, so they need tables that start
// empty. Nothing is drawn: the checks read the loader's tables and the console ring.
static const unsigned char dark[4] = {10, 10, 10, 255}, light[4] = {240, 240, 240, 255};

// The header's four numbers are sequence length, frame count, frame time and loop flag: "4 2 8 1"
// gives 4 entries over 2 frames, 8 time units an entry, looping. The counts are not derived from
// the other arguments, so a test can make them lie.
static std::string seq_file(const std::string &header, const std::string &sequence,
                            const std::string &frames) {
  return "ANIM1 " + header + "\n" + sequence + "\n" + frames;
}

// The id is written even when the file is refused; it is then 0 and the result is null, so callers
// assert the pointer before using it.
static texture_anim *load_anim(const char *name, const std::string &bytes, uint32_t *id) {
  put_data_file(name, bytes);
  *id = texture_get((std::string("@") + name).c_str());
  return *id ? texture_anim_find(*id) : nullptr;
}

TEST(TextureSeq, ReadsInlineAndPngFrames) {
  put_data_file("flag/a.png", png_file(2, 2, 3, std::string(12, '\x40')));
  put_data_file("flag/b.png", png_file(2, 2, 3, std::string(12, '\x80')));
  uint32_t id;
  // The second PNG line has extra spaces before the name and a blank, a tab and a carriage return
  // behind it; the frame loads only if these are kept out of the name.
  texture_anim *anim =
      load_anim("flag-hrepeat.seq",
                seq_file("4 2 8 1", "1 0 0 1", "PNG @flag/a.png\nPNG   @flag/b.png \t\r\n"), &id);
  ASSERT_NE(anim, nullptr);
  EXPECT_STREQ(texture_name(id), "@flag-hrepeat.seq");
  EXPECT_EQ(anim->sequence_length, 4);
  EXPECT_EQ(anim->frame_count, 2);
  EXPECT_EQ(anim->frame_time, 8);
  EXPECT_EQ(anim->loop, 1);
  EXPECT_EQ(anim->shown, 1);  // the frame of the first entry
  EXPECT_EQ(anim->frames[1].channels, 3);
  EXPECT_EQ(anim->frames[1].pixels[0], 0x80);
  // 2 x 2 x 3 = 12 bytes plus 1 x 1 x 3 = 3 for the last level, 15 in all: the second frame adds
  // nothing to the count.
  EXPECT_EQ(texture_memory_used, chain_bytes(2, 2, 3));

  uint32_t inline_id;
  texture_anim *inline_anim = load_anim(
      "blink.seq", seq_file("2 2 5 0", "0 1", pred_image(4, 2, dark) + pred_image(4, 2, light)),
      &inline_id);
  ASSERT_NE(inline_anim, nullptr);
  EXPECT_EQ(inline_anim->frames[0].channels, 4);
  EXPECT_EQ(inline_anim->frames[1].width, 4);
  // Pixel 7 is the last of 4 x 2, at byte 28. The file stores zeros there, so 240 appears only if
  // the first pixel's differences carry through both rows.
  EXPECT_EQ(inline_anim->frames[1].pixels[4 * 7], 240);  // the last pixel of level 0
  EXPECT_EQ(texture_anims.count, 2);
}

TEST(TextureSeq, TheFrameFollowsTheTime) {
  std::string frames = pred_image(1, 1, dark) + pred_image(1, 1, light) + pred_image(1, 1, dark);
  uint32_t once_id, loop_id;
  texture_anim *once = load_anim("once.seq", seq_file("3 3 10 0", "0 1 2", frames), &once_id);
  texture_anim *loop = load_anim("loop.seq", seq_file("3 3 10 1", "0 1 2", frames), &loop_id);
  ASSERT_NE(once, nullptr);
  ASSERT_NE(loop, nullptr);
  const struct {
    int32_t time;
    int32_t once_shows, loop_shows;
  } steps[] = {
      {0, 0, 0},  {9, 0, 0},  {10, 1, 1}, {20, 2, 2},      {29, 2, 2},
      {30, 2, 0}, {45, 2, 1}, {-1, 2, 1}, {1000020, 2, 0},
  };
  // With 10 per entry, time 45 is step 4: the looping one shows 4 % 3 = 1, the other holds its
  // last entry. Time -1 leaves both as 45 left them. 1000020 is step 100002, which 3 divides, so
  // the loop is back at 0.
  for (const auto &step : steps) {
    textures_animate(step.time);
    EXPECT_EQ(once->shown, step.once_shows) << "time " << step.time;
    EXPECT_EQ(loop->shown, step.loop_shows) << "time " << step.time;
  }
  // Restarted later, it counts from the new start; before it, the first entry shows.
  texture_anim_start(once_id, 500);
  textures_animate(499);
  EXPECT_EQ(once->shown, 0);
  // 515 - 500 = 15, which falls in the second entry.
  textures_animate(515);
  EXPECT_EQ(once->shown, 1);
  texture_anim_stop(once_id);
  // Still running, it would have reached its last entry by now; stopped, it keeps the frame it
  // had.
  textures_animate(600);
  EXPECT_EQ(once->shown, 1);
  EXPECT_EQ(once->stopped, 1);
  texture_anim_start(once_id, 600);
  EXPECT_EQ(once->stopped, 0);
  // Starting also ends the stop, and 25 after the new start is the third entry.
  textures_animate(625);
  EXPECT_EQ(once->shown, 2);
  // Ids without an animation are left alone.
  texture_anim_start(once_id + 100, 0);
  texture_anim_stop(once_id + 100);
}

TEST(TextureSeq, BadFilesAreRefusedWithTheirWarning) {
  // Same size as the inline frame but 3 channels instead of 4, so the depth case cannot fail on
  // its size first.
  put_data_file("frame.png", png_file(2, 2, 3, std::string(12, 'x')));
  std::string k7 = pred_image(2, 2, dark);
  const struct {
    const char *what;
    std::string bytes;
    const char *warning;
  } cases[] = {
      {"no sequence", seq_file("0 1 10 0", "", k7), "Bad header reading .seq"},
      {"no frames", seq_file("1 0 10 0", "0", k7), "Bad header reading .seq"},
      {"a frame time of 0", seq_file("1 1 0 0", "0", k7), "Bad header reading .seq"},
      {"a negative frame time", seq_file("1 1 -5 1", "0", k7), "Bad header reading .seq"},
      {"a short header", "ANIM1 1 1 10", "Bad header reading .seq"},
      {"more entries than bytes", seq_file("2000000000 1 10 0", "0", k7),
       "Counts beyond the end of .seq"},
      {"more frames than bytes", seq_file("1 400000000 10 0", "0", k7),
       "Counts beyond the end of .seq"},
      {"the largest counts", seq_file("2147483647 2147483647 10 0", "0", k7),
       "Counts beyond the end of .seq"},
      {"an entry past the frames", seq_file("2 1 10 0", "0 1", k7),
       "Bad sequence entry 1 reading .seq"},
      {"a negative entry", seq_file("1 1 10 0", "-1", k7), "Bad sequence entry 0 reading .seq"},
      {"an entry that is no number", seq_file("3 1 10 0", "0 0 x", k7 + k7),
       "Bad sequence entry 2 reading .seq"},
      {"an unknown frame kind", seq_file("1 1 10 0", "0", "GIF89a......"),
       "Error reading .seq frame 0"},
      {"a damaged inline frame", seq_file("1 2 10 0", "0", k7 + "K7\n2"),
       "Error reading .seq frame 1"},
      {"a file that ends in its PNG line", seq_file("1 1 10 0", "0", "PNG"),
       "EOF while reading .seq"},
      {"a missing PNG frame", seq_file("1 1 10 0", "0", "PNG @missing.png\n"),
       "Can't read @missing.png"},
      {"frames of two sizes", seq_file("1 2 10 0", "0", k7 + pred_image(2, 1, dark)),
       "Width/height mismatch reading .seq"},
      {"frames of two depths", seq_file("1 2 10 0", "0", k7 + "PNG @frame.png\n"),
       "Depth mismatch reading .seq"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    put_data_file("bad.seq", c.bytes);
    // Several cases share a warning, so the count before is taken and exactly one more is
    // expected.
    int before = console_count(c.warning);
    EXPECT_EQ(texture_get("@bad.seq"), 0u);
    EXPECT_EQ(console_count(c.warning), before + 1);
  }
  // Some cases fail at their second frame, after the first was read; even these may leave no
  // animation, texture or counted memory behind.
  EXPECT_EQ(texture_anims.count, 0);
  EXPECT_EQ(texture_table.count, 0);
  EXPECT_EQ(texture_memory_used, 0u);
}

TEST(TextureSeq, AGzipFileIsBoundByItsCompressedSize) {
  std::string frames = pred_image(2, 2, dark) + pred_image(2, 2, light);
  put_data_file("packed.seq.gz", test_gzip(seq_file("6 2 4 1", "0 1 0 1 1 0", frames)));
  // The header claims 100 million entries in a file of well under a kilobyte. Deflate expands by
  // roughly a thousand at most, so the compressed size alone rules the count out.
  put_data_file("bomb.seq.gz", test_gzip(seq_file("100000000 2 4 1", "0 1", frames)));
  uint32_t id = texture_get("@packed.seq");
  ASSERT_NE(id, 0u);
  EXPECT_EQ(texture_anim_find(id)->sequence_length, 6);
  EXPECT_EQ(texture_get("@bomb.seq"), 0u);
  // One warning, from the second file: the six entries of the first must pass the same check.
  EXPECT_EQ(console_count("Counts beyond the end of .seq"), 1);
}

TEST(TextureSeq, AnimationsLeaveWithTheirTexture) {
  std::string bytes = seq_file("1 1 10 0", "0", pred_image(1, 1, dark));
  uint32_t permanent, old_race;
  load_anim("menu.seq", bytes, &permanent);
  texture_generation = 1;
  // Loaded second, so it takes index 1 in the animation list, the number the purge message names.
  load_anim("track.seq", bytes, &old_race);
  ASSERT_NE(texture_anim_find(old_race), nullptr);
  texture_generation = 2;
  log_verbose = 1;
  // The generation has moved from 1 to 2, so the texture loaded under 1 goes, while the one loaded
  // before the generation was set stays.
  textures_purge();
  EXPECT_EQ(console_count("deleting anim 1 for tid " + std::to_string(old_race)), 1);
  EXPECT_EQ(texture_anim_find(old_race), nullptr);
  // Removing one entry must leave the other still found by its id.
  EXPECT_NE(texture_anim_find(permanent), nullptr);
  EXPECT_EQ(texture_anims.count, 1);
}
