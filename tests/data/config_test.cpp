// "@config": the default file, reading and writing every kind of setting, the
// lines that must be refused, and the stability presets.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "data/config.h"
#include "data/util.h"
#include "platform/vemo_input.h"
#include "test_support.h"

// The file a first run writes: every key of the table with its compiled default.
// The texture and video-mode lists are built by the game at start-up, so here they
// have no option to name.
static const char golden_defaults[] = R"(xres=640
yres=480
draw_fps=0
draw_time=0
draw_ping=1
spy=0
record=No
skill=Novice
minutes=0.000000
laps=5.000000
slot00=Empty
slot01=Empty
slot02=Empty
slot03=Empty
slot04=Empty
slot05=Empty
slot06=Empty
slot07=Empty
slot08=Empty
slot09=Empty
slot10=Empty
slot11=Empty
slot12=Empty
slot13=Empty
slot14=Empty
slot15=Empty
slot16=Empty
slot17=Robot
slot18=Robot
slot19=Human
slot20=Robot
slot21=Robot
slot22=Robot
slot23=Empty
slot24=Empty
slot25=Empty
slot26=Empty
slot27=Empty
slot28=Empty
slot29=Empty
slot30=Empty
slot31=Empty
slot32=Empty
slot33=Empty
slot34=Empty
slot35=Empty
slot36=Empty
slot37=Empty
slot38=Empty
slot39=Empty
ghost_fade_distance=10.000000
time_trial_abort=Yes
bike=crf250(2009)
name=Joe Motocross
number=999
rider_texture=
head_texture=
bike_texture=
wheel_texture=
stability=100.000000
leveling=20.000000
roll_damping=60.000000
roll_limit_angle=45.000000
roll_limit_factor=10.000000
steering_damping=45.000000
steering_strength=75.000000
max_steering_force=400.000000
direct_steering=1.000000
slow_damping_speed=40.000000
slow_damping_factor=2.000000
land_damping_falloff=0.250000
land_damping_factor=2.000000
arcade=Yes
front_brake=Antilock
rear_brake=Normal
stop_wheelies=No
auto_shift=Yes
auto_dab=Yes
sticky_dab=No
reverse_steering=Yes
lean_indicator=Yes
auto_clutch_rpms=5000.000000
brake_torque=250.000000
rear_brake_torque=250.000000
max_dab_speed=20.000000
front_sprocket_adjustment=0.000000
rear_sprocket_adjustment=0.000000
fork_compression_adjustment=50.000000
fork_rebound_adjustment=50.000000
fork_spring_rate_adjustment=50.000000
fork_preload_adjustment=50.000000
fork_oil_level_adjustment=50.000000
shock_compression_adjustment=50.000000
shock_rebound_adjustment=50.000000
shock_spring_rate_adjustment=50.000000
shock_preload_adjustment=50.000000
rider_yspring=50.000000
rider_ydamping=50.000000
rider_zspring=50.000000
rider_zdamping=50.000000
rider_mass_distribution=0.330000
video_mode=
server_name=localhost
server_name_hist00=
server_name_hist01=
server_name_hist02=
server_name_hist03=
server_name_hist04=
server_name_hist05=
server_name_hist06=
server_name_hist07=
server_name_hist08=
server_name_hist09=
server_name_hist10=
server_name_hist11=
server_name_hist12=
server_name_hist13=
server_name_hist14=
server_name_hist15=
ground_detail=50.000000
ground_texture_detail=9.000000
ground_texture_dim=128x128
ground_mipmaps=No
use_fbo=No
use_shader=No
roost_density=250.000000
lens_flare=Yes
hide_rider=No
rigid_camera=No
model_detail=50.000000
model_texture_detail=9.000000
fov=110.000000
first_person_height=0.000000
first_person_angle=0.000000
volume=10.000000
playback_mode=Playback Only
billboard_optimize_lookahead=8
throttle_key=(k)x
front_brake_key=(k)c
rear_brake_key=(k)v
left_key=(k)left
right_key=(k)right
clutch_key=(k)z
upshift_key=(k)up
downshift_key=(k)down
dab_key=(k)right ctrl
back_up_key=(k)b
lean_forward_key=(k)n
lean_backward_key=(k)m
pause_key=(k)pause
step_key=(k).
rewind_key=(k)\
skip_key=(k)/
prev_key=(k)[
next_key=(k)]
console_key=(k)t
screenshot_key=(k)s
)";

