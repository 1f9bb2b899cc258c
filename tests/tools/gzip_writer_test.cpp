// The gzip member writer: a fixed header whatever the input, and members that a strict
// gzip reader (checking the CRC-32 and the length) inflates back to the input.
#include <gtest/gtest.h>
#include <zlib.h>

#include <string>

#include "databuild.h"

// Inflates one whole gzip member, trailer checked; "<damaged>" when zlib refuses it or
// bytes are left over behind it.
static std::string gunzip_strict(const byte_buffer &gz) {
  z_stream zs = {};
  if (inflateInit2(&zs, 16 + 15) != Z_OK) return "<damaged>";
  std::string out;
  zs.next_in = (Bytef *)gz.data();
  zs.avail_in = (uInt)gz.size();
  int result;
  do {
    unsigned char chunk[4096];
    zs.next_out = chunk;
    zs.avail_out = sizeof chunk;
    result = inflate(&zs, Z_NO_FLUSH);
    out.append((const char *)chunk, sizeof chunk - zs.avail_out);
  } while (result == Z_OK);
  int left = (int)zs.avail_in;
  inflateEnd(&zs);
  return result == Z_STREAM_END && left == 0 ? out : "<damaged>";
}

TEST(GzipWriter, FixedHeaderAndExactRoundTrip) {
  std::string noise, repeated;
  uint32_t x = 1;
  for (int i = 0; i < 70000; i++) noise += (char)((x = x * 1103515245u + 12345u) >> 24);
  for (int i = 0; i < 30000; i++) repeated += "dirt ";
  const struct {
    const char *what;
    std::string input;
  } cases[] = {
      {"empty", ""},
      {"one byte", "a"},
      {"incompressible, beyond one stored block", noise},
      {"repetitive", repeated},
  };
  const unsigned char header[10] = {0x1f, 0x8b, 0x08, 0, 0, 0, 0, 0, 0x02, 0xff};
  for (const auto &c : cases) {
    byte_buffer gz = {'o', 'l', 'd'};
    ASSERT_EQ(gzip_write((const unsigned char *)c.input.data(), c.input.size(), &gz), 1) << c.what;
    ASSERT_GE(gz.size(), 18u) << c.what;
    EXPECT_EQ(byte_buffer(gz.begin(), gz.begin() + 10), byte_buffer(header, header + 10)) << c.what;
    EXPECT_EQ(gunzip_strict(gz), c.input) << c.what;
  }
}
