// The image writers against the game's own readers: K6/K7 through the predicted-pixel
// decoder (clamped predictions included), PNG through libpng, PPM and PGM, and the
// sizes every writer refuses.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "data/image.h"
#include "data/vfile.h"
#include "databuild.h"
#include "test_support.h"

// Encodes small images in memory, stores the bytes under the test home and compares what the
// game's readers return with the source pixels. The cases are kept as RGBA, and the RGB input is
// derived from them, so one table serves both channel counts. Readers hand back a buffer that the
// test owns; it is copied out and freed before comparing. Other tests pin down exact bytes or
// chunk order, which a round trip alone would not show, and the last one covers refusals.
struct test_image {
  const char *what;
  int width, height;
  byte_buffer rgba;  // width x height pixels of 4 bytes, rows top first
};

// Pixels that push the prediction up + left - up-left below 0 and above 255.
static test_image clamping_image() {
  test_image image = {"predictions out of 0..255", 2, 3, {}};
  // At row 1, column 1 the first channel predicts 255 + 255 - 0 = 510 and the second 0 + 0 - 255 =
  // -255, so one pixel passes both limits. The last pixel does the same with the two channels
  // swapped.
  const unsigned char rows[3][2][4] = {
      {{0, 255, 9, 255}, {255, 0, 200, 0}},
      {{255, 0, 10, 128}, {0, 255, 77, 1}},
      {{0, 255, 250, 3}, {255, 0, 0, 254}},
  };
  image.rgba.assign(&rows[0][0][0], &rows[0][0][0] + sizeof rows);
  return image;
}

static test_image random_image(const char *what, int width, int height, uint32_t seed) {
  test_image image = {what, width, height, byte_buffer((size_t)width * height * 4)};
  // The fixed seed gives the same bytes on every run. The top eight bits are used because the low
  // bits of such a generator repeat after short periods.
  for (unsigned char &b : image.rgba)
    b = (unsigned char)((seed = seed * 1664525u + 1013904223u) >> 24);
  return image;
}

// The one-pixel, one-column and one-row cases have pixels without a left or upper neighbour to
// predict from. The PNM test picks the 13 x 7 image by its index 1, so keep that position.
static test_image test_images[] = {
    clamping_image(),
    random_image("random", 13, 7, 1),
    random_image("one pixel", 1, 1, 2),
    random_image("one column", 1, 9, 3),
    random_image("one row", 9, 1, 4),
};

// Drops the fourth channel.
static byte_buffer rgb_of(const byte_buffer &rgba) {
  byte_buffer rgb;
  for (size_t i = 0; i < rgba.size(); i += 4) rgb.insert(rgb.end(), &rgba[i], &rgba[i] + 3);
  return rgb;
}

// Returns the full path for the reader. Tests reuse the same few names, so a file has to be read
// back before the next one is stored under its name.
static std::string store(const char *name, const byte_buffer &bytes) {
  std::string path = test_qz_home + "/" + name;
  test_write_file(path, std::string(bytes.begin(), bytes.end()));
  return path;
}

// Level 0 of a mip buffer, freed.
static byte_buffer level0(unsigned char *pixels, int width, int height, int bytes_per_pixel) {
  // Copies only the first width x height pixels, leaving out any smaller levels that follow. The
  // caller's pointer is dead after this call.
  byte_buffer out(pixels, pixels + (size_t)width * height * bytes_per_pixel);
  free(pixels);
  return out;
}

// Reads a PPM, K6 or K7 file as RGB through the game's reader.
static int read_rgb(const std::string &path, byte_buffer *rgb, int *width, int *height) {
  vfile *f = vfile_open(path.c_str(), "rb");
  unsigned char *pixels = nullptr;
  // A file that did not open makes this 0 without calling the reader, and the output buffer is
  // then left as it was.
  int ok = f && image_read_rgb(f, &pixels, width, height);
  if (f) vfile_close(f);
  if (ok) *rgb = level0(pixels, *width, *height, 3);
  return ok;
}