static std::string home_config() { return test_xdg_data + "/Tarvex/config"; }

static std::string saved_config() {
  config_save();
  return test_read_file(home_config());
}

static void load_config(const std::string &text) {
  test_write_file(home_config(), text);
  config_load();
}

// The line that config_save writes for key.
static std::string saved_line(const std::string &key) {
  std::istringstream lines(saved_config());
  for (std::string line; std::getline(lines, line);)
    if (line.compare(0, key.size() + 1, key + "=") == 0) return line;
  return "(no line for " + key + ")";
}

TEST(Config, MissingFileLeavesTheDefaultsAndTheyWriteTheGoldenFile) {
  config_load();
  EXPECT_EQ(saved_config(), golden_defaults);
}

TEST(Config, DefaultFileHoldsEveryKeyOfTheTableOnce) {
  // 81 settings, 40 gates, 16 history entries and 20 bindings.
  const size_t table_keys = 81 + gate_count + server_history_count + 20;
  std::istringstream lines(saved_config());
  std::vector<std::string> keys;
  for (std::string line; std::getline(lines, line);) keys.push_back(line.substr(0, line.find('=')));
  EXPECT_EQ(keys.size(), table_keys);
  std::sort(keys.begin(), keys.end());
  EXPECT_EQ(std::unique(keys.begin(), keys.end()), keys.end());
}

TEST(Config, EveryKindSurvivesARoundTrip) {
  std::string text = golden_defaults;
  const char *const changes[][2] = {
      {"xres=640", "xres=-1024"},
      {"laps=5.000000", "laps=12.500000"},
      {"slot05=Empty", "slot05=Robot (4 stroke)"},
      {"slot39=Empty", "slot39=Human"},
      {"bike=crf250(2009)", "bike=yz125"},
      {"name=Joe Motocross", "name= Ann = Lee "},
      {"number=999", "number=7"},
      {"stability=100.000000", "stability=50.000000"},
      {"roll_damping=60.000000", "roll_damping=12.000000"},
      {"rear_sprocket_adjustment=0.000000", "rear_sprocket_adjustment=-2.000000"},
      {"server_name_hist00=", "server_name_hist00=race.example:19801"},
      {"server_name_hist15=", "server_name_hist15=last"},
      {"playback_mode=Playback Only", "playback_mode=Race Against"},
      {"throttle_key=(k)x", "throttle_key=(0.062500,0.937500)pad axis 1"},
      {"dab_key=(k)right ctrl", "dab_key=(k)Joystick1 button 3"},
  };
  for (const auto &change : changes) {
    size_t at = text.find(std::string(change[0]) + "\n");
    ASSERT_NE(at, std::string::npos) << change[0];
    text.replace(at, strlen(change[0]), change[1]);
  }
  load_config(text);
  EXPECT_EQ(saved_config(), text);
  EXPECT_STREQ(binding_throttle.axis_name, "pad axis 1");
  EXPECT_EQ(binding_throttle.key_name, nullptr);
  EXPECT_FLOAT_EQ(binding_throttle.axis_max, 0.9375f);
}

struct line_case {
  std::string file;      // the file's text
  std::string expected;  // the line config_save then writes for the key
};

