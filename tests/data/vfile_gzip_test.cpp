// Gzip data through the file handle: every header flag, refused and truncated
// headers, truncated and damaged deflate data, members bounded by their size.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <utility>
#include <vector>

#include "data/vfile.h"
#include "test_support.h"

// Builds gzip streams, some whole and some cut or altered, stores them as loose files or archive
// members, and compares what the file handle yields with the original text. Most tests go through
// open_gz, which writes a ".gz" file and opens it by the shorter name, and read_rest, which drains
// the handle byte by byte. gunzip joins the two and turns a null handle into a marker text. Random
// input comes from fixed seeds, so a failure repeats on the next run.
static std::string vrk(const std::vector<std::pair<std::string, std::string>> &members) {
  std::string header, data;
  for (const auto &[name, bytes] : members) {
    header += std::to_string(bytes.size()) + " " + name + "\n";
    data += bytes;
  }
  return header + "-\n" + data;
}

// Text that deflate cannot shrink much, so its compressed form spans several input blocks.
static std::string noisy_text(size_t size) {
  std::mt19937 rng(7);
  std::string out;
  while (out.size() < size) {
    out += std::to_string(rng() % 100000);
    out += rng() % 8 ? ' ' : '\n';
  }
  out.resize(size);
  return out;
}

// Everything a handle yields, read with getc; at most cap bytes so a stuck read shows.
static std::string read_rest(vfile *f, size_t cap) {
  std::string out;
  // The size is tested before the read, so a handle that never ends gives cap + 1 bytes, and a
  // check against cap then fails.
  for (int c; out.size() <= cap && (c = vfile_getc(f)) >= 0;) out += (char)c;
  return out;
}

// Opens the bytes as a loose ".gz" file by the name without ".gz": null when refused.
static vfile *open_gz(const std::string &bytes) {
  // The counter gives a new file name per call, so no call reads bytes left by an earlier one.
  static int serial;
  std::string path = test_qz_home + "/f" + std::to_string(serial++);
  test_write_file(path + ".gz", bytes);
  return vfile_open(path.c_str(), "rb");
}

static std::string gunzip(const std::string &bytes) {
  vfile *f = open_gz(bytes);
  // The marker keeps a refused header apart from an accepted one without data, which gives an
  // empty string.
  if (!f) return "<refused>";
  std::string out = read_rest(f, 1 << 24);
  vfile_close(f);
  return out;
}

TEST(VfileGzip, EveryHeaderFlag) {
  const std::string text = "line one\nline two\n";
  const struct {
    int flags;
    std::string extra, fname, comment;
  } cases[] = {
      {0, "", "", ""},      {1, "", "", ""},           {2, "", "", ""},         {4, "xyz", "", ""},
      {4, "", "", ""},      {8, "name.txt", "", ""},   {16, "", "", "remark"},  {8 | 16, "", "n", "c"},
      {31, "EX", "n", "c"}, {4 | 8, std::string(300, 'e'), "", ""},
  };
  // Flags 31 sets all five defined bits at once, and the extra field of 300 bytes needs both bytes
  // of its stored length. The reserved bits below must be refused, even next to a valid one as in
  // 32 | 8.
  for (const auto &c : cases)
    EXPECT_EQ(gunzip(test_gzip(text, c.flags, c.extra, c.fname, c.comment)), text) << c.flags;
  for (int reserved : {32, 64, 128, 32 | 8})
    EXPECT_EQ(gunzip(test_gzip(text, reserved, "", "n")), "<refused>") << reserved;
}

TEST(VfileGzip, RefusedAndTruncatedHeaders) {
  const std::string good = test_gzip("payload", 31, "EX", "name", "comment");
  // Fixed part 10, extra length 2, "EX" 2, "name" with its NUL 5, "comment" with its NUL 8, header
  // checksum 2: 29 bytes. A cut at 0 to 28 therefore ends inside the header.
  const size_t header = 10 + 2 + 2 + 5 + 8 + 2;
  for (size_t cut = 0; cut < header; cut++) EXPECT_EQ(gunzip(good.substr(0, cut)), "<refused>") << cut;
  EXPECT_EQ(gunzip(good.substr(0, header)), "");  // a header alone: no data

  std::string bad_magic = good, bad_method = good;
  bad_magic[1] = 0x8C;
  bad_method[2] = 7;
  EXPECT_EQ(gunzip(bad_magic), "<refused>");
  EXPECT_EQ(gunzip(bad_method), "<refused>");
  // An extra field longer than the file, a name without its NUL.
  EXPECT_EQ(gunzip(std::string("\x1f\x8b\x08\x04\0\0\0\0\0\3\xff\xff" "abc", 15)), "<refused>");
  // The explicit length 13 keeps the zero bytes; built from the pointer alone, the string would
  // end after four bytes.
  EXPECT_EQ(gunzip(std::string("\x1f\x8b\x08\x08\0\0\0\0\0\3" "abc", 13)), "<refused>");
  // The header must lie in the first 16384 bytes.
  EXPECT_EQ(gunzip(test_gzip("payload", 8, "", std::string(20000, 'n'))), "<refused>");
}