TEST(PredWriter, StoresDifferencesFromThePrediction) {
  byte_buffer pixels;
  for (int i = 0; i < 4; i++) pixels.insert(pixels.end(), {10, 20, 30, 40});
  byte_buffer out;
  ASSERT_EQ(pred_write(pixels.data(), 2, 2, 4, &out), 1);
  // The first pixel has no neighbours and is stored as it is: 10, 20, 30, 40. The other three
  // equal their prediction, for the last one 10 + 10 - 10 = 10, which leaves 12 zero bytes. They
  // are built by count because a literal would end at the first zero.
  std::string expected = std::string("K7\n2 2\n") + "\x0a\x14\x1e\x28" + std::string(12, '\0');
  EXPECT_EQ(std::string(out.begin(), out.end()), expected);
}

TEST(PredWriter, TheGameDecodesTheOriginalPixels) {
  for (const test_image &image : test_images) {
    byte_buffer k7, k6, rgb = rgb_of(image.rgba);
    ASSERT_EQ(pred_write(image.rgba.data(), image.width, image.height, 4, &k7), 1) << image.what;
    ASSERT_EQ(pred_write(rgb.data(), image.width, image.height, 3, &k6), 1) << image.what;

    unsigned char *pixels = nullptr;
    int width = 0, height = 0;
    ASSERT_EQ(image_read_rgba(store("image.k7", k7).c_str(), &pixels, &width, &height), 1)
        << image.what;
    EXPECT_EQ(width, image.width) << image.what;
    EXPECT_EQ(height, image.height) << image.what;
    EXPECT_EQ(level0(pixels, width, height, 4), image.rgba) << image.what;

    byte_buffer decoded;
    ASSERT_EQ(read_rgb(store("image.k6", k6), &decoded, &width, &height), 1) << image.what;
    EXPECT_EQ(decoded, rgb) << image.what;
  }
}

// The chunk types of a PNG file in order.
static std::string png_chunks(const byte_buffer &png) {
  std::string types;
  // Starts behind the 8-byte signature and goes on while a length and a type still fit.
  for (size_t at = 8; at + 8 <= png.size();) {
    uint32_t length = (uint32_t)png[at] << 24 | png[at + 1] << 16 | png[at + 2] << 8 | png[at + 3];
    types += std::string((const char *)&png[at + 4], 4) + " ";
    // The 12 bytes are length, type and CRC, 4 each. IHDR carries 13 bytes of data, so the walk
    // goes from 8 to 33.
    at += 12 + (size_t)length;
  }
  return types;
}

TEST(PngWriter, ColourImagesReadBackTopRowFirst) {
  for (const test_image &image : test_images) {
    byte_buffer rgba_png, rgb_png, rgb = rgb_of(image.rgba);
    ASSERT_EQ(png_write_rgba(image.rgba.data(), image.width, image.height, &rgba_png), 1);
    ASSERT_EQ(png_write_rgb(rgb.data(), image.width, image.height, &rgb_png), 1);
    EXPECT_EQ(png_chunks(rgba_png), "IHDR IDAT IEND ") << image.what;

    const struct {
      const byte_buffer *png;
      int channels;
      const byte_buffer *pixels;
    } reads[] = {{&rgba_png, 4, &image.rgba}, {&rgb_png, 3, &rgb}};
    for (const auto &r : reads) {
      unsigned char *pixels = nullptr;
      int width = 0, height = 0, channels = 0;
      ASSERT_EQ(
          pngfile_read(store("image.png", *r.png).c_str(), &pixels, &width, &height, &channels), 1);
      EXPECT_EQ(channels, r.channels) << image.what;
      ASSERT_EQ(width, image.width) << image.what;
      ASSERT_EQ(height, image.height) << image.what;
      EXPECT_EQ(level0(pixels, width, height, channels), *r.pixels) << image.what;
    }
  }
}

