// The PPM, PGM and K6/K7 readers: header parsing, scaling, damaged and oversized
// files, and reading through data names and gzip.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "data/image.h"
#include "data/vfile.h"
#include "test_support.h"

// Feeds hand-written picture files to three readers and compares level 0 with expected bytes. The
// case tables go through check_cases to read_image, which writes the file, opens it as a vfile,
// calls the reader the case names, and copies the pixels out before freeing them. The last two
// tests call image_read_rgb themselves, because they look behind level 0 or open files by data
// name.
typedef std::vector<unsigned char> bytes;

struct read_result {
  int ok;
  int width, height;
  bytes pixels;  // level 0 only
};

// pred3 and pred4 use the same reader and differ in the channels asked for, whatever the file
// stores.
enum reader { rgb, grey, pred3, pred4 };

static read_result read_image(const std::string &file, reader which) {
  std::string path = test_home + "/image";
  test_write_file(path, file);
  vfile *f = vfile_open(path.c_str(), "rb");
  EXPECT_NE(f, nullptr);
  read_result r = {0, 0, 0, {}};
  unsigned char *pixels = nullptr;
  char magic[16];
  int per_pixel = which == grey ? 1 : which == pred4 ? 4 : 3;
  // image_read_rgb and pgm_read take the file from its start; pred_image_read expects the magic
  // word to be read already and passed in.
  if (which == rgb)
    r.ok = image_read_rgb(f, &pixels, &r.width, &r.height);
  else if (which == grey)
    r.ok = pgm_read(f, &pixels, &r.width, &r.height);
  else
    r.ok = vfile_scanf(f, "%15s", magic) == 1 &&
           pred_image_read(magic, f, per_pixel, &pixels, &r.width, &r.height);
  vfile_close(f);
  if (r.ok) r.pixels.assign(pixels, pixels + (size_t)r.width * r.height * per_pixel);
  free(pixels);
  return r;
}

struct image_case {
  const char *name;
  reader which;
  std::string file;
  int ok, width, height;
  bytes pixels;
};

static void check_cases(const std::vector<image_case> &cases) {
  for (auto &c : cases) {
    read_result r = read_image(c.file, c.which);
    EXPECT_EQ(r.ok, c.ok) << c.name;
    // A refused file has no size or pixels to compare, so refusal rows can leave them 0 and empty.
    if (!r.ok || !c.ok) continue;
    EXPECT_EQ(r.width, c.width) << c.name;
    EXPECT_EQ(r.height, c.height) << c.name;
    EXPECT_EQ(r.pixels, c.pixels) << c.name;
  }
}

// Samples scale as value * 255 / maximum, rounded down: 7 of 15 gives 119, and 32768 of 65535
// gives 127. Missing samples are no error, but a bad header is. 20000 x 20000 is refused because
// its level 0 would need 1,200,000,000 bytes.
TEST(ImagePpm, Cases) {
  check_cases({
      {"P6 maximum 15 scales up; above the maximum is full", rgb,
       std::string("P6\n2 1\n15\n\x0f\x07\x00\x10\x01\x0e", 16), 1, 2, 1,
       {255, 119, 0, 255, 17, 238}},
      {"P3 with comments before each number", rgb,
       "P3\n#c\n2 #w\n1\n# max\n255\n1 2 3\n#x\n4 5 6\n", 1, 2, 1, {1, 2, 3, 4, 5, 6}},
      {"P3 maximum above 255 scales down; above the maximum clamps", rgb,
       "P3 1 1 65535 65535 32768 70000", 1, 1, 1, {255, 127, 255}},
      {"P3 whose data ends early leaves the rest 0", rgb, "P3 2 1 255 9 8", 1, 2, 1,
       {9, 8, 0, 0, 0, 0}},
      {"P6 whose data ends early leaves the rest 0", rgb, "P6 2 1 255\n\x01\x02", 1, 2, 1,
       {1, 2, 0, 0, 0, 0}},
      {"K6 through image_read_rgb", rgb, "K6 1 1\n\x05\x06\x07", 1, 1, 1, {5, 6, 7}},
      {"maximum 0", rgb, std::string("P6 1 1 0\n\0\0\0", 12), 0, 0, 0, {}},
      {"negative maximum", rgb, "P3 1 1 -255 1 1 1", 0, 0, 0, {}},
      {"no maximum", rgb, "P6 1 1", 0, 0, 0, {}},
      {"zero width", rgb, "P6 0 1 255\n", 0, 0, 0, {}},
      {"negative height", rgb, "P6 1 -1 255\n", 0, 0, 0, {}},
      {"side too long", rgb, "P6 32769 1 255\n", 0, 0, 0, {}},
      {"too many bytes", rgb, "P6 20000 20000 255\n", 0, 0, 0, {}},
      {"grey magic", rgb, "P5 1 1 255\n\x01", 0, 0, 0, {}},
      {"bitmap magic", rgb, "P4 1 1\n\x01", 0, 0, 0, {}},
      {"empty file", rgb, "", 0, 0, 0, {}},
  });
}

