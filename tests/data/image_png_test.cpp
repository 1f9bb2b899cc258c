// The PNG readers and writers against fixtures made with libpng, their round
// trips, image_read_rgba's fall-back to K6/K7, and refused or damaged files.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "data/image.h"
#include "test_support.h"

// Encodes small pictures with libpng, stores them under the test home folder, and compares what
// the project's readers decode with bytes worked out by hand. A png_fixture goes through png_bytes
// and write_fixture to become a path for a reader, whose buffer the test releases with free. The
// writers are judged by reading their files back, so those tests lean on the reader tests.
// Refusals are checked by the return value.
typedef std::vector<unsigned char> bytes;

// Cases fill this by position, so the order of the fields matters. Rows with a zero byte need a
// std::string with a length, because a plain literal would end at that byte.
struct png_fixture {
  int width, height, depth, type;
  std::string rows;                     // packed rows as stored (16-bit big-endian)
  std::vector<png_color> palette = {};  // for palette images
  std::string transparency = "";        // tRNS: palette alphas, or a grey key's 16-bit value
};

// libpng delivers the file in several pieces, so each call has to append to the string behind the
// io pointer.
static void append_bytes(png_structp png, png_bytep data, png_size_t length) {
  ((std::string *)png_get_io_ptr(png))->append((const char *)data, length);
}

