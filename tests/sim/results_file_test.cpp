// "@results.txt": the golden file of a small three-rider race with a cutter, only
// finished riders listed, and a file that cannot be opened skipped silently.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "race_results_fixture.h"
#include "test_support.h"

static std::string results_path(void) { return test_xdg_data + "/Tarvex/results.txt"; }

static std::string date_masked(const std::string &text) {
  return std::regex_replace(text, std::regex("\\|Date=[0-9]+\r\n"), "|Date=X\r\n");
}

// Three laps; slot 2 skipped the second gate and is charged 678 ticks.
TEST_F(RaceFixture, ResultsFileOfAFinishedRace) {
  race_laps = race_final_lap = 3;
  rider(0, "7", steady(9, 0, 1000));
  rider(1, "23", steady(9, 100, 1000));
  rider(2, "111", {1050, -1, 2500, 3500, 4500, 5500, 6500, 7500, 8500})->info.name = "kx125";
  race_results_update();
  ASSERT_EQ(race_results_final, 1);
  EXPECT_EQ(date_masked(test_read_file(results_path())),
            "Time=0.00|Laps=3|Track=oval|Date=X\r\n"
            " No. |         Bike | Laps | Total Time | BLap |  Best Time\r\n"
            "   7 | crf250(2009) |    3 |   1:05.312 |    2 |   0:23.437\r\n"
            "  23 | crf250(2009) |    3 |   1:06.093 |    2 |   0:23.437\r\n"
            " 111 |        kx125 |    3 |   1:06.703 |    2 |   0:23.437\r\n"
            "\r\n9\r\n"
            "   2.812   10.625   18.438\r\n"
            "  26.250   34.062   41.875\r\n"
            "  49.688   57.500   65.312\r\n"
            "\r\n9\r\n"
            "   3.594   11.406   19.219\r\n"
            "  27.031   34.844   42.656\r\n"
            "  50.469   58.281   66.094\r\n"
            "\r\n9\r\n"
            "   3.203       -1   14.531\r\n"
            "  22.344   30.156   37.969\r\n"
            "  45.781   53.594   61.406\r\n");
}

TEST_F(RaceFixture, ResultsFileListsOnlyFinishedRidersAndATimedRaceInSeconds) {
  net_socket = 3;
  race_time_limit = 1920;  // runs out on lap 1; one lap more
  race_laps = 1;
  race_final_lap = race_halfway_lap = race_unset_lap;
  race_current_tick = 7000;
  rider(0, "7", steady(6, 0, 1000), 0);
  rider(1, "44", {1100, 2100, 3100, 4100, -1}, 1);  // stale: its newest state is from tick 0
  race_results_update();
  ASSERT_EQ(race_results_final, 1);
  EXPECT_EQ(date_masked(test_read_file(results_path())),
            "Time=15.00|Laps=1|Track=oval|Date=X\r\n"
            " No. |         Bike | Laps | Total Time | BLap |  Best Time\r\n"
            "   7 | crf250(2009) |    2 |   0:41.875 |    2 |   0:23.437\r\n"
            "\r\n6\r\n"
            "   2.812   10.625   18.438\r\n"
            "  26.250   34.062   41.875\r\n");
  net_socket = -1;
}

TEST_F(RaceFixture, AResultsFileThatCannotBeOpenedIsSkipped) {
  test_write_file(results_path() + "/blocker", "");  // a folder where the file would go
  rider(0, "7", steady(6, 0, 1000));
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  race_results_update();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(race_results_final, 1);
  EXPECT_EQ(test_read_file(results_path() + "/blocker"), "");
}
