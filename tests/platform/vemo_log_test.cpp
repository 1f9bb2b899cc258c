// The log file's naming rules, its opening lines and the line stamp.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/vemo.h"
#include "test_support.h"

// Sends lines to the log, then reads the file back to see which name won, what the opening lines
// say and how lines are stamped. The first line logged decides whether and where a log is opened,
// so each test relies on nothing having been logged before it. The files lie under test_home.
static const char stamp_pattern[] = R"(\[[0-9]+:[0-5][0-9]:[0-5][0-9]\.[0-9][0-9]\] )";


TEST(VemoLog, AppendNamingLine) {
  std::string path = test_home + "/log.txt";
  test_write_file(path, "old\n");
  std::string naming = "VEMO_LOGFILE=>>" + path;
  vemo_log(naming.c_str());
  vemo_log("hello %d\n", 7);
  std::string text = test_read_file(path);
  // The old text is still at offset 0, so the >> prefix appended to the file and did not truncate
  // it.
  EXPECT_EQ(text.rfind("old\n", 0), 0u);
  EXPECT_NE(text.find("Logfile \"" + path + "\" opened\n"), std::string::npos);
  EXPECT_NE(text.find("VEMO 0.31\n"), std::string::npos);
  EXPECT_NE(text.find("hello 7\n"), std::string::npos);
  // The line that names the file is consumed, not written to the log.
  EXPECT_EQ(text.find("VEMO_LOGFILE="), std::string::npos);
  EXPECT_TRUE(testing::internal::RE::PartialMatch(text, std::string(stamp_pattern) + "Logfile"));
}

TEST(VemoLog, VariableWinsOverNamingLine) {
  std::string env_path = test_home + "/env.txt", named = test_home + "/named.txt";
  setenv("VEMO_LOGFILE", (">" + env_path).c_str(), 1);
  vemo_log(("VEMO_LOGFILE=" + named).c_str());
  vemo_log(("VEMO_LOGFILE=" + named + "\n").c_str());
  std::string text = test_read_file(env_path);
  EXPECT_FALSE(test_file_exists(named));
  EXPECT_NE(text.find("Logfile \"" + env_path + "\" opened\n"), std::string::npos);
  // A later naming line is an ordinary line.
  EXPECT_NE(text.find("] VEMO_LOGFILE=" + named + "\n"), std::string::npos);
}

TEST(VemoLog, NoLogWhenFirstLineIsNotNaming) {
  std::string path = test_home + "/never.txt";
  // An ordinary first line settles the matter: no file is opened, and the naming line after it
  // comes too late.
  vemo_log("first\n");
  vemo_log(("VEMO_LOGFILE=" + path).c_str());
  vemo_log("more\n");
  EXPECT_FALSE(test_file_exists(path));
}

TEST(VemoLog, ErrorIsLoggedAndKept) {
  EXPECT_STREQ(vemo_last_error(), "Unknown");
  std::string path = test_home + "/err.txt";
  vemo_log(("VEMO_LOGFILE=" + path).c_str());
  vemo_error("disk on fire");
  EXPECT_STREQ(vemo_last_error(), "disk on fire");
  EXPECT_NE(test_read_file(path).find("Error: disk on fire\n"), std::string::npos);
}

TEST(VemoLog, StampHoursAreNotWrapped) {
  struct {
    int32_t s, us;
    const char *text;
  } cases[] = {
      {0, 0, "[0:00:00.00] "},
      {25 * 3600 + 61, 990000, "[25:01:01.99] "},
      {3599, 9999, "[0:59:59.00] "},
  };
  // 25 * 3600 + 61 seconds give 25:01:01, with no carry into days. Hundredths are cut, not
  // rounded: 9999 microseconds print as .00, not .01.
  for (auto &c : cases) {
    char out[48];
    vemo_log_stamp(out, sizeof out, c.s, c.us);
    EXPECT_STREQ(out, c.text);
  }
}
