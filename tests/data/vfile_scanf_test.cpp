// The game's own scanf, case by case; "C:" notes mark where the C library's scanf
// would answer differently, which the game's text formats rely on.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <string>

#include "data/vfile.h"
#include "test_support.h"

static vfile *open_text(const std::string &bytes) {
  std::string path = test_qz_home + "/input";
  test_write_file(path, bytes);
  return vfile_open(path.c_str(), "rb");
}

static const int untouched = 12345;

TEST(VfileScanf, Integers) {
  const struct {
    const char *format, *input;
    int result, value, next;
  } cases[] = {
      {"%d", "42", 1, 42, -1},
      {"%d", "  -17x", 1, -17, 'x'},
      {"%d", "+8", 1, 8, -1},
      {"%d", "", -1, untouched, -1},
      {"%d", " \n\t", -1, untouched, -1},
      {"%d", "abc", 0, untouched, 'a'},
      {"%d", "-", 0, untouched, -1},
      {"%d", "- 5", 0, untouched, ' '},
      {"%d", "4294967297", 1, 1, -1},            // C: saturates or is undefined; here it wraps
      {"%d", "2147483648", 1, INT_MIN, -1},
      {"%d", "-2147483648", 1, INT_MIN, -1},
      {"%3d", "-12345", 1, -12, '3'},            // the width counts the sign
      {"%1d", "-5", 0, untouched, '5'},
      {"%ld", "7", 1, 7, -1},                    // 'l' leaves integers at int
      {"%i", "0x1F", 1, 31, -1},
      {"%i", "017", 1, 15, -1},
      {"%i", "-9", 1, -9, -1},
      {"%i", "08", 1, 0, '8'},
      {"%i", "0", 1, 0, -1},
      {"%i", "0xg", 0, untouched, 'g'},          // a hexadecimal digit must follow the prefix
      {"%2i", "0x1F", 0, untouched, '1'},        // the width counts the prefix
      {"%x", "0x1F", 1, 0, 'x'},                 // C: takes the "0x" and reads 31
      {"%x", "-ff", 1, -255, -1},
      {"%X", "DeAd", 1, 0xdead, -1},
      {"%2x", "fff", 1, 255, 'f'},
      {"%o", "777", 1, 511, -1},
      {"%o", "8", 0, untouched, '8'},
      {"%u", "5", 0, untouched, '5'},            // no such conversion: the call ends
  };
  for (const auto &c : cases) {
    vfile *f = open_text(c.input);
    ASSERT_NE(f, nullptr);
    int value = untouched;
    EXPECT_EQ(vfile_scanf(f, c.format, &value), c.result) << c.format << " on '" << c.input << "'";
    EXPECT_EQ(value, c.value) << c.format << " on '" << c.input << "'";
    EXPECT_EQ(vfile_getc(f), c.next) << c.format << " on '" << c.input << "'";
    vfile_close(f);
  }
}

TEST(VfileScanf, ShortDestinations) {
  vfile *f = open_text("70000 -1 123456");
  short a = 0, b = 0, n = 0;
  EXPECT_EQ(vfile_scanf(f, "%hd %hx%hn", &a, &b, &n), 2);
  EXPECT_EQ(a, (short)70000);
  EXPECT_EQ(b, -1);
  EXPECT_EQ(n, 8);
  vfile_close(f);
}