// Header, palette and transparency must be set before png_write_info writes them. There is no
// setjmp, so a libpng error stops the test program instead of returning.
static std::string png_bytes(const png_fixture &p) {
  std::string out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_set_write_fn(png, &out, append_bytes, nullptr);
  png_set_IHDR(png, info, p.width, p.height, p.depth, p.type, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (!p.palette.empty()) png_set_PLTE(png, info, p.palette.data(), (int)p.palette.size());
  if (!p.transparency.empty()) {
    if (p.type == PNG_COLOR_TYPE_PALETTE) {
      png_set_tRNS(png, info, (png_const_bytep)p.transparency.data(), (int)p.transparency.size(),
                   nullptr);
    } else {
      png_color_16 key = {};
      // Two big-endian bytes make the key: 00 05 gives 5. Unsigned char keeps bytes above 127
      // positive.
      const unsigned char *k = (const unsigned char *)p.transparency.data();
      key.gray = (png_uint_16)(k[0] << 8 | k[1]);
      png_set_tRNS(png, info, nullptr, 0, &key);
    }
  }
  png_write_info(png, info);
  // Rows are packed, so their length comes from the data, not from width times channels: two 2-bit
  // pixels share one byte.
  size_t stride = p.rows.size() / p.height;
  for (int y = 0; y < p.height; y++)
    png_write_row(png, (png_const_bytep)p.rows.data() + y * stride);
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return out;
}

// With the default name each case overwrites the file of the one before; fixtures needed at the
// same time take their own names.
static std::string write_fixture(const png_fixture &p, const char *file = "fixture.png") {
  std::string path = test_home + "/" + file;
  test_write_file(path, png_bytes(p));
  return path;
}

// Alpha in the file, as a channel or through tRNS, gives 4 channels here, otherwise 3. Low depths
// spread over the full range: 0x70 holds the 2-bit samples 1 and 3, which become 1 * 85 = 85 and 3
// * 85 = 255.
TEST(ImagePng, ReadAsColour) {
  std::vector<png_color> palette = {{10, 20, 30}, {40, 50, 60}};
  struct {
    const char *name;
    png_fixture png;
    int channels;
    bytes pixels;  // level 0
  } cases[] = {
      {"RGB", {2, 1, 8, PNG_COLOR_TYPE_RGB, "\x01\x02\x03\x04\x05\x06"}, 3, {1, 2, 3, 4, 5, 6}},
      {"RGBA", {1, 1, 8, PNG_COLOR_TYPE_RGB_ALPHA, "\x01\x02\x03\x04"}, 4, {1, 2, 3, 4}},
      {"grey to RGB", {2, 1, 8, PNG_COLOR_TYPE_GRAY, "\x07\xf0"}, 3, {7, 7, 7, 240, 240, 240}},
      {"2-bit grey widens", {2, 1, 2, PNG_COLOR_TYPE_GRAY, "\x70"}, 3, {85, 85, 85, 255, 255, 255}},
      {"16-bit grey keeps the high byte", {1, 1, 16, PNG_COLOR_TYPE_GRAY, "\xab\xcd"}, 3,
       {0xab, 0xab, 0xab}},
      {"grey with alpha", {1, 1, 8, PNG_COLOR_TYPE_GRAY_ALPHA, "\x09\x80"}, 4, {9, 9, 9, 128}},
      {"palette with tRNS has alpha",
       {2, 1, 8, PNG_COLOR_TYPE_PALETTE, std::string("\x00\x01", 2), palette,
        std::string("\x00\xff", 2)},
       4, {10, 20, 30, 0, 40, 50, 60, 255}},
      {"palette without tRNS", {2, 1, 8, PNG_COLOR_TYPE_PALETTE, "\x01\x01", palette}, 3,
       {40, 50, 60, 40, 50, 60}},
      {"grey key in tRNS",
       {2, 1, 8, PNG_COLOR_TYPE_GRAY, "\x05\x06", {}, std::string("\x00\x05", 2)}, 4,
       {5, 5, 5, 0, 6, 6, 6, 255}},
  };
  for (auto &c : cases) {
    std::string path = write_fixture(c.png);
    unsigned char *pixels = nullptr;
    int w = 0, h = 0, channels = 0;
    ASSERT_TRUE(pngfile_read(path.c_str(), &pixels, &w, &h, &channels)) << c.name;
    EXPECT_EQ(w, c.png.width) << c.name;
    EXPECT_EQ(h, c.png.height) << c.name;
    EXPECT_EQ(channels, c.channels) << c.name;
    EXPECT_EQ(bytes(pixels, pixels + c.pixels.size()), c.pixels) << c.name;
    free(pixels);
  }
}

// Multiplying by 257 repeats the byte in both halves, so 1 becomes 0x0101 and 255 becomes 65535. A
// 4-bit sample goes to 8 bits first: 15 * 17 = 255 and 1 * 17 = 0x11. A pixel with alpha 0 still
// keeps its height.
TEST(ImagePng, ReadAsHeights) {
  std::vector<png_color> palette = {{100, 100, 100}, {7, 7, 7}};
  struct {
    const char *name;
    png_fixture png;
    bytes samples;  // little-endian 16-bit
  } cases[] = {
      {"8-bit grey is v * 257", {3, 1, 8, PNG_COLOR_TYPE_GRAY, std::string("\x00\x01\xff", 3)},
       {0, 0, 1, 1, 255, 255}},
      {"16-bit grey is unchanged", {2, 1, 16, PNG_COLOR_TYPE_GRAY, "\x12\x34\xab\xcd"},
       {0x34, 0x12, 0xcd, 0xab}},
      {"4-bit grey widens first", {2, 1, 4, PNG_COLOR_TYPE_GRAY, "\xf1"},
       {0xff, 0xff, 0x11, 0x11}},
      {"grey with alpha drops alpha",
       {1, 2, 8, PNG_COLOR_TYPE_GRAY_ALPHA, std::string("\x20\x00\x30\xff", 4)},
       {0x20, 0x20, 0x30, 0x30}},
      {"grey RGB", {1, 1, 16, PNG_COLOR_TYPE_RGB, "\x10\x20\x10\x20\x10\x20"}, {0x20, 0x10}},
      {"palette with tRNS drops alpha",
       {2, 1, 8, PNG_COLOR_TYPE_PALETTE, std::string("\x00\x01", 2), palette,
        std::string("\x00", 1)},
       {100, 100, 7, 7}},
  };
  for (auto &c : cases) {
    std::string path = write_fixture(c.png);
    unsigned char *samples = nullptr;
    int w = 0, h = 0;
    ASSERT_TRUE(pngfile_read_gray16(path.c_str(), &samples, &w, &h)) << c.name;
    EXPECT_EQ(w, c.png.width) << c.name;
    EXPECT_EQ(h, c.png.height) << c.name;
    EXPECT_EQ(bytes(samples, samples + (size_t)w * h * 2), c.samples) << c.name;
    free(samples);
  }
}

// Values such as 0x8001 and 0x0180 change when their bytes are swapped, so a wrong order in the
// writer alone shows up here; ReadAsHeights pins the reader's order.
TEST(ImagePng, HeightsRoundTrip) {
  bytes samples = {0x00, 0x00, 0x34, 0x12, 0xff, 0xff, 0x01, 0x80, 0x80, 0x01, 0x00, 0xff};
  std::string path = test_home + "/heights/height.png";
  ASSERT_TRUE(pngfile_write_gray16(path.c_str(), samples.data(), 3, 2));
  unsigned char *back = nullptr;
  int w = 0, h = 0;
  ASSERT_TRUE(pngfile_read_gray16(path.c_str(), &back, &w, &h));
  EXPECT_EQ(w, 3);
  EXPECT_EQ(h, 2);
  EXPECT_EQ(bytes(back, back + 12), samples);
  free(back);
}

// A screenshot buffer holds the bottom row first; the picture's first row is the top.
TEST(ImagePng, ScreenshotIsWrittenTopRowFirst) {
  // A row is 2 * 3 = 6 bytes without padding, so 1 to 6 is the bottom row and 7 to 12 must be read
  // back first.
  bytes bottom_first = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};  // 2x2
  std::string path = test_home + "/screenshot000.png";
  ASSERT_TRUE(pngfile_write_rgb(path.c_str(), bottom_first.data(), 2, 2));
  unsigned char *pixels = nullptr;
  int w = 0, h = 0, channels = 0;
  ASSERT_TRUE(pngfile_read(path.c_str(), &pixels, &w, &h, &channels));
  EXPECT_EQ(channels, 3);
  EXPECT_EQ(bytes(pixels, pixels + 12), (bytes{7, 8, 9, 10, 11, 12, 1, 2, 3, 4, 5, 6}));
  free(pixels);
}

