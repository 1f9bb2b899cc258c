// The built-in bike definitions: spot values of the table, the lookups by name
// and the menu units.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "data/console.h"
#include "sim/bike.h"

// Hands out a reference into the table itself, not a copy, so the lookup tests can compare the
// address of row(i) with the pointer a lookup returns. There is no range check: the largest index
// used is bike_info_count, the end entry.
static const bike_info &row(int i) { return bike_info_table[i]; }

// The order of the rows is part of what is tested, because other tests address bikes by row
// number: 0 for crf250(2009), 8 for cr125, 10 for rm125. Inserting a bike in the middle would
// shift them all.
TEST(BikeInfoTable, NamesInOrderThenEnd) {
  // Sized by bike_info_count, so a table that grows leaves null names here and the comparison
  // fails, while one that shrinks no longer compiles.
  static const char *const names[bike_info_count] = {
      "crf250(2009)", "kx250f(2009)", "rmz250(2009)", "yz250f(2009)", "crf250(2008)", "kx250f(2008)",
      "rmz250(2008)", "yz250f(2008)", "cr125",        "kx125",        "rm125",        "yz125",
      "125sx",        "crf250(2007)", "kx250f(2007)", "rmz250(2007)", "yz250f(2007)", "yz250f_se(2006)"};
  for (int i = 0; i < bike_info_count; i++) EXPECT_STREQ(row(i).name, names[i]) << i;
  // The table holds one more entry after the last bike, and its null name marks the end.
  EXPECT_EQ(row(bike_info_count).name, nullptr);
}

// Ratios are indexed from zero, so fifth gear is gear_ratios[4]. A sixth ratio of -1 means the
// bike has no sixth gear, as on row 0; row 9 has one with ratio 1.
TEST(BikeInfoTable, GearingSpotValues) {
  struct gearing_case {
    int row;
    float primary, front, rear, first, fifth, sixth;
  };
  static const gearing_case cases[] = {
      {0, 3.166667f, 13, 51, 2.142857f, 1.041667f, -1},  {1, 3.35f, 13, 48, 2.142857f, 1.052632f, -1},
      {2, 3.210526f, 13, 48, 2.153846f, 1.090909f, -1},  {3, 3.352941f, 13, 48, 2.142857f, 1.041667f, -1},
      {6, 3.210526f, 13, 48, 2.153846f, 1.090909f, -1},  {8, 3.15f, 13, 52, 2.357143f, 1.133333f, -1},
      {9, 3.2f, 13, 51, 2.384615f, 1.125f, 1},           {10, 3.368421f, 12, 50, 2.071429f, 1.052632f, 0.95f},
      {11, 3.368421f, 13, 48, 2.384615f, 1.2f, 1.095238f}, {12, 3.043478f, 13, 50, 2.461539f, 1.210526f, 1.090909f},
      {17, 3.352941f, 13, 48, 2.142857f, 1.041667f, -1},
  };
  for (const gearing_case &c : cases) {
    const bike_info &r = row(c.row);
    // Exact comparison works because both sides are the same float constants, stored and not
    // calculated.
    EXPECT_EQ(r.primary_ratio, c.primary) << c.row;
    EXPECT_EQ(r.countershaft_teeth, c.front) << c.row;
    EXPECT_EQ(r.rear_sprocket_teeth, c.rear) << c.row;
    EXPECT_EQ(r.gear_ratios[0], c.first) << c.row;
    EXPECT_EQ(r.gear_ratios[4], c.fifth) << c.row;
    EXPECT_EQ(r.gear_ratios[5], c.sixth) << c.row;
  }
}

TEST(BikeInfoTable, EngineClassValues) {
  for (int i = 0; i < bike_info_count; i++) {
    const bike_info &r = row(i);
    // Rows 8 to 12 are the 125s; the masses, shift thresholds and sample set depend only on this
    // split.
    bool two_stroke = i >= 8 && i <= 12;
    EXPECT_EQ(r.frame_mass, two_stroke ? 3.65375f : 4.24f) << i;
    EXPECT_EQ(r.fork_mass, two_stroke ? 0.7396875f : 0.703125f) << i;
    EXPECT_EQ(r.swingarm_mass, two_stroke ? 0.541875f : 0.504375f) << i;
    EXPECT_EQ(r.shift_down_rpm, two_stroke ? 9400 : 8000) << i;
    EXPECT_EQ(r.shift_up_rpm, two_stroke ? 12000 : 12500) << i;
    EXPECT_EQ(r.sample_set, two_stroke ? 1 : 0) << i;
    // Row 10 also lies in the two-stroke range, so its own value has to be tested for first.
    EXPECT_EQ(r.engine_sound_value, i == 10 ? 13750 : two_stroke ? 12750 : 13250) << i;
  }
}

