// The command line: option matching, the parsing loop's errors and every option's
// effect on the globals and on main's run settings.
#include "game/cmdline.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "data/config.h"
#include "data/console.h"
#include "data/model.h"
#include "data/terrain.h"
#include "data/texture.h"
#include "data/track.h"
#include "game/net_options.h"
#include "render/hud.h"
#include "render/model_draw.h"
#include "render/scene.h"
#include "sim/demo.h"
#include "sim/lines.h"
#include "sim/race.h"
#include "sim/roost.h"

namespace {

// An argument vector that outlives the parse: the globals point into it.
struct arguments {
  // The strings own the characters and pointers refers to them. Moving an arguments object hands
  // over both buffers, so the pointers stay valid when the vector kept grows; a copy would still
  // point into the strings of its source.
  std::vector<std::string> text;
  std::vector<char *> pointers;
  explicit arguments(std::vector<std::string> args) : text(std::move(args)) {
    for (std::string &s : text) pointers.push_back(s.data());
    // The vector ends in a null pointer like main's argv, and count() leaves it out.
    pointers.push_back(nullptr);
  }
  int count() const { return (int)text.size(); }
  char **vector() { return pointers.data(); }
};

// Options write partly to globals and partly to game_options. SetUp resets the globals, and parse
// runs one command line and returns its outcome together with what it printed.
class CmdlineTest : public testing::Test {
 protected:
  // The values start-up leaves before the command line.
  void SetUp() override {
    // These globals outlive a test, so each has to be set again here. The string pointers matter
    // most: a parse leaves them pointing into the fixture's kept arguments, which are destroyed
    // with the fixture.
    flat_shading = 0;
    immediate_mode = 0;
    lines_learn = 1;
    log_verbose = 0;
    practice_mode = 0;
    texture_detail = 1;
    ground_texture_first_level = 1;
    roost_frequency = 250;
    roost_erode_scale = 0;
    terrain_lod_tolerance = 0.0025f;
    model_lod_scale = 1;
    model_lod_bias = 0;
    demo_accurate_skip = 0;
    demo_play_path = nullptr;
    track_dir = nullptr;
    xres = 640;
    yres = 480;
    draw_fps = 0;
    draw_time = 0;
    draw_ping = 1;
    render_stats_on = 0;
    net_connect_host = nullptr;
    net_password = nullptr;
  }

  // Parses "tarvex" + args into options; the standard-error text goes to *error.
  int parse(std::vector<std::string> args, std::string *error) {
    // The parser expects the program name first, so the tables list just the arguments after it.
    args.insert(args.begin(), "tarvex");
    // Each command line stays in kept until the fixture is destroyed, so paths and host names set
    // by an earlier parse can still be read after a later one.
    kept.emplace_back(std::move(args));
    testing::internal::CaptureStderr();
    // The options are not reset here. A second parse in the same test works on what the first one
    // left, unless the test assigns a fresh game_options.
    int outcome = cmdline_parse(kept.back().count(), kept.back().vector(), &options);
    *error = testing::internal::GetCapturedStderr();
    return outcome;
  }

