// The default track as the game finds it in the built data folder: "ostvane" loads
// without a single complaint in the log (no file it names is missing or malformed),
// with its full starting gate and its timing, and its digest is the one the data
// builder printed, so a race server built from the same data accepts this client.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>

#include "data/track.h"
#include "platform/vemo.h"
#include "test_support.h"

static const char ostvane_digest[] = "c273522a8aedecc310cdd270286d129dcf953ec2";

static std::string digest_hex(void) {
  std::string hex;
  char pair[3];
  for (unsigned char b : track_digest) snprintf(pair, sizeof pair, "%02x", b), hex += pair;
  return hex;
}

TEST(Ostvane, LoadsCleanlyWithItsGateTimingAndDigest) {
  if (!test_file_exists(TARVEX_DATA_DIR "/tracks.vrk")) GTEST_SKIP() << "build the gamedata target";
  // Before any data call: the data index is built once, from the folders of that moment.
  setenv("QZ_HOME", TARVEX_DATA_DIR, 1);
  std::string log = test_home + "/log.txt";
  vemo_log(("VEMO_LOGFILE=" + log).c_str());

  track_dir = "ostvane";
  ASSERT_EQ(track_load(), 1) << test_read_file(log);
  EXPECT_STREQ(track_dir, "ostvane");

  // The log is this test's own, opened before the load.
  std::string text = test_read_file(log);
  ASSERT_NE(text.find("Logfile \"" + log + "\" opened"), std::string::npos) << text;
  std::istringstream lines(text);
  int complaints = 0;
  for (std::string line; std::getline(lines, line);)
    if (line.find("Warning") != std::string::npos || line.find("Can't") != std::string::npos) {
      ADD_FAILURE() << "log: " << line;
      complaints++;
    }
  EXPECT_EQ(complaints, 0);

  EXPECT_EQ(starting_gate_count, starting_gate_max);
  EXPECT_GT(checkpoint_count, 0);
  ASSERT_NE(checkpoints, nullptr);
  ASSERT_NE(lap_sequence, nullptr);
  EXPECT_GT(first_lap_gates, 0);
  EXPECT_GT(lap_gates, 0);
  EXPECT_GT(first_lap_sections, 0);
  EXPECT_GT(lap_sections, 0);
  EXPECT_EQ(digest_hex(), ostvane_digest);
  track_unload();
  track_dir = nullptr;
}
