// Options, time, sleep, recursive mutexes, the growable array and the message box.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "platform/vemo.h"
#include "test_support.h"

// Calls the platform services directly and checks their results, including what they do with bad
// settings, a full array or overlong text. start_log opens a log under test_home by sending the
// naming line, which has to be the first line logged. The options test uses it, because an
// unreadable setting shows both in the returned default and as a line in the log.
static std::string start_log(void) {
  std::string path = test_home + "/log.txt";
  vemo_log(("VEMO_LOGFILE=" + path).c_str());
  return path;
}

TEST(VemoOptions, EntriesAnywhereAndUnreadableValues) {
  // Text between the entries is skipped, and entries may also follow each other directly.
  setenv("VEMO_OPTIONS", "x [threaded:on] y [sound-rate:44100][dsnd:maybe][sound-channels:12x]"
                         "[sound-mixahead:fast][waveout:no]", 1);
  std::string log = start_log();
  EXPECT_EQ(vemo_option_bool("threaded", 0), 1);
  EXPECT_EQ(vemo_option_int("sound-rate", 22050), 44100);
  // "maybe" is not a boolean word, so the caller's default comes back and a line is logged.
  EXPECT_EQ(vemo_option_bool("dsnd", 1), 1);
  // Leading digits are enough: 12x reads as 12, not as the default 16, and nothing is logged.
  // "fast" has no digits, so it falls back to 125.
  EXPECT_EQ(vemo_option_int("sound-channels", 16), 12);
  EXPECT_EQ(vemo_option_int("sound-mixahead", 125), 125);
  EXPECT_EQ(vemo_option_bool("waveout", 1), 0);
  EXPECT_EQ(vemo_option_bool("absent", 1), 1);
  std::string text = test_read_file(log);
  EXPECT_NE(text.find("unrecognized setting for dsnd\n"), std::string::npos);
  EXPECT_NE(text.find("unrecognized setting for sound-mixahead\n"), std::string::npos);
  EXPECT_EQ(text.find("unrecognized setting for sound-channels"), std::string::npos);
}

TEST(VemoOptions, BooleanWordsInOrder) {
  setenv("VEMO_OPTIONS", "[a:yes][b:off][c:on][d:no][e:On]", 1);
  // The defaults of a to d are the opposite of the expected results, so an entry that was not
  // found could not pass.
  EXPECT_EQ(vemo_option_bool("a", 0), 1);
  EXPECT_EQ(vemo_option_bool("b", 1), 0);
  EXPECT_EQ(vemo_option_bool("c", 0), 1);
  EXPECT_EQ(vemo_option_bool("d", 1), 0);
  // The words are matched by case: "On" is not "on", so the default 0 is returned.
  EXPECT_EQ(vemo_option_bool("e", 0), 0);
}

TEST(VemoTime, MillisecondClockSplitsIntoSecondsAndMicroseconds) {
  int32_t s, us;
  EXPECT_EQ(vemo_time(&s, &us), 1);
  EXPECT_GE(us, 0);
  EXPECT_LT(us, 1000000);
  EXPECT_EQ(us % 1000, 0);
}

TEST(VemoTime, SleepReachesItsTarget) {
  struct {
    int32_t s, us;
  } cases[] = {{0, 500}, {0, 3000}, {0, 20000}};
  for (auto &c : cases) {
    auto start = std::chrono::steady_clock::now();
    vemo_sleep(c.s, c.us);
    uint64_t elapsed_us = (uint64_t)std::chrono::duration_cast<std::chrono::microseconds>(
                              std::chrono::steady_clock::now() - start)
                              .count();
    // A sleep may run over but must not end early. The 500 microsecond case would fail if the time
    // were rounded down to whole milliseconds.
    EXPECT_GE(elapsed_us, (uint64_t)c.s * 1000000 + (uint64_t)c.us);
    EXPECT_LT(elapsed_us, (uint64_t)c.s * 1000000 + (uint64_t)c.us + 500000);  // generous: the machine may be busy
  }
}

TEST(VemoMutex, RecursiveAndExclusive) {
  vemo_mutex *m = vemo_mutex_create();
  ASSERT_NE(m, nullptr);
  ASSERT_EQ(vemo_mutex_lock(m), 1);
  // The second lock by the same thread must succeed at once, and it takes two unlocks to let the
  // other thread in.
  ASSERT_EQ(vemo_mutex_lock(m), 1);
  int taken_by_other = 0;
  std::thread other([&] {
    vemo_mutex_lock(m);
    taken_by_other = 1;
    vemo_mutex_unlock(m);
  });
  // Gives the other thread time to reach its lock call. It writes taken_by_other only while
  // holding the mutex; this thread reads it while still holding the mutex, and again after the
  // join, so the plain int is enough.
  vemo_sleep(0, 20000);
  vemo_mutex_unlock(m);
  EXPECT_EQ(taken_by_other, 0);  // still held once
  vemo_mutex_unlock(m);
  other.join();
  EXPECT_EQ(taken_by_other, 1);
  vemo_mutex_close(m);
}

TEST(VemoArray, DoublesWhenFullAndZeroesNullElements) {
  // Starts with room for 16 elements of 4 bytes. The buffer comes from malloc, and the test frees
  // a.data at the end, because growing may have replaced the first pointer.
  growable_array a = {malloc(16 * 4), 16, 0, 4};
  for (int32_t i = 0; i < 16; i++) ASSERT_EQ(vemo_array_append(&a, &i), 1);
  EXPECT_EQ(a.capacity, 16);
  int32_t x = 99;
  // The 17th element finds the array full, so capacity goes from 16 to 32.
  ASSERT_EQ(vemo_array_append(&a, &x), 1);
  EXPECT_EQ(a.capacity, 32);
  ASSERT_EQ(vemo_array_append(&a, nullptr), 1);
  EXPECT_EQ(a.count, 18);
  int32_t *v = (int32_t *)a.data;
  EXPECT_EQ(v[15], 15);
  EXPECT_EQ(v[16], 99);
  EXPECT_EQ(v[17], 0);
  free(a.data);
}

TEST(VemoMessageBox, FallsBackToStandardErrorAndCutsLongText) {
  testing::internal::CaptureStderr();
  std::string long_text(3000, 'x');
  vemo_message_box("Problem starting Tarvex", "Can't find game data\n%s", long_text.c_str());
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(err.rfind("Problem starting Tarvex: Can't find game data\n", 0), 0u);
  // The shown text is cut to 1023 characters.
  EXPECT_EQ(err.size(), strlen("Problem starting Tarvex: ") + 1023 + 1);
}
