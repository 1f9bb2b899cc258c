// Points series: which ".series" files load, how standings files are read and
// refused, the standings of a round, and recording an event's result into the
// standings file of the home folder and reading it back.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "sim/bike.h"
#include "sim/series.h"
#include "test_support.h"

// The last two are names no track discovery makes: listed, only the name check
// keeps a series from racing on them.
static const char *test_tracks[] = {"ostvane", "oval", "../ostvane", "/ostvane"};

// Each number is followed by a space, so numbers(40, 40, -1) gives "40 39 ... 1 " and a newline. A
// step of 0 repeats the first value, and a count of 0 or less leaves just the newline.
static std::string numbers(int count, int first, int step) {
  std::string text;
  for (int k = 0; k < count; k++) text += std::to_string(first + k * step) + " ";
  return text + "\n";
}

// A series of n riders (race numbers 10, 11, ...) and the given events, each
// "title track" with 4 laps; points 40, 39, ...; closers carry round points.
static std::string series_text(int n, const std::string &word, const std::vector<std::string> &events,
                               int closer_every = 1) {
  // n goes into the header as given, even when it is -1 and no race numbers follow, so the drop
  // cases can write counts that no valid file has.
  std::string text = "\"Test Cup\"\n" + std::to_string(n) + " " + word + "\n" + numbers(n, 10, 1);
  text += std::to_string(events.size()) + "\n";
  for (size_t i = 0; i < events.size(); i++) {
    text += events[i] + "\n0 4\n" + numbers(40, 40, -1);
    // An event closes a round when its 1-based number divides by closer_every: with 2, events 1
    // and 3 get forty zeros and event 2 gets 40 down to 1. With the default of 1 every event is a
    // closer.
    text += (i + 1) % closer_every == 0 ? numbers(40, 40, -1) : numbers(40, 0, 0);
  }
  return text;
}

class Series : public ::testing::Test {
 protected:
  // An event's track is an index into this list, so the tests expect 0 for "ostvane" and 1 for
  // "oval". The list is set before each test because the shipped-series test points the same
  // globals at its own array.
  void SetUp() override {
    track_folders = test_tracks;
    track_folder_count = 4;
  }
  // This frees only the loaded table. A series filled by a direct series_parse call belongs to the
  // test, which frees its events and standings_path itself.
  void TearDown() override { series_free_all(); }
  static void put(const std::string &name, const std::string &text) {
    test_write_file(test_qz_home + "/" + name, text);
  }
};

TEST_F(Series, LoadsFieldsOfEveryFileInNameOrder) {
  // b is written before a, so finding a at index 0 shows that the order comes from the names and
  // not from when the files were made.
  put("series/b.series", series_text(2, "Amateur", {"\"Moto One\" \"ostvane\"", "Two oval"}));
  put("series/a.series", series_text(39, "Pro", {"One ostvane"}));
  put("series/not_a.series.txt", series_text(1, "Expert", {"One ostvane"}));
  ASSERT_EQ(series_load_all(), 1);
  ASSERT_EQ(series_count, 2);
  EXPECT_EQ(series_active, -1);
  EXPECT_EQ(series_active_event, -1);
  const series &a = series_table[0], &b = series_table[1];
  // 39 is the largest field accepted, as the next test sees 40 refused. With the player that makes
  // 40 entrants, one for each of the 40 points.
  EXPECT_EQ(a.rider_count, 39);
  EXPECT_EQ(a.rider_class, 2);  // an unknown word is the top class
  EXPECT_STREQ(a.standings_path, "@series/a.series_standings");
  EXPECT_STREQ(b.title, "Test Cup");
  EXPECT_EQ(b.rider_class, 1);
  EXPECT_EQ(b.race_numbers[1], 11);
  ASSERT_EQ(b.event_count, 2);
  // Quotes keep the space inside a title, while an unquoted title such as Two ends at the first
  // space.
  EXPECT_STREQ(b.events[0].title, "Moto One");
  EXPECT_EQ(b.events[0].track, 0);
  EXPECT_STREQ(b.events[1].title, "Two");
  EXPECT_EQ(b.events[1].track, 1);
  EXPECT_EQ(b.events[1].laps, 4);
  EXPECT_EQ(b.events[1].points[39], 1);
  EXPECT_EQ(b.events[0].round_points[0], 40);
  EXPECT_EQ(b.events_run, 0);
}