// Each case first sets a known value, so the cases do not depend on each other.
static const line_case line_cases[] = {
    {"laps=99\n", "laps=50.000000"},
    {"laps=-3\n", "laps=0.000000"},
    {"laps=7\nlaps=abc\n", "laps=7.000000"},
    {"laps=7\nlaps=\n", "laps=7.000000"},
    {"laps=2.5x\n", "laps=2.500000"},
    {"laps=7\n laps=3\n", "laps=7.000000"},
    {"laps=7\nLaps=3\n", "laps=7.000000"},
    {"laps=7\nlaps 3\n", "laps=7.000000"},
    {"laps=7\n" + std::string(1023, 'x') + "laps=9\n", "laps=9.000000"},
    {"rider_mass_distribution=0\n", "rider_mass_distribution=0.330000"},
    {"xres=800\nxres=wide\n", "xres=800"},
    {"xres=800\nxres=99999999999\n", "xres=800"},
    {"xres= 1024px\n", "xres=1024"},
    {"spy=-7\n", "spy=-7"},
    {"record=Yes\nrecord=yes\n", "record=Yes"},
    {"record=Yes\nrecord=Maybe\n", "record=Yes"},
    {"record=No\r\nrecord=Yes\r\r\n", "record=Yes"},
    {"bike=kx250f\n", "bike=kx250f(2008)"},
    {"bike=rm125\nbike=crf250(2007)\n", "bike=crf250(2007)"},
    {"bike=rm125\nbike=yz250\n", "bike=rm125"},
    {"slot17=Robot\nslot17=Nobody\n", "slot17=Robot"},
    {"slot39=Robot (2 stroke)\n", "slot39=Robot (2 stroke)"},
    {"name=Bob\r\n", "name=Bob"},
    {"name=" + std::string(70, 'n') + "\n", "name=" + std::string(63, 'n')},
    {"number=12345\n", "number=123"},
    {"server_name_hist03=abc\nserver_name_hist03=" + std::string(127, 'h') + "\n",
     "server_name_hist03=abc"},
    {"server_name_hist03=" + std::string(126, 'h') + "\n", "server_name_hist03=" + std::string(126, 'h')},
    {"server_name=" + std::string(130, 's') + "\n", "server_name=" + std::string(127, 's')},
    {"throttle_key=(k)x\n", "throttle_key=(k)x"},
    {"throttle_key=x\n", "throttle_key=(k)x"},
    {"throttle_key=  (k)q\n", "throttle_key=(k)q"},
    {"throttle_key=(0.2,0.9)joy axis 1\n", "throttle_key=(0.200000,0.900000)joy axis 1"},
    {"throttle_key=(a,b)x\n", "throttle_key=(k)(a,b)x"},
    {"stability=50\n", "roll_damping=65.000000"},
    {"stability=50\n", "roll_limit_angle=42.500000"},
    {"stability=50\nroll_damping=12\n", "roll_damping=12.000000"},
    {"stability=100\nroll_damping=12\nstability=abc\n", "roll_damping=80.000000"},
    {"stability=0\n", "slow_damping_factor=1.000000"},
    {"stability=100\n", "direct_steering=0.000000"},
};

TEST(Config, EachLineIsReadOrRefusedByItsRule) {
  for (const line_case &c : line_cases) {
    load_config(c.file);
    EXPECT_EQ(saved_line(c.expected.substr(0, c.expected.find('='))), c.expected) << c.file;
  }
}

TEST(Config, NonFiniteNumbersAreRefusedLikeUnreadableOnes) {
  for (const char *bad : {"nan", "NAN", "-nan", "nan(7)", "inf", "-inf", "INFINITY", "1e39", "-1e39"}) {
    load_config(std::string("laps=7\nlaps=") + bad + "\n");
    EXPECT_EQ(saved_line("laps"), "laps=7.000000") << bad;
    // A refused stability value still applies the preset of the value it keeps.
    load_config(std::string("stability=50\nroll_damping=1\nstability=") + bad + "\n");
    EXPECT_EQ(saved_line("stability"), "stability=50.000000") << bad;
    EXPECT_EQ(saved_line("roll_damping"), "roll_damping=65.000000") << bad;
    load_config(std::string("throttle_key=(") + bad + ",1)pad axis 0\n");
    EXPECT_EQ(saved_line("throttle_key"), std::string("throttle_key=(k)(") + bad + ",1)pad axis 0") << bad;
    load_config(std::string("throttle_key=(0,") + bad + ")pad axis 0\n");
    EXPECT_EQ(binding_throttle.axis_name, nullptr) << bad;
  }
}

struct binding_case {
  const char *value;
  const char *key_name;   // expected, or null
  const char *axis_name;  // expected, or null
  float min, max;         // expected axis range
};

static const binding_case binding_cases[] = {
    {"(k)x", "x", nullptr, 0, 1},
    {"x", "x", nullptr, 0, 1},
    {" \t(k)right ctrl", "right ctrl", nullptr, 0, 1},
    {"(k)", "", nullptr, 0, 1},
    {"(k) ", " ", nullptr, 0, 1},
    {"(0.2,0.9)pad axis 1", nullptr, "pad axis 1", 0.2f, 0.9f},
    {"(-0.0625, -0.9375)pad axis 0", nullptr, "pad axis 0", -0.0625f, -0.9375f},
    {"(0.2,0.9", "(0.2,0.9", nullptr, 0, 1},
    {"(0.2;0.9)pad", "(0.2;0.9)pad", nullptr, 0, 1},
    {"(a,b)x", "(a,b)x", nullptr, 0, 1},
    {"x(0.2,0.9)", "x(0.2,0.9)", nullptr, 0, 1},
};