TEST(VfileScanf, Reals) {
  const struct {
    const char *input;
    int result;
    double value;
    int next;
  } cases[] = {
      {"1.5e3", 1, 1500, -1},
      {".25", 1, 0.25, -1},
      {"-3.", 1, -3, -1},
      {"  +7", 1, 7, -1},
      {"2E+2x", 1, 200, 'x'},
      {"5e-1", 1, 0.5, -1},
      {"1.2.3", 1, 1.2, '.'},
      {"1e", 1, 1, -1},                 // the 'e' is taken even without exponent digits
      {"1ex", 1, 1, 'x'},
      {"e5", 0, untouched, 'e'},
      {".", 0, untouched, -1},
      {". 5", 0, untouched, ' '},
      {"inf", 0, untouched, 'i'},       // C: infinity
      {"nan", 0, untouched, 'n'},       // C: not a number
      {"-infinity", 0, untouched, 'i'},
      {"0x1p3", 1, 0, 'x'},             // C: 8, a hexadecimal form
      {"1e400", 1, HUGE_VAL, -1},       // finite in extended precision, too big for double
      {"1e-400", 1, 0, -1},
      {"0e99999", 1, 0, -1},            // zero stays zero past the largest power of ten
      {"1e99999999999", 1, HUGE_VAL, -1},
      {"0.000000000000000000000000000001e30", 1, 1, -1},
  };
  for (const auto &c : cases) {
    vfile *f = open_text(c.input);
    ASSERT_NE(f, nullptr);
    double value = untouched;
    EXPECT_EQ(vfile_scanf(f, "%lf", &value), c.result) << c.input;
    EXPECT_DOUBLE_EQ(value, c.value) << c.input;
    EXPECT_EQ(vfile_getc(f), c.next) << c.input;
    vfile_close(f);
  }
}

TEST(VfileScanf, RealPrecisions) {
  vfile *f = open_text("0.1 0.1 123.456 1e4000 -2.5 7");
  float single = 0;
  double twice = 0;
  long double extended = 0, big = 0, l2 = 0, q = 0;
  EXPECT_EQ(vfile_scanf(f, "%f %lf %Lf %Lf %llf %qf", &single, &twice, &extended, &big, &l2, &q), 6);
  EXPECT_EQ(single, 0.1f);
  EXPECT_EQ(twice, 0.1);
  // Digits first, then one scaling by the power-of-ten table: 123456 x (1 / 10^3).
  EXPECT_EQ(extended, 123456.0L * (1.0L / 1000.0L));
  EXPECT_TRUE(std::isfinite(big) && big > 9.99e3999L && big < 1.001e4000L);
  EXPECT_EQ(l2, -2.5L);
  EXPECT_EQ(q, 7.0L);
  vfile_close(f);
}

TEST(VfileScanf, TextsCharactersAndSets) {
  const struct {
    const char *format, *input;
    int result;
    const char *text;
    int next;
  } cases[] = {
      {"%s", "  hello world", 1, "hello", ' '},
      {"%3s", "abcdef", 1, "abc", 'd'},
      {"%s", "", -1, "", -1},
      {"%c", " x", 1, " ", 'x'},                 // no white space skipped
      {"%3c", "ab\ncd", 1, "ab\n", 'c'},
      {"%3c", "ab", -1, nullptr, -1},            // the input ends before the third
      {"%[a-c]", "abcd", 1, "abc", 'd'},
      {"%[]a]", "]a]b", 1, "]a]", 'b'},          // ']' first is a member
      {"%[^]]", "ab]c", 1, "ab", ']'},
      {"%[a-]", "a-b", 1, "a-", 'b'},            // '-' before ']' is itself
      {"%[-a]", "-ab", 1, "-a", 'b'},
      {"%[^\n]", "line\nnext", 1, "line", '\n'},
      {"%2[a-z]", "abc", 1, "ab", 'c'},
      {"%[0-9a-fA-F]", "12aF-", 1, "12aF", '-'},
      {"%[a-z]", "1", 0, nullptr, '1'},
      {"%[a-z]", "", -1, nullptr, -1},
      {"%[a-z]", " a", 0, nullptr, ' '},         // no white space skipped
      {"%[abc", "abc", 0, nullptr, 'a'},         // the format ends inside the set
      {"%[", "x", 0, nullptr, 'x'},
  };
  for (const auto &c : cases) {
    vfile *f = open_text(c.input);
    ASSERT_NE(f, nullptr);
    char text[64] = {};
    EXPECT_EQ(vfile_scanf(f, c.format, text), c.result) << c.format << " on '" << c.input << "'";
    if (c.text) {
      EXPECT_STREQ(text, c.text) << c.format << " on '" << c.input << "'";
    }
    EXPECT_EQ(vfile_getc(f), c.next) << c.format << " on '" << c.input << "'";
    vfile_close(f);
  }
}