TEST_F(Series, DropsMalformedFilesWhole) {
  struct drop_case {
    const char *why;
    std::string text;
  } cases[] = {
      {"40 riders", series_text(40, "Novice", {"One ostvane"})},
      {"negative riders", series_text(-1, "Novice", {"One ostvane"})},
      {"riders past the integers", "Cup 2147483647 Novice 10 0\n"},
      {"track not installed", series_text(1, "Novice", {"One ostvane", "Two desert"})},
      {"track climbing out", series_text(1, "Novice", {"One ../ostvane"})},
      {"absolute track", series_text(1, "Novice", {"One /ostvane"})},
      {"unterminated title", "\"Test Cup\n1 Novice\n10\n0\n"},
      {"numbers beyond the end", series_text(1, "Novice", {"One ostvane"}).substr(0, 120)},
      {"more events than written", "Cup 1 Novice 10 2000000000 One ostvane 0 4 " + numbers(80, 1, 0)},
      {"negative event count", "Cup 1 Novice 10 -1\n"},
  };
  // Most of these texts are sound up to one fault. Cutting at 120 characters leaves the header,
  // the event line and 26 of its 40 points (40 down to 15). The case of 2000000000 events holds
  // exactly one full event, its 80 numbers being the points and the round points.
  for (const drop_case &c : cases) {
    put("drop.series", c.text);
    series s;
    EXPECT_EQ(series_parse("drop.series", &s), 0) << c.why;
  }
  // No riders and no events is still a valid series: zero is the lower bound next to the negative
  // counts refused above.
  put("keep.series", "Cup 0 Novice 0\n");
  series s;
  ASSERT_EQ(series_parse("keep.series", &s), 1);
  EXPECT_EQ(s.event_count, 0);
  free(s.events);
  free(s.standings_path);
}

TEST_F(Series, RefusesSeriesNamesOutsideTheDataFolders) {
  // "@../x.series" would reach the folder holding the home folder.
  test_write_file(test_xdg_data + "/x.series", series_text(1, "Novice", {"One ostvane"}));
  series s;
  // The file written above is well formed and lies where this name leads from the home folder, so
  // a result of 0 comes from the name and not from a failed read.
  EXPECT_EQ(series_parse("../x.series", &s), 0);
  EXPECT_EQ(series_parse("/x.series", &s), 0);
}

// Each line of the file is one event, with the places of rider 0, rider 1 and then the player,
// counted from 1. Reading keeps the good events before the first bad one: "1 2 3" followed by "3
// 1" gives one event run.
TEST_F(Series, StandingsFileStopsAtTheFirstBadOrSurplusEvent) {
  struct standings_case {
    const char *why;
    const char *text;
    int run;
  } cases[] = {
      {"two events", "1 2 3 \n3 1 2 \n", 2},
      {"more events than the series", "1 2 3 \n3 1 2 \n2 3 1 \n1 2 3 \n", 3},
      {"short event", "1 2 3 \n3 1\n", 1},
      {"place 0", "1 2 3 \n0 1 2 \n", 1},
      {"place beyond the entrants", "41 1 2 \n", 0},
      {"negative place", "1 -2 3 \n", 0},
      {"no numbers", "x", 0},
  };
  put("s.series", series_text(2, "Novice", {"A ostvane", "B ostvane", "C oval"}));
  for (const standings_case &c : cases) {
    test_write_file(test_xdg_data + "/Tarvex/s.series_standings", c.text);
    series s;
    // The series is parsed afresh for each case, so no events or places carry over from the case
    // before.
    ASSERT_EQ(series_parse("s.series", &s), 1);
    series_standings_load(&s);
    EXPECT_EQ(s.events_run, c.run) << c.why;
    // Positions in memory count from 0, so three entrants must stay below 3. The index runs up to
    // and including rider_count because the player's entry follows the riders'.
    for (int i = 0; i < s.events_run; i++)
      for (int k = 0; k <= s.rider_count; k++) EXPECT_LT(s.events[i].positions[k], 3) << c.why;
    free(s.events);
    free(s.standings_path);
  }
}