TEST(Config, ParseBindingTakesAKeyOrAnAxisAndClearsTheRest) {
  for (const binding_case &c : binding_cases) {
    control_binding binding = {"Test", "old", 77, "old axis", nullptr, 5, 6, {}};
    EXPECT_EQ(config_parse_binding(&binding, c.value), 1);
    EXPECT_EQ(binding.key_code, 0) << c.value;
    if (c.key_name)
      EXPECT_EQ(binding.key_name, str_intern(c.key_name)) << c.value;
    else
      EXPECT_EQ(binding.key_name, nullptr) << c.value;
    if (c.axis_name)
      EXPECT_EQ(binding.axis_name, str_intern(c.axis_name)) << c.value;
    else
      EXPECT_EQ(binding.axis_name, nullptr) << c.value;
    EXPECT_FLOAT_EQ(binding.axis_min, c.min) << c.value;
    EXPECT_FLOAT_EQ(binding.axis_max, c.max) << c.value;
  }
}

TEST(Config, BindingWithNeitherKeyNorAxisIsNotWritten) {
  binding_throttle.key_name = nullptr;
  binding_throttle.axis_name = nullptr;
  EXPECT_EQ(saved_line("throttle_key"), "(no line for throttle_key)");
  EXPECT_EQ(saved_line("front_brake_key"), "front_brake_key=(k)c");
}

TEST(Config, DefaultKeyNamesNameTheirKeys) {
  const struct {
    const control_binding *binding;
    int32_t code;
  } keys[] = {
      {&binding_throttle, 0x102D},   {&binding_front_brake, 0x102E}, {&binding_rear_brake, 0x102F},
      {&binding_left, 0x114B},       {&binding_right, 0x114D},       {&binding_clutch, 0x102C},
      {&binding_upshift, 0x1148},    {&binding_downshift, 0x1150},   {&binding_dab, 0x111D},
      {&binding_back_up, 0x1030},    {&binding_lean_forward, 0x1031}, {&binding_lean_backward, 0x1032},
      {&binding_pause, 0x1045},      {&binding_step, 0x1034},        {&binding_rewind, 0x102B},
      {&binding_skip, 0x1035},       {&binding_prev, 0x101A},        {&binding_next, 0x101B},
      {&binding_console, 0x1014},    {&binding_screenshot, 0x101F},
  };
  for (const auto &key : keys) {
    int32_t code = 0;
    EXPECT_EQ(vemo_key_parse(nullptr, &code, key.binding->key_name), 1) << key.binding->label;
    EXPECT_EQ(code, key.code) << key.binding->label;
  }
}

TEST(Config, SaveThatCannotCreateTheFileWritesNothing) {
  // A folder in the way of "config" in every data folder.
  mkdir((test_xdg_data + "/Tarvex").c_str(), 0755);
  ASSERT_EQ(mkdir(home_config().c_str(), 0755), 0);
  ASSERT_EQ(mkdir((test_qz_home + "/config").c_str(), 0755), 0);
  config_save();
  config_load();
  EXPECT_EQ(saved_line("laps"), "(no line for laps)");
}

TEST(StabilityPreset, InterpolatesBetweenTheRowsOfThePresetTable) {
  const struct {
    int stability;
    int row;
    double roll_damping, roll_limit_angle, land_damping_falloff;
  } cases[] = {
      {0, 0, 40, 90, 0},      {10, 0, 45, 67.5, 0.0625}, {20, 1, 50, 45, 0.125}, {50, 2, 65, 42.5, 0.25},
      {90, 4, 77.5, 35, 0.25}, {100, 4, 80, 35, 0.25},    {-5, 0, 40, 90, 0},     {250, 4, 80, 35, 0.25},
  };
  for (const auto &c : cases) {
    EXPECT_EQ(stability_apply_preset(c.stability), c.row) << c.stability;
    EXPECT_NEAR(setting_roll_damping.value, c.roll_damping, 1e-9) << c.stability;
    EXPECT_NEAR(setting_roll_limit_angle.value, c.roll_limit_angle, 1e-9) << c.stability;
    EXPECT_NEAR(setting_land_damping_falloff.value, c.land_damping_falloff, 1e-9) << c.stability;
  }
  // Presets are stored as they are, outside a setting's own bounds too.
  stability_apply_preset(0);
  EXPECT_EQ(setting_roll_limit_factor.value, 0.0);
  EXPECT_EQ(setting_slow_damping_factor.value, 1.0);
}