TEST(PngWriter, GreySixteenBitSamplesKeepBothBytes) {
  // 255 and 256 sit on either side of the byte boundary, and 0x1234 would show swapped bytes: PNG
  // stores 12 34, the reader returns 34 12.
  const uint16_t samples[6] = {0, 1, 255, 256, 0x1234, 65535};
  byte_buffer png;
  ASSERT_EQ(png_write_gray16(samples, 3, 2, &png), 1);
  EXPECT_EQ(png_chunks(png), "IHDR IDAT IEND ");
  unsigned char *read = nullptr;
  int width = 0, height = 0;
  ASSERT_EQ(pngfile_read_gray16(store("heights.png", png).c_str(), &read, &width, &height), 1);
  ASSERT_EQ(width * height, 6);
  byte_buffer little_endian;
  for (uint16_t s : samples)
    little_endian.insert(little_endian.end(), {(unsigned char)(s & 0xff), (unsigned char)(s >> 8)});
  EXPECT_EQ(level0(read, width, height, 2), little_endian);
}

TEST(PnmWriter, PixmapAndGreymapReadBack) {
  const test_image &image = test_images[1];
  byte_buffer rgb = rgb_of(image.rgba), ppm;
  ASSERT_EQ(pnm_write_ppm(rgb.data(), image.width, image.height, &ppm), 1);
  EXPECT_EQ(std::string(ppm.begin(), ppm.begin() + 11), "P6\n13 7\n255");
  byte_buffer decoded;
  int width = 0, height = 0;
  ASSERT_EQ(read_rgb(store("image.ppm", ppm), &decoded, &width, &height), 1);
  EXPECT_EQ(decoded, rgb);

  // Any bytes will do as grey samples, so the first 13 x 7 = 91 bytes of the RGBA data are used.
  byte_buffer grey(image.rgba.begin(), image.rgba.begin() + image.width * image.height), pgm;
  ASSERT_EQ(pnm_write_pgm(grey.data(), image.width, image.height, &pgm), 1);
  vfile *f = vfile_open(store("image.pgm", pgm).c_str(), "rb");
  ASSERT_NE(f, nullptr);
  unsigned char *read = nullptr;
  ASSERT_EQ(pgm_read(f, &read, &width, &height), 1);
  vfile_close(f);
  EXPECT_EQ(level0(read, width, height, 1), grey);
}

TEST(ImageWriters, RefuseSizesNoReaderTakes) {
  // There is storage for one pixel only, so a writer has to refuse 32769 x 1 before it reads any
  // samples.
  static const unsigned char pixel[4] = {1, 2, 3, 4};
  static const uint16_t sample = 7;
  const struct {
    int width, height;
  } sizes[] = {{0, 1}, {1, 0}, {-1, 1}, {1, -5}, {32769, 1}, {1, 32769}};
  for (const auto &s : sizes) {
    byte_buffer out;
    EXPECT_EQ(png_write_rgb(pixel, s.width, s.height, &out), 0) << s.width << " x " << s.height;
    EXPECT_EQ(png_write_rgba(pixel, s.width, s.height, &out), 0) << s.width << " x " << s.height;
    EXPECT_EQ(png_write_gray16(&sample, s.width, s.height, &out), 0)
        << s.width << " x " << s.height;
    EXPECT_EQ(pnm_write_ppm(pixel, s.width, s.height, &out), 0) << s.width << " x " << s.height;
    EXPECT_EQ(pnm_write_pgm(pixel, s.width, s.height, &out), 0) << s.width << " x " << s.height;
    EXPECT_EQ(pred_write(pixel, s.width, s.height, 4, &out), 0) << s.width << " x " << s.height;
  }
  byte_buffer out;
  EXPECT_EQ(pred_write(pixel, 1, 1, 1, &out), 0) << "one channel";
  EXPECT_EQ(pred_write(pixel, 1, 1, 5, &out), 0) << "five channels";
}