TEST_F(Series, RoundStandingsTotalPointsAndBreakTiesByTheClosingEvent) {
  // Points 40, 39, 38 by place; the second event closes the round.
  put("r.series", series_text(2, "Novice", {"A ostvane", "B ostvane", "C ostvane"}, 2));
  // Rider 0: 1st then 3rd = 78; rider 1: 3rd then 1st = 78; player: 2nd twice = 78.
  test_write_file(test_xdg_data + "/Tarvex/r.series_standings", "1 3 2 \n3 1 2 \n");
  // Loading the series also reads their standings files, so the file must be in place before this
  // call.
  ASSERT_EQ(series_load_all(), 1);
  ASSERT_EQ(series_count, 1);
  // With all three level on 78, the order is that of the second event alone: rider 1 first, the
  // player second, rider 0 third.
  const series_event &closer = series_table[0].events[1];
  EXPECT_EQ(closer.standings[1], 0);  // won the closing event
  EXPECT_EQ(closer.standings[2], 1);
  EXPECT_EQ(closer.standings[0], 2);
  EXPECT_EQ(series_table[0].events[0].standings[0], 0);  // not a closer: never ranked
}

// bike_table keeps pointers to these, so they must outlive bikes_place.
static bike test_bikes[3];

// These two replace the check for a clean ride that series_record_ranking takes as its last
// argument, so a test picks the answer without riding a course.
static int32_t always_clean(const bike *) { return 1; }
static int32_t never_clean(const bike *) { return 0; }

// Slot 0 rider 11, slot 1 the player carrying 10, slot 2 rider 10.
static void bikes_place(int player_finished) {
  const char *texts[3] = {"11", "10", "10"};
  for (int i = 0; i < 3; i++) {
    // Clearing the whole bike removes the finished flag and any other state left by an earlier
    // case.
    test_bikes[i] = bike{};
    snprintf(test_bikes[i].number_text, sizeof test_bikes[i].number_text, "%s", texts[i]);
    bike_table[i] = &test_bikes[i];
    bike_kind[i] = i == 1 ? 0 : 2;
  }
  test_bikes[1].finished = player_finished;
}

TEST_F(Series, RecordsTheEventSavesTheStandingsAndReadsThemBack) {
  put("cup.series", series_text(2, "Novice", {"A ostvane", "B oval"}));
  ASSERT_EQ(series_load_all(), 1);
  bikes_place(1);
  // The first number of each entry is the bike's slot, and the order of the entries is the
  // finishing order.
  race_result_entry ranking[3] = {{0, 9, 900}, {1, 9, 950}, {2, 8, 990}};
  series_active = 0;
  series_active_event = 0;
  // With 1 as the third argument the player keeps second place even though never_clean denies a
  // clean ride. The next test passes 0, where that answer counts.
  series_record_ranking(ranking, 3, 1, never_clean);
  EXPECT_EQ(series_active, -1);
  EXPECT_EQ(series_active_event, -1);
  const series_event &e = series_table[0].events[0];
  // Rider 11 first; the player second and, carrying 10, rider 10 third; the second
  // bike on 10 does not place that rider again.
  EXPECT_EQ(e.positions[1], 0);
  EXPECT_EQ(e.positions[2], 1);
  EXPECT_EQ(e.positions[0], 2);
  // The file holds places from 1 in the order rider 10, rider 11, player, so positions 2, 0, 1 are
  // saved as "3 1 2 ".
  EXPECT_EQ(test_read_file(test_xdg_data + "/Tarvex/cup.series_standings"), "3 1 2 \n");
  EXPECT_FALSE(test_file_exists(test_qz_home + "/cup.series_standings"));

  // An event out of turn only clears the active series.
  series_active = 0;
  // One event has been run, so the event due is index 1 and recording index 0 again must leave
  // events_run at 1.
  series_active_event = 0;
  series_record_ranking(ranking, 3, 1, always_clean);
  EXPECT_EQ(series_table[0].events_run, 1);
  EXPECT_EQ(series_active, -1);

  // Loading again takes the results from the saved file, so the checks below cover the whole way
  // to disk and back.
  ASSERT_EQ(series_load_all(), 1);
  ASSERT_EQ(series_table[0].events_run, 1);
  EXPECT_EQ(series_table[0].events[0].positions[2], 1);
  EXPECT_EQ(series_table[0].events[0].standings[1], 0);
}