TEST(BikeInfoTable, SharedChassis) {
  for (int i = 0; i < bike_info_count; i++) {
    const bike_info &r = row(i);
    EXPECT_EQ(r.front.position[1], 1.09f);
    EXPECT_EQ(r.front.ring_radius, 0.8333333f);
    EXPECT_EQ(r.rear.position[2], 6);
    EXPECT_EQ(r.rear.rim_mass, 0.46875f);
    EXPECT_EQ(r.rear.hub_mass, 0.3125f);
    EXPECT_EQ(r.swingarm_pivot[1], 1.58f);
    EXPECT_EQ(r.fork_spring[1], 698.84772f);
    EXPECT_EQ(r.shock_spring[0], 2217.4976f);
    EXPECT_EQ(r.shock_preload[1], 0.0275f);
    EXPECT_EQ(r.engine_inertia, 0.0048828125f);
    EXPECT_EQ(r.rider_mass, 4.6875f);
    EXPECT_EQ(r.hip_points[1][2], 0.6706067f);
    EXPECT_EQ(r.limb_lengths[3], 1.701f);
    // Once this holds for each row, the pose values read from row 0 below stand for all of them. A
    // mismatch ends the test before they are read.
    ASSERT_EQ(r.rest_pose, row(0).rest_pose);
  }
  EXPECT_EQ(row(0).rest_pose[0][0], -1.456f);
  EXPECT_EQ(row(0).rest_pose[5][1], -2.208f);
  EXPECT_EQ(row(0).rest_pose[8][0], 0);
}

// Closed torque turns negative as the revs rise, which is the engine braking; open torque is the
// drive. Entry 8 of row 0, with -3 and 5, is the pair that the throttle blending test mixes at
// 4000 rpm.
TEST(BikeInfoTable, TorqueTables) {
  struct torque_case {
    int row, entry;
    float closed, open;
  };
  // Several cases sit on both sides of the point where the drive ends: row 0 still gives 13.97 at
  // entry 27 and 0 at entry 28, while row 4 is already at 0 at entry 27.
  static const torque_case cases[] = {
      {0, 0, 2, 5},       {0, 3, 0, 5},         {0, 4, -1, 5},       {0, 5, -1, 5},     {0, 6, -2, 5},
      {0, 8, -3, 5},      {0, 10, -4, 13.8f},   {0, 27, -12, 13.97f}, {0, 28, -13, 0},   {0, 29, -13, -1},
      {0, 30, -14, -2},   {0, 31, -14, -2},     {0, 49, -23, -11},   {4, 27, -12, 0},   {4, 28, -13, -1},
      {8, 4, -1, 5},      {8, 5, -1.2f, 5},     {8, 8, -1.8f, 7},    {8, 14, -3.33f, 11.4046f},
      {8, 18, -6, 14.7643f}, {8, 20, -8, 15.9664f}, {8, 21, -9, 15.9064f}, {8, 26, -12, 0},       {10, 9, -2, 7.0028f}, {10, 28, -13, -1},
      {12, 49, -23, -11}, {17, 11, -4, 9},      {16, 11, -4, 9},
  };
  for (const torque_case &c : cases) {
    EXPECT_EQ(row(c.row).closed_torque[c.entry], c.closed) << c.row << " " << c.entry;
    EXPECT_EQ(row(c.row).open_torque[c.entry], c.open) << c.row << " " << c.entry;
  }
}

// Row 17 shares the yz250f fork model but has graphics of its own, and the rider's parts on row 5
// have names that belong to no bike.
TEST(BikeInfoTable, PartFiles) {
  EXPECT_STREQ(row(0).frame_model_name, "@crf250_frame.km");
  EXPECT_STREQ(row(0).graphics_texture_name, "@crf250.png");
  EXPECT_STREQ(row(0).front_plate_model_name, "@crf250_front_plate.km");
  EXPECT_STREQ(row(12).swingarm_model_name, "@125sx_swingarm.km");
  EXPECT_STREQ(row(12).side_plates_model_name, "@125sx_side_plates.km");
  EXPECT_STREQ(row(17).fork_lower_model_name, "@yz250f_fork_lower.km");
  EXPECT_STREQ(row(17).graphics_texture_name, "@yz250f_se.png");
  EXPECT_STREQ(row(5).rider_shape_name, "@generic_rider.shp");
  EXPECT_STREQ(row(5).helmet_texture_name, "@rider_head.png");
  EXPECT_STREQ(row(5).gear_texture_name, "@rider_body.png");
  EXPECT_STREQ(row(5).rider_plate_model_name, "@rider_plate.km");
}