TEST(ImagePng, WritersReportFailures) {
  bytes rgb(12, 0);
  EXPECT_FALSE(pngfile_write_rgb(test_home.c_str(), rgb.data(), 2, 2));  // a folder
  // /dev/full opens normally but refuses data. So small a picture may stay buffered until the
  // flush or close, so a failure there has to count too.
  EXPECT_FALSE(pngfile_write_rgb("/dev/full", rgb.data(), 2, 2));       // no space
  EXPECT_FALSE(pngfile_write_gray16("/dev/full", rgb.data(), 3, 2));
  EXPECT_FALSE(pngfile_write_rgb((test_home + "/empty.png").c_str(), rgb.data(), 0, 2));
  EXPECT_FALSE(test_file_exists(test_home + "/empty.png"));
}

TEST(ImagePng, RgbaFromRgbPngIsOpaqueWithItsChain) {
  std::string path = write_fixture({2, 1, 8, PNG_COLOR_TYPE_RGB, "\x0a\x14\x1e\x1e\x28\x32"});
  unsigned char *pixels = nullptr;
  int w = 0, h = 0;
  ASSERT_TRUE(image_read_rgba(path.c_str(), &pixels, &w, &h));
  // Two texels and the 1x1 level make 3 * 4 = 12 bytes. With equal alphas the last texel is the
  // plain average: (10 + 30) / 2 = 20, then 30 and 40.
  ASSERT_EQ(image_mip_bytes(w, h, 4), 12u);
  EXPECT_EQ(bytes(pixels, pixels + 12), (bytes{10, 20, 30, 255, 30, 40, 50, 255, 20, 30, 40, 255}));
  free(pixels);
}

// A single pixel has no neighbours to predict from, so the stored bytes are the pixel itself, and
// K6 gains alpha 255.
TEST(ImagePng, RgbaFallsBackToPredictedPixels) {
  struct {
    const char *name;
    std::string file;
    int ok;
    bytes pixels;
  } cases[] = {
      {"K6", "K6 1 1\n\x01\x02\x03", 1, {1, 2, 3, 255}},
      {"K7", "K7 1 1\n\x01\x02\x03\x04", 1, {1, 2, 3, 4}},
      {"PPM is not taken", std::string("P6 1 1 255\n\x01\x02\x03"), 0, {}},
      {"garbage", "not an image", 0, {}},
  };
  for (auto &c : cases) {
    std::string path = test_home + "/fallback";
    test_write_file(path, c.file);
    unsigned char *pixels = nullptr;
    int w = 0, h = 0;
    EXPECT_EQ(image_read_rgba(path.c_str(), &pixels, &w, &h), c.ok) << c.name;
    if (c.ok) EXPECT_EQ(bytes(pixels, pixels + 4), c.pixels) << c.name;
    // Refused rows come here too, so a refusal must leave pixels null or pointing to memory that
    // free accepts.
    free(pixels);
  }
  unsigned char *pixels;
  int w, h;
  EXPECT_FALSE(image_read_rgba((test_home + "/missing.png").c_str(), &pixels, &w, &h));
}

TEST(ImagePng, ReadsGzipDataNames) {
  std::string png = png_bytes({1, 1, 8, PNG_COLOR_TYPE_RGB_ALPHA, "\x01\x02\x03\x04"});
  test_write_file(test_qz_home + "/fonts/font.png.gz", test_gzip(png, 8, "", "font.png"));
  unsigned char *pixels = nullptr;
  int w = 0, h = 0, channels = 0;
  ASSERT_TRUE(pngfile_read("@fonts/font.png", &pixels, &w, &h, &channels));
  EXPECT_EQ(channels, 4);
  EXPECT_EQ(bytes(pixels, pixels + 4), (bytes{1, 2, 3, 4}));
  free(pixels);
}

TEST(ImagePng, RefusesOversizedAndDamagedFiles) {
  png_fixture wide = {image_max_side + 1, 1, 8, PNG_COLOR_TYPE_GRAY,
                      std::string(image_max_side + 1, '\0')};
  std::string wide_path = write_fixture(wide, "wide.png");
  std::string good = png_bytes({4, 4, 8, PNG_COLOR_TYPE_RGB, std::string(48, '\x33')});
  std::string truncated_path = test_home + "/truncated.png";
  // The cut takes the 12-byte IEND chunk, the image chunk's 4-byte checksum and the last 4 bytes
  // of its data.
  test_write_file(truncated_path, good.substr(0, good.size() - 20));
  std::string damaged = good;
  // The signature takes 8 bytes, IHDR 25, and the IDAT length and type 8, so the data starts at 41
  // and index 45 lies inside it. The chunk's checksum then no longer matches.
  damaged[45] ^= 0x55;  // a byte of the compressed image data
  std::string damaged_path = test_home + "/damaged.png";
  test_write_file(damaged_path, damaged);
  for (const std::string &path : {wide_path, truncated_path, damaged_path}) {
    unsigned char *pixels = nullptr;
    int w, h, channels;
    EXPECT_FALSE(pngfile_read(path.c_str(), &pixels, &w, &h, &channels)) << path;
    EXPECT_FALSE(pngfile_read_gray16(path.c_str(), &pixels, &w, &h)) << path;
  }
}