TEST(VfileScanf, WidthOf1023LeavesThe1024thUnread) {
  vfile *f = open_text(std::string(1023, 'a') + "Zrest");
  static char text[2000];
  EXPECT_EQ(vfile_scanf(f, "%1023s", text), 1);
  EXPECT_EQ(strlen(text), 1023u);
  EXPECT_EQ(vfile_getc(f), 'Z');
  vfile_close(f);
}

TEST(VfileScanf, WholeCalls) {
  const struct {
    const char *format, *input;
    int result, a, b, next;
  } cases[] = {
      {"%d,%d", "1;2", -1, 1, untouched, ';'},     // C: 1, the count so far
      {"%d,%d", "1,2", 2, 1, 2, -1},
      {"%d %d", "1 ", 1, 1, untouched, -1},
      {"%d%d", "1 x", 1, 1, untouched, 'x'},
      {"x%d", "y5", -1, untouched, untouched, 'y'},
      {"x%d", "x", -1, untouched, untouched, -1},
      {"%%%d", "%5", 1, 5, untouched, -1},
      {"%%%d", " %5", -1, untouched, untouched, ' '},  // C: skips white space before %%
      {"%*d%d", "1 2", 1, 2, untouched, -1},
      {"%d %*s %d", "1 skip 3", 2, 1, 3, -1},
      {"%d%n", "123 ", 1, 123, 3, ' '},              // %n is no assignment
      {" %n%d", "   9", 1, 3, 9, -1},
      {"%*s%n", "ab cd", 0, 2, untouched, ' '},
      {"%n", "x", 0, 0, untouched, 'x'},
      {"%d", "", -1, untouched, untouched, -1},
  };
  for (const auto &c : cases) {
    vfile *f = open_text(c.input);
    ASSERT_NE(f, nullptr);
    int a = untouched, b = untouched;
    EXPECT_EQ(vfile_scanf(f, c.format, &a, &b), c.result) << c.format << " on '" << c.input << "'";
    EXPECT_EQ(a, c.a) << c.format << " on '" << c.input << "'";
    EXPECT_EQ(b, c.b) << c.format << " on '" << c.input << "'";
    EXPECT_EQ(vfile_getc(f), c.next) << c.format << " on '" << c.input << "'";
    vfile_close(f);
  }
}

TEST(VfileScanf, CommentLineThenNumber) {
  vfile *f = open_text("  #comment text\n12");
  char hash[2] = {};
  EXPECT_EQ(vfile_scanf(f, " %1[#]%*[^\n]", hash), 1);
  EXPECT_STREQ(hash, "#");
  int value = 0;
  EXPECT_EQ(vfile_scanf(f, "%d", &value), 1);
  EXPECT_EQ(value, 12);
  EXPECT_EQ(vfile_scanf(f, "%d", &value), -1);
  vfile_close(f);
}

TEST(VfileScanf, ReadsThroughGzip) {
  std::string path = test_qz_home + "/numbers";
  test_write_file(path + ".gz", test_gzip("3 2.5 word"));
  vfile *f = vfile_open(path.c_str(), "rb");
  ASSERT_NE(f, nullptr);
  int i = 0;
  float x = 0;
  char word[8];
  EXPECT_EQ(vfile_scanf(f, "%d%f%7s", &i, &x, word), 3);
  EXPECT_EQ(i, 3);
  EXPECT_EQ(x, 2.5f);
  EXPECT_STREQ(word, "word");
  vfile_close(f);
}