// Scaling works as for PPM: 512 * 255 / 1023 gives 127, and 5000 is held at the maximum. An
// unreadable value ends the data, so the 6 after the x is not used.
TEST(ImagePgm, Cases) {
  check_cases({
      {"P5 maximum 15", grey, "P5\n# c\n3 1\n15\n\x0f\x07\x01", 1, 3, 1, {255, 119, 17}},
      {"P5 maximum 255 unchanged", grey, "P5 2 2 255\n\x01\x80\xfe\xff", 1, 2, 2,
       {1, 128, 254, 255}},
      {"P2 maximum 1023 with a value above it", grey, "P2 3 1 1023 1023 512 5000", 1, 3, 1,
       {255, 127, 255}},
      {"P5 truncated", grey, "P5 3 1 255\n\x09", 1, 3, 1, {9, 0, 0}},
      {"P2 stops at an unreadable value", grey, "P2 3 1 255 4 x 6", 1, 3, 1, {4, 0, 0}},
      {"maximum 0", grey, "P2 1 1 0 0", 0, 0, 0, {}},
      {"colour magic", grey, "P6 1 1 255\n\x01\x01\x01", 0, 0, 0, {}},
      {"zero height", grey, "P5 4 0 255\n", 0, 0, 0, {}},
      {"side too long", grey, "P5 1 40000 255\n", 0, 0, 0, {}},
  });
}

// A pixel is predicted from its left neighbour in the first row, from the one above in the first
// column, and elsewhere as left + above - above-left, held to 0..255. The stored byte is added
// modulo 256, so 0x9c (156) takes 200 to 100, and a missing byte, counted as 255, lowers the value
// by 1.
TEST(ImagePred, Cases) {
  std::string zeros(16, '\0');
  // Zero differences repeat the first pixel everywhere; in the inner corner 10 + 10 - 10 = 10.
  std::string first = std::string("\x0a\x14\x1e\x28", 4) + std::string(12, '\0');
  // R: 100 at the corner, +100 right and down; the inner prediction 300 clamps to 255.
  // G: 200 at the corner, -100 right and down; the inner prediction -100 clamps to 0.
  std::string clamps = std::string("\x64\xc8\x00\x64\x9c\x00\x64\x9c\x00\x00\x00\x00", 12);
  check_cases({
      {"K7 2x2 of zero differences", pred4, "K7 2 2\n" + zeros, 1, 2, 2, bytes(16, 0)},
      {"K7 2x2 predicted from the first pixel", pred4, "K7 2 2\n" + first, 1, 2, 2,
       {10, 20, 30, 40, 10, 20, 30, 40, 10, 20, 30, 40, 10, 20, 30, 40}},
      {"K7 read as RGB loses alpha", pred3, "K7 2 2\n" + first, 1, 2, 2,
       {10, 20, 30, 10, 20, 30, 10, 20, 30, 10, 20, 30}},
      {"K6 read as RGBA is opaque", pred4, "K6\n# c\n2 1\n\x05\x06\x07\x01\x01\x01", 1, 2, 1,
       {5, 6, 7, 255, 6, 7, 8, 255}},
      {"predictions clamp to 0..255", pred3, "K6 2 2\n" + clamps, 1, 2, 2,
       {100, 200, 0, 200, 100, 0, 200, 100, 0, 255, 0, 0}},
      {"missing differences count as 255", pred4, "K7 2 1\n\x01\x02\x03\x04", 1, 2, 1,
       {1, 2, 3, 4, 0, 1, 2, 3}},
      {"wrong magic", pred4, "K8 1 1\n\x01\x01\x01\x01", 0, 0, 0, {}},
      {"zero width", pred4, "K7 0 2\n", 0, 0, 0, {}},
      {"too many bytes", pred4, "K7 20000 20000\n", 0, 0, 0, {}},
      {"no height", pred3, "K6 4", 0, 0, 0, {}},
  });
}

TEST(ImagePpm, MipChainFollowsLevelZero) {
  std::string path = test_home + "/chain.ppm";
  test_write_file(path, "P3 2 2 255  0 0 0  40 40 40  80 80 80  120 120 120");
  vfile *f = vfile_open(path.c_str(), "rb");
  unsigned char *pixels;
  int w, h;
  ASSERT_TRUE(image_read_rgb(f, &pixels, &w, &h));
  vfile_close(f);
  // Level 0 takes 2 * 2 * 3 = 12 bytes, so the 1x1 level starts at 12: (0 + 40 + 80 + 120) / 4 =
  // 60.
  EXPECT_EQ(bytes(pixels + 12, pixels + 15), (bytes{60, 60, 60}));
  free(pixels);
}

// Data names reach the game-data folder, and a gzip copy stands in for the file.
TEST(ImagePpm, ReadsDataNamesAndGzip) {
  std::string ppm("P6 1 2 255\n\x01\x02\x03\x04\x05\x06", 17);
  test_write_file(test_qz_home + "/textures/plain.ppm", ppm);
  test_write_file(test_qz_home + "/textures/packed.ppm.gz", test_gzip(ppm));
  // packed.ppm is stored just as .gz, yet it is asked for without the suffix.
  for (const char *name : {"@textures/plain.ppm", "@textures/packed.ppm"}) {
    vfile *f = vfile_open(name, "rb");
    ASSERT_NE(f, nullptr) << name;
    unsigned char *pixels;
    int w, h;
    ASSERT_TRUE(image_read_rgb(f, &pixels, &w, &h)) << name;
    vfile_close(f);
    EXPECT_EQ(w, 1);
    EXPECT_EQ(h, 2);
    EXPECT_EQ(bytes(pixels, pixels + 6), (bytes{1, 2, 3, 4, 5, 6})) << name;
    free(pixels);
  }
}
