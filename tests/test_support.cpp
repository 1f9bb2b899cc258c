/*
 * File helpers and a gzip writer for the tests, with the folder paths that the test main fills in
 * before they run. Writing creates the missing folders and replaces an old file, while reading a
 * missing file gives an empty string. The gzip writer builds header and trailer by hand around a
 * raw deflate stream, so a test can choose the flags and optional fields.
 */
#include "test_support.h"

#include <sys/stat.h>
#include <zlib.h>

#include <cstdio>
#include <fstream>
#include <sstream>

std::string test_home, test_xdg_data, test_qz_home, test_x_display;

static void make_parent_folders(const std::string &path) {
  // Starting at 1 skips the leading slash. "/a/b/f" makes "/a" and then "/a/b"; mkdir simply fails
  // on folders that exist.
  for (size_t i = 1; i < path.size(); i++)
    if (path[i] == '/') mkdir(path.substr(0, i).c_str(), 0755);
}

void test_write_file(const std::string &path, const std::string &bytes) {
  make_parent_folders(path);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), (std::streamsize)bytes.size());
}

std::string test_read_file(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

bool test_file_exists(const std::string &path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

static std::string raw_deflate(const std::string &bytes) {
  z_stream zs = {};
  // Negative window bits leave out zlib's own header and checksum, which would not belong inside a
  // gzip member.
  deflateInit2(&zs, 9, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
  std::string out(deflateBound(&zs, bytes.size()) + 16, '\0');
  zs.next_in = (Bytef *)bytes.data();
  zs.avail_in = (uInt)bytes.size();
  zs.next_out = (Bytef *)out.data();
  zs.avail_out = (uInt)out.size();
  deflate(&zs, Z_FINISH);
  out.resize(zs.total_out);
  deflateEnd(&zs);
  return out;
}

std::string test_gzip(const std::string &bytes, int flags, const std::string &extra,
                      const std::string &fname, const std::string &comment) {
  std::string out = {'\x1f', '\x8b', '\x08', (char)flags, 0, 0, 0, 0, 0, 3};
  // The gzip format fixes this order: extra field, name, comment, header check.
  if (flags & 4) {
    out += (char)(extra.size() & 0xff);
    out += (char)(extra.size() >> 8);
    out += extra;
  }
  if (flags & 8) out += fname + std::string(1, '\0');
  if (flags & 16) out += comment + std::string(1, '\0');
  if (flags & 2) out += std::string("\x12\x34", 2);
  out += raw_deflate(bytes);
  // The trailer covers the uncompressed bytes: their CRC, then their length, both low byte first.
  uLong crc = crc32(0, (const Bytef *)bytes.data(), (uInt)bytes.size());
  for (int i = 0; i < 4; i++) out += (char)((crc >> (8 * i)) & 0xff);
  for (int i = 0; i < 4; i++) out += (char)((bytes.size() >> (8 * i)) & 0xff);
  return out;
}
