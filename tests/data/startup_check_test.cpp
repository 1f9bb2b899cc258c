// The start-up data check: the digest of the first MiB of a data folder's
// "zzzz.vrk", and the home folder and log it sets up before looking.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "data/data_dirs.h"
#include "data/rmd160.h"
#include "test_support.h"

// Checks the start-up data check from outside: it writes archives, hands the check a digest as hex
// text and compares its answer, 1 for a match and 0 otherwise. The digest comes from the same
// hashing routines the program links, turned into lower-case hex high nibble first, so byte 0x0a
// becomes "0a". The last test calls the check without a digest and looks at the folder and log it
// leaves behind.
static std::string hex_digest(const std::string &bytes) {
  rmd160_ctx ctx;
  rmd160_init(&ctx);
  rmd160_update(&ctx, bytes.data(), bytes.size());
  rmd160_final(&ctx);
  static const char digits[] = "0123456789abcdef";
  std::string out;
  for (unsigned char b : ctx.digest) {
    out += digits[b >> 4];
    out += digits[b & 15];
  }
  return out;
}

// The i / 251 term keeps the bytes from repeating every 256: byte 0 is 0, but byte 256 is 1792 +
// 1, stored as 1.
static std::string pattern(size_t length) {
  std::string out(length, '\0');
  for (size_t i = 0; i < length; i++) out[i] = (char)(i * 7 + i / 251);
  return out;
}

TEST(StartupCheck, DigestOfTheFirstMebibyteOfSomeFolder) {
  const std::string home = test_xdg_data + "/Tarvex/", data = test_qz_home + "/";
  const std::string small = pattern(1000), large = pattern(1048576 + 300);
  const struct {
    const char *what;
    std::string path, bytes, digest_of;
    int expected;
  } cases[] = {
      {"short archive hashed whole", data + "zzzz.vrk", small, small, 1},
      {"first MiB of a long archive", data + "zzzz.vrk", large, large.substr(0, 1048576), 1},
      {"a long archive hashed whole", data + "zzzz.vrk", large, large, 0},
      {"other content", data + "zzzz.vrk", small, small.substr(1), 0},
      {"archive in the home folder", home + "zzzz.vrk", small, small, 1},
      {"a member named zzzz.vrk", data + "pack.vrk", "1000 zzzz.vrk\n-\n" + small, small, 0},
  };
  for (const auto &c : cases) {
    test_write_file(c.path, c.bytes);
    EXPECT_EQ(startup_check_data_against(hex_digest(c.digest_of).c_str()), c.expected) << c.what;
    // Removed so that the next case, and the check without an archive below, can't find this one.
    std::remove(c.path.c_str());
  }
  // The digest of no bytes would match if a missing archive were hashed as an empty one.
  EXPECT_EQ(startup_check_data_against(hex_digest("").c_str()), 0) << "no archive at all";
}

// The log line's text behind its "[h:mm:ss.hh] " stamp, or "" when it has no stamp.
static std::string unstamped(const std::string &line) {
  size_t end = line.find("] ");
  return line.size() > 1 && line[0] == '[' && end != std::string::npos ? line.substr(end + 2) : "";
}

TEST(StartupCheck, MakesTheHomeFolderAndOpensTheLogThere) {
  const std::string xdg = test_xdg_data + "/not/yet";
  setenv("XDG_DATA_HOME", xdg.c_str(), 1);
  const std::string home = xdg + "/Tarvex/";
  EXPECT_EQ(startup_check_data(), 0);
  EXPECT_TRUE(test_file_exists(home));
  std::istringstream log(test_read_file(home + "lastlog.txt"));
  std::vector<std::string> lines;
  // Stamps change from run to run, so they are cut off; a line without one becomes "" and fails
  // the comparison.
  for (std::string line; std::getline(log, line);) lines.push_back(unstamped(line));
  std::vector<std::string> expected = {"Logfile \"" + home + "lastlog.txt\" opened", "VEMO 0.31"};
  EXPECT_EQ(lines, expected);
}
