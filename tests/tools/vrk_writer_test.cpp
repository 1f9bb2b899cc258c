// The archive writer: the exact header layout, the names it refuses, and archives that
// the game's own data index and file handle read back member by member.
#include <gtest/gtest.h>

#include <string>

#include "data/data_dirs.h"
#include "data/vfile.h"
#include "databuild.h"
#include "test_support.h"

// Copies by length and adds no terminator, so "" becomes an empty member and zero bytes inside a
// std::string survive.
static byte_buffer bytes_of(const std::string &text) {
  return byte_buffer(text.begin(), text.end());
}

static std::string text_of(const byte_buffer &bytes) {
  return std::string(bytes.begin(), bytes.end());
}

// Everything the game reads under a data name, or "<missing>".
static std::string read_data(const char *name) {
  vfile *f = vfile_open(name, "rb");
  // Keeps a file that fails to open apart from an empty one, which reads as "".
  if (!f) return "<missing>";
  std::string out;
  // c stays an int so that byte 255 is not taken for the -1 at the end.
  for (int c; (c = vfile_getc(f)) != -1;) out += (char)c;
  vfile_close(f);
  return out;
}

TEST(VrkWriter, HeaderLinesEndLineThenDataInOrder) {
  vrk_archive archive;
  byte_buffer out;
  ASSERT_EQ(vrk_write(&archive, &out), 1);
  EXPECT_EQ(text_of(out), "-\n");

  ASSERT_EQ(vrk_add(&archive, "readme.txt", bytes_of("hello")), 1);
  ASSERT_EQ(vrk_add(&archive, "tracks/x/empty", bytes_of("")), 1);
  // These 7 bytes imitate the end line and a header line; only the stored size tells them from the
  // real header.
  ASSERT_EQ(vrk_add(&archive, "a", bytes_of("-\n12 b\n")), 1);
  // out still holds "-\n" from the first write, so the writer must replace its contents, not
  // append.
  ASSERT_EQ(vrk_write(&archive, &out), 1);
  EXPECT_EQ(text_of(out), "5 readme.txt\n0 tracks/x/empty\n7 a\n-\nhello-\n12 b\n");
}

TEST(VrkWriter, RefusesNamesTheGameWouldNotFindAsStored) {
  // 2 + 1020 + 1 = 1023 characters. The cases add empty members, which keeps the size at one
  // digit.
  const std::string longest(1023 - 3, 'n');  // "0 " + name + "\n" fills a header line
  const struct {
    std::string name;
    // Both vrk_add's result and the number of members it adds: a refused name must leave the
    // archive as it was.
    int expected;
  } cases[] = {
      {"", 0},           {"/a", 0},     {"a//b", 0},       {"a/", 0},    {"./a", 0},
      {"a/./b", 0},      {"a/../b", 0}, {"..", 0},         {"a\\b", 0},  {"a\nb", 0},
      {"a\tb", 0},       {"a\x7f", 0},  {"README.TXT", 0}, {longest, 1}, {longest + "n", 0},
      {"a.b/.c/d..", 1}, {"x y/z", 1},
  };
  vrk_archive archive;
  // Takes the name first, so "README.TXT" is refused for differing only in case.
  ASSERT_EQ(vrk_add(&archive, "readme.txt", bytes_of("taken")), 1);
  for (const auto &c : cases) {
    size_t before = archive.members.size();
    EXPECT_EQ(vrk_add(&archive, c.name.c_str(), bytes_of("")), c.expected) << '"' << c.name << '"';
    EXPECT_EQ(archive.members.size(), before + c.expected) << '"' << c.name << '"';
  }
  byte_buffer out;
  ASSERT_EQ(vrk_write(&archive, &out), 1);
  EXPECT_NE(text_of(out).find("0 " + longest + "\n"), std::string::npos);
}

TEST(VrkWriter, TheGameReadsEveryMemberBack) {
  std::string binary;
  // 37 is odd, so each run of 256 steps yields every byte value once, including 0, newline and
  // 255.
  for (int i = 0; i < 3000; i++) binary += (char)(i * 37 % 256);
  const std::string ppm = "P6\n1 1\n255\nabc";
  byte_buffer gz;
  ASSERT_EQ(gzip_write((const unsigned char *)ppm.data(), ppm.size(), &gz), 1);

  vrk_archive archive;
  ASSERT_EQ(vrk_add(&archive, "tracks/x/desc", bytes_of("Example track\n")), 1);
  ASSERT_EQ(vrk_add(&archive, "bin/pattern", bytes_of(binary)), 1);
  // Stored with ".gz" but read below without it, and the text must come back unpacked.
  ASSERT_EQ(vrk_add(&archive, "textures/one.ppm.gz", gz), 1);
  ASSERT_EQ(vrk_add(&archive, "empty", bytes_of("")), 1);
  byte_buffer out;
  ASSERT_EQ(vrk_write(&archive, &out), 1);
  // Has to precede the first read, because the data index is built once from the folders as they
  // are then.
  test_write_file(test_qz_home + "/pack.vrk", text_of(out));

  EXPECT_EQ(read_data("@tracks/x/desc"), "Example track\n");
  EXPECT_EQ(read_data("@bin/pattern"), binary);
  EXPECT_EQ(read_data("@textures/one.ppm"), ppm);
  EXPECT_EQ(read_data("@empty"), "");
  int members = 0;
  // The list ends with a null pointer. It also names the archive file itself, which is left out to
  // count just the four members.
  for (char **name = data_list_names(); *name; name++) members += std::string(*name) != "pack.vrk";
  EXPECT_EQ(members, 4);
}
