// The ".seq" writer against the game's reader: inline and PNG frames come back with
// their sequence, timing and pixels, and every animation the reader would refuse is
// refused by the writer already.
#include <gtest/gtest.h>

#include <string>

#include "data/texture.h"
#include "databuild.h"
#include "test_support.h"

// Fills every channel with grey, then overwrites each fourth byte from index 3 with alpha.
// solid(3, 2, 77, 128) gives 24 bytes: six pixels of 77 77 77 128.
static byte_buffer solid(int width, int height, unsigned char grey, unsigned char alpha) {
  byte_buffer rgba((size_t)width * height * 4, grey);
  for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = alpha;
  return rgba;
}

// Writes below test_qz_home, where the game finds data: "wave.seq" stored here opens as
// "@wave.seq".
static void store(const char *name, const byte_buffer &bytes) {
  test_write_file(test_qz_home + "/" + name, std::string(bytes.begin(), bytes.end()));
}

TEST(SeqWriter, TheGameReadsBackWhatItWrote) {
  byte_buffer png;
  ASSERT_EQ(png_write_rgba(solid(3, 2, 77, 128).data(), 3, 2, &png), 1);
  store("frames/last.png", png);
  // The sequence starts away from frame 0 and repeats an entry, so mixing up sequence order and
  // frame order shows.
  seq_animation anim = {{2, 0, 1, 1}, 6, 1, {}};
  anim.frames.push_back({"", 3, 2, solid(3, 2, 10, 255)});
  anim.frames.push_back({"", 3, 2, solid(3, 2, 200, 0)});
  // A named frame carries no size or pixels; the reader has to take 3 by 2 from the PNG stored
  // above.
  anim.frames.push_back({"@frames/last.png", 0, 0, {}});
  byte_buffer seq;
  ASSERT_EQ(seq_write(&anim, &seq), 1);
  store("wave.seq", seq);

  uint32_t id = texture_get("@wave.seq");
  ASSERT_NE(id, 0u);
  texture_anim *read = texture_anim_find(id);
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(std::vector<int>(read->sequence, read->sequence + read->sequence_length),
            anim.sequence);
  EXPECT_EQ(read->frame_time, 6);
  EXPECT_EQ(read->loop, 1);
  // 2 is the first sequence entry, not the first frame.
  EXPECT_EQ(read->shown, 2);
  ASSERT_EQ(read->frame_count, 3);
  // In frame order, not sequence order. The second frame has alpha 0 and must still keep its grey
  // of 200.
  const unsigned char expected[3][4] = {{10, 10, 10, 255}, {200, 200, 200, 0}, {77, 77, 77, 128}};
  for (int f = 0; f < 3; f++) {
    EXPECT_EQ(read->frames[f].width, 3);
    EXPECT_EQ(read->frames[f].height, 2);
    EXPECT_EQ(read->frames[f].channels, 4);
    for (int i = 0; i < 6; i++)
      ASSERT_EQ(memcmp(read->frames[f].pixels + i * 4, expected[f], 4), 0) << f << " " << i;
  }
}

TEST(SeqWriter, RefusesWhatTheReaderWould) {
  // Valid by itself, so a case built on it is refused for the one fault it adds.
  seq_frame frame = {"", 2, 2, solid(2, 2, 1, 255)};
  const struct {
    const char *what;
    seq_animation anim;
  } cases[] = {
      {"no entries", {{}, 5, 0, {frame}}},
      {"no frames", {{0}, 5, 0, {}}},
      {"a frame time of 0", {{0}, 0, 0, {frame}}},
      {"an entry past the frames", {{0, 1}, 5, 0, {frame}}},
      {"a negative entry", {{-1}, 5, 0, {frame}}},
      {"inline frames of two sizes", {{0}, 5, 0, {frame, {"", 1, 2, solid(1, 2, 1, 255)}}}},
      {"pixels short of the size", {{0}, 5, 0, {{"", 2, 2, solid(2, 1, 1, 255)}}}},
      {"a zero size", {{0}, 5, 0, {{"", 0, 2, {}}}}},
      {"a name with a leading blank", {{0}, 5, 0, {{" @a.png", 0, 0, {}}}}},
      {"a name with a trailing blank", {{0}, 5, 0, {{"@a.png\t", 0, 0, {}}}}},
      {"a name of two lines", {{0}, 5, 0, {{"@a\n.png", 0, 0, {}}}}},
      {"a name longer than the line", {{0}, 5, 0, {{std::string(1023, 'a'), 0, 0, {}}}}},
  };
  for (const auto &c : cases) {
    byte_buffer out;
    EXPECT_EQ(seq_write(&c.anim, &out), 0) << c.what;
  }
  // One character below the refused 1023, which pins the limit from both sides. No such file is
  // stored, so the writer must accept a name without opening it.
  seq_animation longest = {{0}, 5, 0, {{std::string(1022, 'a'), 0, 0, {}}}};
  byte_buffer out;
  EXPECT_EQ(seq_write(&longest, &out), 1);
}