TEST(VfileGzip, TruncatedOrDamagedDataEndsTheReads) {
  const std::string text = noisy_text(200000);
  const std::string whole = test_gzip(text);
  // The stream must span more than three input buffers, or the cuts and damage below would not
  // reach the refills.
  ASSERT_GT(whole.size(), 3u * vfile_input_size);
  // A gzip stream ends with 8 bytes of checksum and length, so the deflate data stops here.
  const size_t deflate_end = whole.size() - 8;
  for (size_t cut : {size_t(10), size_t(11), size_t(100), size_t(16383), size_t(16384), size_t(16385),
                     whole.size() / 2, deflate_end - 1, deflate_end, whole.size() - 3}) {
    std::string out = gunzip(whole.substr(0, cut));
    if (cut >= deflate_end)
      EXPECT_EQ(out, text) << cut;  // the trailer is never read
    else
      EXPECT_TRUE(out.size() <= text.size() && text.compare(0, out.size(), out) == 0) << cut;
  }
  std::mt19937 rng(11);
  for (int i = 0; i < 20; i++) {
    std::string damaged = whole;
    // The offset stays between the 10-byte header and the trailer, so the open must still succeed.
    // XOR with 1 to 255 is never a no-op, so each hit changes its byte.
    for (int k = 0; k < 4; k++) damaged[10 + rng() % (deflate_end - 10)] ^= (char)(1 + rng() % 255);
    vfile *f = open_gz(damaged);
    ASSERT_NE(f, nullptr);
    EXPECT_LE(read_rest(f, 4 * text.size()).size(), 4 * text.size());
    // Damaged data may inflate to anything, so the text is not compared; the output must stay
    // bounded and the end must hold on a further read.
    EXPECT_EQ(vfile_getc(f), -1);
    vfile_close(f);
  }
}

TEST(VfileGzip, MixedReadsAcrossWindowsAndBlocks) {
  const std::string text = noisy_text(100000);
  vfile *f = open_gz(test_gzip(text));
  ASSERT_NE(f, nullptr);
  std::string out;
  std::mt19937 rng(5);
  char buffer[5000];
  while (out.size() < text.size()) {
    switch (rng() % 3) {
      case 0: {
        int c = vfile_getc(f);
        ASSERT_GE(c, 0);
        out += (char)c;
        break;
      }
      case 1: {
        size_t n = vfile_read(f, buffer, rng() % sizeof buffer);
        out.append(buffer, n);
        break;
      }
      case 2:
        if (vfile_gets(f, buffer, 1 + (int)(rng() % 200))) out += buffer;
        break;
    }
    // The position counts inflated bytes handed out, whichever of the three calls took them.
    EXPECT_EQ(f->position, out.size());
  }
  EXPECT_EQ(out, text);
  EXPECT_EQ(vfile_getc(f), -1);
  EXPECT_EQ(vfile_read(f, buffer, sizeof buffer), 0u);
  vfile_close(f);
}

TEST(VfileGzip, InflatedBytesStopAtTheLimit) {
  const std::string text = noisy_text(5000);
  for (uint32_t limit : {0u, 1u, 1023u, 1024u, 1025u, 3000u}) {
    vfile *f = open_gz(test_gzip(text));
    ASSERT_NE(f, nullptr);
    f->limit = limit;
    char buffer[2000];
    // The read runs before the constructor copies the buffer, so the string gets the bytes just
    // read. For limit 1025 this takes 512, and the single-byte reads must then stop after 513
    // more.
    std::string out(buffer, vfile_read(f, buffer, limit / 2));
    out += read_rest(f, text.size());
    EXPECT_EQ(out, text.substr(0, limit)) << limit;
    EXPECT_EQ(vfile_read(f, buffer, sizeof buffer), 0u) << limit;
    vfile_close(f);
  }
}

TEST(VfileGzip, ArchiveMemberIsInflatedFromItsOwnBytesAlone) {
  const std::string text = noisy_text(60000);
  const std::string whole = test_gzip(text);
  const size_t half = whole.size() / 2;
  // The second half of the stream lies right behind the cut member, as the next member.
  test_write_file(test_qz_home + "/a.vrk",
                  vrk({{"cut.gz", whole.substr(0, half)}, {"rest", whole.substr(half)},
                       {"A/B.GZ", whole}, {"after", "trailing bytes"}}));
  vfile *f = vfile_open("@cut", "rb");
  ASSERT_NE(f, nullptr);
  std::string out = read_rest(f, text.size());
  // Reading on into "rest" would complete the stream and give the whole text, so a shorter result
  // shows that input stopped at the member's end.
  EXPECT_LT(out.size(), text.size());
  EXPECT_EQ(text.compare(0, out.size(), out), 0);
  vfile_close(f);

  f = vfile_open("@a/b", "rb");  // found ignoring case
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(read_rest(f, text.size()), text);
  EXPECT_EQ(vfile_seek(f, 0), 0);
  vfile_close(f);
}

TEST(VfileGzip, LooseGzipOfADataName) {
  test_write_file(test_qz_home + "/a/b.gz", test_gzip("inflated\n"));
  vfile *f = vfile_open("@a/b", "rb");
  ASSERT_NE(f, nullptr);
  char line[32];
  EXPECT_STREQ(vfile_gets(f, line, sizeof line), "inflated\n");
  EXPECT_EQ(vfile_gets(f, line, sizeof line), nullptr);
  vfile_close(f);
}
