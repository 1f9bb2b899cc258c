// MT19937, heap sort, string interning, the growable array and the console ring.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "data/console.h"
#include "data/mt19937.h"
#include "data/util.h"
#include "platform/vemo.h"
#include "test_support.h"

// Checks small utilities against independent answers: the random generator against std::mt19937,
// the sort against std::sort, the rest against values worked out by hand. The generator keeps its
// state behind mt_seed, so a seed call must come before the draws that are compared. The console
// tests share the global console_lines, and the ring test names slots by number, so it holds only
// if the next slot to write is 0 when it starts.
TEST(Mt19937, MatchesTheReferenceGenerator) {
  for (uint32_t seed : {5489u, 0u, 1u, 4357u, 0xffffffffu}) {
    std::mt19937 reference(seed);
    mt_seed(seed);
    for (int i = 0; i < 2000; i++) ASSERT_EQ(mt_next(), reference()) << seed << " draw " << i;
  }
}

TEST(Mt19937, TenThousandthDrawOfDefaultSeed) {
  mt_seed(5489u);
  uint32_t v = 0;
  for (int i = 0; i < 10000; i++) v = mt_next();
  EXPECT_EQ(v, 4123659995u);
}

// Subtraction gives the right sign only while the difference fits an int; the values sorted here
// run from 0 to 9.
static int compare_int(const void *a, const void *b) { return *(const int *)a - *(const int *)b; }

struct keyed {
  int key, tag;
};
static int compare_key(const void *a, const void *b) {
  return ((const keyed *)a)->key - ((const keyed *)b)->key;
}

TEST(HeapSort, SortsAscendingForEverySmallSize) {
  std::mt19937 rng(3);
  for (size_t n = 0; n <= 40; n++) {
    std::vector<int> v(n);
    for (int &x : v) x = (int)(rng() % 10);
    std::vector<int> expected = v;
    std::sort(expected.begin(), expected.end());
    heap_sort(v.data(), n, sizeof(int), compare_int);
    EXPECT_EQ(v, expected) << n;
  }
}

TEST(HeapSort, WideElementsMoveWhole) {
  keyed v[] = {{3, 30}, {1, 10}, {2, 20}, {1, 11}};
  heap_sort(v, 4, sizeof v[0], compare_key);
  EXPECT_EQ(v[0].key, 1);
  EXPECT_EQ(v[2].tag, 20);
  EXPECT_EQ(v[3].tag, 30);
  // The two elements with key 1 may come out in either order, so the test checks the sum of their
  // tags, 10 + 11 = 21.
  EXPECT_EQ(v[0].tag + v[1].tag, 21);
}

TEST(StrIntern, EqualTextsShareOneCopy) {
  std::string a = "tracks/ostvane", b = "tracks/ostvane";
  const char *first = str_intern(a.c_str());
  EXPECT_EQ(first, str_intern(b.c_str()));
  EXPECT_NE(first, a.c_str());
  EXPECT_NE(first, str_intern("tracks/other"));
  for (int i = 0; i < 100; i++) str_intern(std::to_string(i).c_str());  // grows past 16
  // The pointer from before the growth must still come back, so growing the table may not move the
  // stored texts.
  EXPECT_EQ(first, str_intern("tracks/ostvane"));
  EXPECT_STREQ(str_intern("42"), "42");
}

TEST(GrowableArray, LookupsOutsideTheCountAreNull) {
  growable_array a;
  growable_array_init(&a, 8);
  EXPECT_EQ(a.capacity, 16);
  EXPECT_EQ(growable_array_get(&a, 0), nullptr);
  double x = 2.5;
  vemo_array_append(&a, &x);
  EXPECT_EQ(*(double *)growable_array_get(&a, 0), 2.5);
  EXPECT_EQ(growable_array_get(&a, 1), nullptr);
  EXPECT_EQ(growable_array_get(&a, -1), nullptr);
  growable_array_free(&a);
}

TEST(Console, RingKeeps127CharactersAndWraps) {
  std::string log = test_home + "/log.txt";
  vemo_log(("VEMO_LOGFILE=" + log).c_str());
  std::string long_message(200, 'm');
  console_print(long_message.c_str());
  EXPECT_EQ(std::string(console_lines.lines[0]), std::string(127, 'm'));
  console_print("with newline\n");
  EXPECT_STREQ(console_lines.lines[1], "with newline\n");
  std::string text = test_read_file(log);
  EXPECT_NE(text.find(long_message + "\n"), std::string::npos);
  EXPECT_NE(text.find("] with newline\n"), std::string::npos);
  EXPECT_EQ(text.find("with newline\n\n"), std::string::npos);
  // Slots 0 and 1 are filled already; these 998 messages fill 2 to 999, which brings the write
  // index back to 0.
  for (int i = 2; i < 1000; i++) console_print(("line " + std::to_string(i)).c_str());
  EXPECT_EQ(console_lines.write_index, 0);
  console_print("line 1000");
  EXPECT_STREQ(console_lines.lines[0], "line 1000");
  EXPECT_STREQ(console_lines.lines[999], "line 999");
}

TEST(Console, OverlayCountStopsAtFiveAndExpiryFollowsTheClock) {
  game_clock = 10.0;
  // Six messages at clock 10.0 leave the count at 5 and the expiry 2.0 later, at 12.0.
  for (int i = 0; i < 6; i++) console_print("hi");
  EXPECT_EQ(console_lines.overlay_count, 5);
  EXPECT_DOUBLE_EQ(console_lines.overlay_expiry, 12.0);
}