  game_options options;
  std::vector<arguments> kept;
};

// One call of the matcher: the arguments, the option asked for, and the state of the cursor before
// and after.
struct match_case {
  std::vector<std::string> args;
  const char *name;
  bool value_option;
  int options_ended_before;
  int matched;
  int consumed;
  const char *value;  // expected value; null for none
  int options_ended_after;
};

TEST_F(CmdlineTest, MatchOptionFollowsItsRulesInOrder) {
  // Once options have ended nothing matches. A "--" with something behind it is consumed and ends
  // the options without a match, but as the last argument it stays where it is. A value may follow
  // as the next word, even one that looks like an option, or after the first "=", so "--track=a=b"
  // gives "a=b". A missing value is null, while "--track=" gives an empty string.
  const match_case cases[] = {
      {{}, "--warp", false, 0, 0, 0, nullptr, 0},
      {{"--track", "a"}, "--track", true, 1, 0, 0, nullptr, 1},
      {{"--warp"}, "--warp", false, 0, 1, 1, nullptr, 0},
      {{"--warp=1"}, "--warp", false, 0, 0, 0, nullptr, 0},
      {{"--warpx"}, "--warp", false, 0, 0, 0, nullptr, 0},
      {{"--"}, "--warp", false, 0, 0, 0, nullptr, 0},
      {{"--", "x"}, "--track", true, 0, 0, 1, nullptr, 1},
      {{"--track", "a"}, "--track", true, 0, 1, 2, "a", 0},
      {{"--track", "--warp"}, "--track", true, 0, 1, 2, "--warp", 0},
      {{"--track"}, "--track", true, 0, 1, 1, nullptr, 0},
      {{"--track=a=b"}, "--track", true, 0, 1, 1, "a=b", 0},
      {{"--track="}, "--track", true, 0, 1, 1, "", 0},
      {{"--trackx", "a"}, "--track", true, 0, 0, 0, nullptr, 0},
      {{"--trac=a"}, "--track", true, 0, 0, 0, nullptr, 0},
  };
  for (const match_case &c : cases) {
    arguments args(c.args);
    cmdline_cursor cursor = {args.count(), args.vector(), c.options_ended_before};
    // The marker shows whether the matcher wrote a value: a match that left it alone would fail
    // against both the expected text and the expected null.
    const char *value = "untouched";
    // A null pointer in place of the value asks for a plain flag, which is why "--warp=1" does not
    // match.
    int matched = cmdline_match_option(&cursor, c.name, c.value_option ? &value : nullptr);
    std::string label = c.name + std::string(" on ") + (c.args.empty() ? "(none)" : c.args[0]);
    EXPECT_EQ(matched, c.matched) << label;
    // The count left and the next pointer are checked apart, since they have to move by the same
    // number of arguments.
    EXPECT_EQ(args.count() - cursor.left, c.consumed) << label;
    EXPECT_EQ(cursor.next, args.vector() + c.consumed) << label;
    EXPECT_EQ(cursor.options_ended, c.options_ended_after) << label;
    // Without a match the value is not looked at, so these cases promise nothing about it.
    if (c.matched && c.value_option) {
      if (c.value)
        EXPECT_STREQ(value, c.value) << label;
      else
        EXPECT_EQ(value, nullptr) << label;
    }
  }
}

struct failure_case {
  std::vector<std::string> args;
  int outcome;
  const char *error;
};

TEST_F(CmdlineTest, ErrorsAndEarlyExitsWriteExactMessages) {
  // "nan" is refused although strtof can read it, and 1e99 lies beyond the range of a float.
  // "--open-home" ends parsing at once, so the unknown option or bad value behind it is not
  // reported; after "--" the same word is an ordinary file name. One file is accepted and a second
  // is an error. "--bikes" is still accepted, with or without a number, and prints its notice.
  const failure_case cases[] = {
      {{"--lock-fps="}, cmdline_failed, "Bad arg for --lock-fps\n"},
      {{"--lock-fps", "fast"}, cmdline_failed, "Bad arg for --lock-fps\n"},
      {{"--lock-fps", "nan"}, cmdline_failed, "Bad arg for --lock-fps\n"},
      {{"--erode", "1e99"}, cmdline_failed, "Bad arg for --erode\n"},
      {{"--nosound=1"}, cmdline_failed, "bad option '--nosound=1'\n"},
      {{"-x"}, cmdline_failed, "bad option '-x'\n"},
      {{"a.qzdemo", "--warp", "b.qzdemo"}, cmdline_failed, "Too many files!\n"},
      {{"--", "-a", "-b"}, cmdline_failed, "Too many files!\n"},
      {{"--chase-center", "1,2"}, cmdline_failed, "Bad arg for --chase-center\n"},
      {{"--chase-center", "1,2,"}, cmdline_failed, "Bad arg for --chase-center\n"},
      {{"--chase-center", "1 ,2,3"}, cmdline_failed, "Bad arg for --chase-center\n"},
      {{"--chase-center"}, cmdline_failed, "Bad arg for --chase-center\n"},
      {{"--open-home", "--nosuch", "a", "b"}, cmdline_exit_now, ""},
      {{"--warp", "--open-home", "--lock-fps="}, cmdline_exit_now, ""},
      {{"--", "--open-home"}, cmdline_ok, ""},
      {{"--bikes", "3", "--warp"}, cmdline_ok, "--bikes doesn't do anything anymore\n"},
      {{"--bikes"}, cmdline_ok, "--bikes doesn't do anything anymore\n"},
      {{"--warp", "--"}, cmdline_ok, ""},
      {{}, cmdline_ok, ""},
  };
  for (const failure_case &c : cases) {
    std::string error;
    int outcome = parse(c.args, &error);
    std::string label = c.args.empty() ? "(none)" : c.args[0];
    EXPECT_EQ(outcome, c.outcome) << label;
    // The text must match completely, so the cases with an empty string also prove that nothing
    // was printed.
    EXPECT_EQ(error, c.error) << label;
  }
}

TEST_F(CmdlineTest, EveryNumericOptionRefusesTextAndAMissingValue) {
  // These options stop the parse when their value is unusable. --width, --height, --depth and
  // --rotate-lineup are not in the list because they accept such input without an error, as
  // OptionsSetTheirTargets shows.
  const char *names[] = {"--texture-detail", "--ground-texture-detail",
                         "--roostfrequency", "--erode",
                         "--detail",         "--max-detail-distance",
                         "--lod-scale",      "--lod-bias",
                         "--lock-fps",       "--fake-lag",
                         "--fake-loss",      "--chase-center"};
  for (const char *name : names) {
    std::string expected = std::string("Bad arg for ") + name + "\n";
    std::string error;
    EXPECT_EQ(parse({name, "x", "--warp"}, &error), cmdline_failed) << name;
    EXPECT_EQ(error, expected);
    // With nothing behind the option, the message is the same as for text that is not a number.
    EXPECT_EQ(parse({name}, &error), cmdline_failed) << name;
    EXPECT_EQ(error, expected);
  }
  EXPECT_EQ(options.warp, 0);  // parsing stopped at the bad value
}

// The check gets the parsed options as its argument and reads the globals directly.
struct effect_case {
  std::vector<std::string> args;
  std::function<void(const game_options &)> check;
};

TEST_F(CmdlineTest, OptionsSetTheirTargets) {
  // Several values are expected at the limit when out of range: roost frequency at 0 or 1000, even
  // for 99999999999, which does not fit in 32 bits, and erosion at 0 or 1. Lag is divided by 1000
  // and then limited to 1, so 250 gives 0.25 and 2500 gives 1. "tarvex:" is cut from the front of
  // a host, leaving "host:1234". --max-detail-distance leaves the terrain tolerance at the value
  // from SetUp.
  const effect_case cases[] = {
      {{"--lock-fps=30"}, [](const game_options &o) { EXPECT_EQ(o.lock_fps, 30.0f); }},
      {{"--lock-fps", "30"}, [](const game_options &o) { EXPECT_EQ(o.lock_fps, 30.0f); }},
      {{"--texture-detail", "9"},
       [](const game_options &) {
         // --texture-detail sets the ground level as well, and both are limited to the range 0 to
         // 4.
         EXPECT_EQ(texture_detail, 4);
         EXPECT_EQ(ground_texture_first_level, 4);
       }},
      {{"--texture-detail", "-3"},
       [](const game_options &) {
         EXPECT_EQ(texture_detail, 0);
         EXPECT_EQ(ground_texture_first_level, 0);
       }},
      {{"--ground-texture-detail", "7"},
       [](const game_options &) {
         // The ground option changes its own level and leaves texture_detail at the 1 from SetUp.
         EXPECT_EQ(ground_texture_first_level, 4);
         EXPECT_EQ(texture_detail, 1);
       }},
      {{"--roostfrequency", "5000"},
       [](const game_options &) { EXPECT_EQ(roost_frequency, 1000); }},
      {{"--roostfrequency", "-1"}, [](const game_options &) { EXPECT_EQ(roost_frequency, 0); }},
      {{"--roostfrequency", "99999999999"},
       [](const game_options &) { EXPECT_EQ(roost_frequency, 1000); }},
      {{"--erode", "2.5"}, [](const game_options &) { EXPECT_EQ(roost_erode_scale, 1.0f); }},
      {{"--erode", "-1"}, [](const game_options &) { EXPECT_EQ(roost_erode_scale, 0.0f); }},
      {{"--erode", "0.5"}, [](const game_options &) { EXPECT_EQ(roost_erode_scale, 0.5f); }},
      {{"--detail", "0.5"}, [](const game_options &) { EXPECT_EQ(terrain_lod_tolerance, 0.5f); }},
      {{"--max-detail-distance", "9"},
       [](const game_options &) { EXPECT_EQ(terrain_lod_tolerance, 0.0025f); }},
      {{"--lod-scale", "0"}, [](const game_options &) { EXPECT_EQ(model_lod_scale, 0.000001f); }},
      {{"--lod-scale", "1e9"},
       [](const game_options &) { EXPECT_EQ(model_lod_scale, 1000000.0f); }},
      {{"--lod-bias", "-3"}, [](const game_options &) { EXPECT_EQ(model_lod_bias, -3.0f); }},
      {{"--fake-lag", "2500"}, [](const game_options &o) { EXPECT_EQ(o.fake_lag, 1.0f); }},
      {{"--fake-lag", "250"}, [](const game_options &o) { EXPECT_FLOAT_EQ(o.fake_lag, 0.25f); }},
      {{"--fake-lag", "-5"}, [](const game_options &o) { EXPECT_EQ(o.fake_lag, 0.0f); }},
      {{"--fake-loss", "150"}, [](const game_options &o) { EXPECT_EQ(o.fake_loss, 100); }},
      {{"--fake-loss", "-2"}, [](const game_options &o) { EXPECT_EQ(o.fake_loss, 0); }},
      {{"--connect", "tarvex:host:1234"},
       [](const game_options &) { EXPECT_STREQ(net_connect_host, "host:1234"); }},
      {{"--connect=host"}, [](const game_options &) { EXPECT_STREQ(net_connect_host, "host"); }},
      {{"--connect"}, [](const game_options &) { EXPECT_EQ(net_connect_host, nullptr); }},
      {{"--password", "pw"}, [](const game_options &) { EXPECT_STREQ(net_password, "pw"); }},
      {{"--chase-center", "1, 2,-3.5"},
       [](const game_options &o) {
         // Blanks after a comma are accepted, while the error table shows that a blank before one
         // is refused.
         EXPECT_EQ(o.chase_center[0], 1.0f);
         EXPECT_EQ(o.chase_center[1], 2.0f);
         EXPECT_EQ(o.chase_center[2], -3.5f);
       }},
      {{"--width", "800", "--height", "600"},
       [](const game_options &) {
         EXPECT_EQ(xres, 800);
         EXPECT_EQ(yres, 600);
       }},
      {{"--width", "wide", "--height"},
       [](const game_options &) {
         // Text that is not a number and a missing value both leave the size as it was. --depth
         // differs: "deep" gives 0, and just a missing value keeps the 16.
         EXPECT_EQ(xres, 640);
         EXPECT_EQ(yres, 480);
       }},
      {{"--rotate-lineup", "3", "--rotate-lineup", "x"},
       [](const game_options &o) { EXPECT_EQ(o.lineup_rotation, 3); }},
      {{"--depth", "32"}, [](const game_options &o) { EXPECT_EQ(o.depth, 32); }},
      {{"--depth", "deep"}, [](const game_options &o) { EXPECT_EQ(o.depth, 0); }},
      {{"--depth"}, [](const game_options &o) { EXPECT_EQ(o.depth, 16); }},
      {{"--draw-ping", "off", "--draw-fps", "1", "--draw-time", "2", "--draw-render-stats", "1"},
       [](const game_options &) {
         // "off" is not a number yet turns the ping display off. SetUp starts draw_ping at 1, so
         // the 0 must come from the option.
         EXPECT_EQ(draw_ping, 0);
         EXPECT_EQ(draw_fps, 1);
         EXPECT_EQ(draw_time, 2);
         EXPECT_EQ(render_stats_on, 1);
       }},
      {{"--track", "mytrack", "race.qzdemo"},
       [](const game_options &) {
         // "mytrack" is taken as the value of --track and does not count as a file, so the one
         // remaining word becomes the demo.
         EXPECT_STREQ(track_dir, "mytrack");
         EXPECT_STREQ(demo_play_path, "race.qzdemo");
       }},
      {{"--track"}, [](const game_options &) { EXPECT_EQ(track_dir, nullptr); }},
      {{"--", "-weird.qzdemo"},
       [](const game_options &) { EXPECT_STREQ(demo_play_path, "-weird.qzdemo"); }},
      {{"--record-audio", "mix.raw", "--record-video"},
       [](const game_options &o) {
         EXPECT_STREQ(o.record_audio_path, "mix.raw");
         EXPECT_EQ(o.record_video, 1);
       }},
      {{"--debug"}, [](const game_options &) { EXPECT_EQ(log_verbose, 1); }},
      {{"--super-debug"}, [](const game_options &) { EXPECT_EQ(log_verbose, 2); }},
      {{"--fugly", "--novertexarrays", "--nolearn", "--practice", "--accurate-skip"},
       [](const game_options &) {
         // SetUp gives each of these the opposite value, so a flag that did nothing would fail.
         EXPECT_EQ(flat_shading, 1);
         EXPECT_EQ(immediate_mode, 1);
         EXPECT_EQ(lines_learn, 0);
         EXPECT_EQ(practice_mode, 1);
         EXPECT_EQ(demo_accurate_skip, 1);
       }},
      {{"--nosound", "--warp", "--editor", "--hidden-pause", "--hidden-hud", "--glfinish"},
       [](const game_options &o) {
         // sound_on, show_pause_text and show_hud start at 1 and the other three are switched on,
         // so each check sees a change.
         EXPECT_EQ(o.sound_on, 0);
         EXPECT_EQ(o.warp, 1);
         EXPECT_EQ(o.editor_enabled, 1);
         EXPECT_EQ(o.show_pause_text, 0);
         EXPECT_EQ(o.show_hud, 0);
         EXPECT_EQ(o.glfinish, 1);
       }},
  };
  for (const effect_case &c : cases) {
    // googletest calls SetUp once for the whole test, so each case repeats it. Otherwise
    // "--texture-detail -3" would leave texture_detail at 0 and the ground case after it, which
    // expects 1, would fail.
    SetUp();
    options = game_options{};
    std::string error;
    SCOPED_TRACE(c.args[0]);
    ASSERT_EQ(parse(c.args, &error), cmdline_ok) << error;
    // Silence is required of each case here, including those with unreadable numbers such as
    // "--width wide".
    EXPECT_EQ(error, "");
    c.check(options);
  }
}

TEST_F(CmdlineTest, DefaultsAreMainsBeforeTheCommandLine) {
  std::string error;
  // The command line holds just the program name, so the checks below see the initial values of
  // game_options and the demo path left null by SetUp.
  ASSERT_EQ(parse({}, &error), cmdline_ok);
  EXPECT_EQ(options.sound_on, 1);
  EXPECT_EQ(options.lock_fps, 0.0f);
  EXPECT_EQ(options.depth, 16);
  EXPECT_EQ(options.show_pause_text, 1);
  EXPECT_EQ(options.show_hud, 1);
  EXPECT_EQ(options.chase_center[1], 2.52f);
  EXPECT_EQ(options.chase_center[2], 0.52f);
  EXPECT_EQ(demo_play_path, nullptr);
}

}  // namespace