// The ranking has the player second, position 1. When that place does not count he drops behind
// both riders to position 2, the last of three.
TEST_F(Series, LeftEarlyThePlayerIsPlacedOnlyWhenFinishedWithoutCutting) {
  struct early_case {
    const char *why;
    int finished;
    int32_t (*clean)(const bike *);
    int player_place;
  } cases[] = {
      {"finished, clean", 1, always_clean, 1},
      {"finished, cut the course", 1, never_clean, 2},
      {"not finished", 0, always_clean, 2},
  };
  put("cup.series", series_text(2, "Novice", {"A ostvane", "B oval"}));
  for (const early_case &c : cases) {
    ASSERT_EQ(series_load_all(), 1);
    // The case before has saved event 0, so the load finds it already run. Setting the count back
    // to 0 makes it the event due again; otherwise recording would change nothing.
    series_table[0].events_run = 0;
    bikes_place(c.finished);
    race_ranking_count = 0;  // no leader: only the finished flag counts
    race_result_entry ranking[3] = {{0, 9, 900}, {1, 9, 950}, {2, 8, 990}};
    // Recording clears both of these, so each case has to set them again.
    series_active = 0;
    series_active_event = 0;
    series_record_ranking(ranking, 3, 0, c.clean);
    EXPECT_EQ(series_table[0].events[0].positions[2], c.player_place) << c.why;
  }
}

TEST(ShippedSeries, OstvaneCupParsesFromTheBuiltArchive) {
  if (!test_file_exists(TARVEX_DATA_DIR "/tracks.vrk")) GTEST_SKIP() << "build the gamedata target";
  setenv("QZ_HOME", TARVEX_DATA_DIR, 1);
  // The order is the reverse of test_tracks, so here "ostvane" is index 1.
  const char *tracks[] = {"oval", "ostvane"};
  track_folders = tracks;
  track_folder_count = 2;
  ASSERT_EQ(series_load_all(), 1);
  ASSERT_GE(series_count, 1);
  const series *cup = nullptr;
  // The cup is found by its standings path, so other shipped series may stand before or after it.
  for (int i = 0; i < series_count; i++)
    if (std::string(series_table[i].standings_path) == "@series/ostvane.series_standings") cup = &series_table[i];
  ASSERT_NE(cup, nullptr);
  EXPECT_STREQ(cup->title, "Ostvane Cup");
  EXPECT_EQ(cup->rider_class, 1);
  EXPECT_EQ(cup->rider_count, 11);
  ASSERT_EQ(cup->event_count, 4);
  EXPECT_STREQ(cup->events[3].title, "Round 2 Moto 2");
  EXPECT_EQ(cup->events[3].track, 1);
  // Only the second event of a round carries round points: 0 for the first moto's winner, 25 for
  // the second's.
  EXPECT_EQ(cup->events[0].round_points[0], 0);
  EXPECT_EQ(cup->events[1].round_points[0], 25);
  series_free_all();
}