// A match needs the whole name in the same case: neither a prefix nor capitals will do. Failure is
// a null pointer, and a null name is a permitted argument.
TEST(BikeInfoFind, ExactNamesOnly) {
  EXPECT_EQ(bike_info_find("rm125"), &row(10));
  EXPECT_EQ(bike_info_find("yz250f_se(2006)"), &row(17));
  EXPECT_EQ(bike_info_find("RM125"), nullptr);
  EXPECT_EQ(bike_info_find("rm12"), nullptr);
  EXPECT_EQ(bike_info_find(""), nullptr);
  EXPECT_EQ(bike_info_find(nullptr), nullptr);
}

// The write index points at the slot to be filled next, so the newest line is one before it.
// Adding the line count first keeps the sum from going negative: index 0 gives the last slot,
// index 5 gives slot 4.
static std::string newest_console_line() {
  int i = (console_lines.write_index + console_line_count - 1) % console_line_count;
  return console_lines.lines[i];
}

TEST(BikeInfoChoose, SubstitutesAndSaysSo) {
  struct choose_case {
    const char *asked;
    int row;
    const char *line;  // null: no console line
  };
  // The unknown names that contain 125 get row 8 and the other gets row 1. In the last case the
  // message cuts the name to 20 characters, which drops the 125, yet row 8 is still chosen, so the
  // choice looks at the full name.
  static const choose_case cases[] = {
      {"kx250f(2008)", 5, nullptr},
      {"kx125x", 8, "bike info for 'kx125x' not found using 'cr125' instead"},
      {"ktm450", 1, "bike info for 'ktm450' not found using 'kx250f(2009)' instead"},
      {"a-very-long-bike-name-indeed-125", 8, "bike info for 'a-very-long-bike-nam' not found using 'cr125' instead"},
  };
  for (const choose_case &c : cases) {
    // Taken before the call, so that a known name can be shown to add no console line.
    int before = console_lines.write_index;
    EXPECT_EQ(bike_info_choose(c.asked), &row(c.row)) << c.asked;
    if (c.line) {
      EXPECT_EQ(newest_console_line(), c.line);
    } else {
      EXPECT_EQ(console_lines.write_index, before) << c.asked;
    }
  }
}

// A setting runs from 0 to 1 and picks a point between the two ends of a range; 2 counts as 1 and
// -1 as 0. The fork's spring factor is half the shock's: 510.69641 becomes 0.38 kg/mm, and the
// shock's 4031.814 becomes 6. Lengths are stored in feet, hence 304.8.
TEST(BikeInfoUnits, MenuUnitsClampTheSetting) {
  const bike_info *r = &row(0);
  EXPECT_FLOAT_EQ(bike_info_fork_spring_kgmm(r, 0), 510.69641f * 0.0007440819724087572f);
  EXPECT_FLOAT_EQ(bike_info_fork_spring_kgmm(r, 2), 698.84772f * 0.0007440819724087572f);
  EXPECT_FLOAT_EQ(bike_info_fork_preload_mm(r, 1), 0.08333334f * 304.8f);
  EXPECT_FLOAT_EQ(bike_info_fork_oil_mm(r, -1), 0.4166667f * 304.8f);
  // The oil range runs downward, from 0.4166667 at setting 0 to 0.25 at 1, so the middle is 0.3333
  // ft or 101.6 mm.
  EXPECT_FLOAT_EQ(bike_info_fork_oil_mm(r, 0.5f), (0.4166667f + 0.25f) / 2 * 304.8f);
  EXPECT_FLOAT_EQ(bike_info_shock_spring_kgmm(r, 1), 4031.814f * 0.0014881639448175144f);
  EXPECT_FLOAT_EQ(bike_info_shock_preload_mm(r, 1), 0.0275f * 304.8f);
  EXPECT_EQ(bike_info_front_sprocket(&row(10)), 12);
  EXPECT_EQ(bike_info_rear_sprocket(&row(10)), 50);
}
