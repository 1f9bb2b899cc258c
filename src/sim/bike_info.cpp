// The built-in bike definitions: eighteen rows sharing one chassis, differing
// in engine class (250 four-stroke or 125 two-stroke), gearing, torque curve
// and the model files they are drawn with.
#include "sim/bike.h"

// What sets one row apart from the others.
struct bike_row_spec {
  const char *name;
  const char *frame_model;
  const char *graphics_texture;
  const char *fork_upper_model;
  const char *fork_lower_model;
  const char *swingarm_model;
  const char *side_plates_model;
  const char *front_plate_model;
  // Besides marking the class, this picks the closed-throttle curve, the frame, fork and swingarm
  // masses, the shift points and the sample set.
  int two_stroke;               // a 125 row
  float engine_sound_value;
  float primary_ratio;
  float countershaft_teeth;
  float rear_sprocket_teeth;
  // An entry that is not above zero means the gear does not exist. bike_auto_shift_gear steps down
  // past such entries, so missing gears belong at the end: shifting up from index 4 on a
  // five-speed reaches index 5, finds -1 and returns to 4.
  float gear_ratios[bike_gear_count];
  // The torque tables have one point per 500 rpm, so these 21 values land at indices 8 to 28: 4000
  // * 0.002 is 8 and 14000 * 0.002 is 28. Leaving values out would silently fill the end of the
  // curve with zeros.
  float open_torque_mid[21];    // full-throttle torque at 4000, 4500 ... 14000 rpm
};

// Files of a model stem, in bike_row_spec order from frame_model on.
#define BIKE_FILES(stem, texture)                                                                    \
  "@" stem "_frame.km", texture, "@" stem "_fork_upper.km", "@" stem "_fork_lower.km",            \
      "@" stem "_swingarm.km", "@" stem "_side_plates.km", "@" stem "_front_plate.km"
// For rows whose graphics texture shares the model stem. A row that borrows another bike's models
// but has its own texture uses BIKE_FILES directly, as yz250f_se(2006) does.
#define BIKE_STEM(stem) BIKE_FILES(stem, "@" stem ".png")

// Five-speed box: the -1 fills the sixth slot and marks it as absent.
static constexpr float gears_crf250[6] = {2.142857f, 1.75f, 1.45f, 1.227273f, 1.041667f, -1};
static constexpr float gears_kx250f[6] = {2.142857f, 1.785714f, 1.444444f, 1.2f, 1.052632f, -1};
static constexpr float gears_rmz250[6] = {2.153846f, 1.764706f, 1.470588f, 1.238095f, 1.090909f, -1};

// An array member cannot be initialised from another array, so the shared ratios are spelled out
// element by element. The argument must be an array of at least six.
#define GEARS(g) {g[0], g[1], g[2], g[3], g[4], g[5]}

// Must have static storage: each row keeps only a pointer to these points, and a constexpr table
// can hold addresses of static objects but not of locals.
static constexpr float rest_pose_points[9][3] = {
    {-1.456f, 0.875f, 0.01f}, {1.456f, 0.875f, 0.01f},  {-0.556f, 0.875f, 0.01f},
    {0.556f, 0.875f, 0.01f},  {-0.269f, -2.208f, 0.01f}, {0.269f, -2.208f, 0.01f},
    {-0.269f, -0.88f, 0.01f}, {0.269f, -0.88f, 0.01f},   {0, -0.88f, 0.01f},
};

// Closed-throttle torque of the 125 rows up to 10000 rpm; the 250 rows share its first four.
static constexpr float closed_torque_start[21] = {2,     1,  0,     0,    -1,    -1.2f, -1.4f,
                                                    -1.6f, -1.8f, -2,  -2.25f, -2.5f, -2.75f, -3,
                                                    -3.33f, -3.67f, -4, -5,   -6,    -7,    -8};

// Used by both yz250f(2007) and yz250f_se(2006), so a change here alters the two together.
static constexpr float open_torque_yz250f_2007[21] = {5,     5,     5,     9,     13,    15,    17.4f,
                                                      18.2f, 18.3f, 18.3f, 17.7f, 17.6f, 17.2f, 16.7f,
                                                      16.1f, 15.3f, 14.5f, 13.4f, 12.7f, 0,     -1};

// Expands a 21-point curve for the same reason as GEARS; the element count has to follow
// open_torque_mid.
#define OPEN_TORQUE(t)                                                                              \
  {t[0],  t[1],  t[2],  t[3],  t[4],  t[5],  t[6],  t[7],  t[8],  t[9], t[10],                      \
   t[11], t[12], t[13], t[14], t[15], t[16], t[17], t[18], t[19], t[20]}

// Fields are matched by position, and the file macros supply the seven strings from frame_model to
// front_plate_model. Row order carries over unchanged into bike_info_table, so inserting a row in
// the middle shifts the index of each later bike.
static constexpr bike_row_spec bike_row_specs[bike_info_count] = {
    {"crf250(2009)", BIKE_STEM("crf250"), 0, 13250, 3.166667f, 13, 51, GEARS(gears_crf250),
     {5, 5, 13.8f, 15.3f, 16.3f, 17.76f, 19.1f, 19.9f, 20.27f, 20.39f, 20.23f, 19.99f, 19.21f, 18.69f,
      18.23f, 17.21f, 16.61f, 15.92f, 15.21f, 13.97f, 0}},
    {"kx250f(2009)", BIKE_STEM("kx250f"), 0, 13250, 3.35f, 13, 48, GEARS(gears_kx250f),
     {5, 5, 14.54f, 13.72f, 16.03f, 17.62f, 18.9f, 19.62f, 19.79f, 19.55f, 19.28f, 18.89f, 18.52f,
      18.04f, 17.24f, 16.68f, 16.16f, 15.49f, 14.61f, 13.58f, 0}},
    {"rmz250(2009)", BIKE_STEM("rmz250"), 0, 13250, 3.210526f, 13, 48, GEARS(gears_rmz250),
     {5, 5, 13.75f, 13.68f, 16.18f, 17.42f, 18.45f, 19.49f, 20.15f, 20.24f, 19.8f, 19.18f, 18.55f,
      17.97f, 17.42f, 16.85f, 15.97f, 15.27f, 14.45f, 13.23f, 0}},
    {"yz250f(2009)", BIKE_STEM("yz250f"), 0, 13250, 3.352941f, 13, 48, GEARS(gears_crf250),
     {5, 5, 13.83f, 15.13f, 16.52f, 18.15f, 19.3f, 19.83f, 20, 20.07f, 19.92f, 19.61f, 19.2f, 18.72f,
      18.06f, 17.17f, 16.99f, 16.31f, 15.48f, 14.44f, 0}},
    {"crf250(2008)", BIKE_STEM("crf250"), 0, 13250, 3.166667f, 13, 51, GEARS(gears_crf250),
     {5, 5, 12.5f, 14.3f, 14.2f, 15.2f, 16.4f, 17.9f, 18.5f, 18.8f, 19, 19.1f, 18.3f, 17.9f, 17.4f,
      16.7f, 15.6f, 14.8f, 13.9f, 0, -1}},
    {"kx250f(2008)", BIKE_STEM("kx250f"), 0, 13250, 3.35f, 13, 48, GEARS(gears_kx250f),
     {5, 5, 13.2f, 13.8f, 14.8f, 16.1f, 17.4f, 18.5f, 18.8f, 19, 18.8f, 18.7f, 18.3f, 17.9f, 17,
      16.3f, 15.1f, 14.3f, 13.2f, 0, -1}},
    {"rmz250(2008)", BIKE_STEM("rmz250"), 0, 13250, 3.210526f, 13, 48, GEARS(gears_rmz250),
     {5, 5, 13.1f, 14.8f, 15.2f, 16.3f, 17.2f, 18.4f, 19, 19.3f, 18.9f, 18.4f, 17.9f, 17.4f, 16.6f,
      16.2f, 15.5f, 14.7f, 14, 0, -1}},
    {"yz250f(2008)", BIKE_STEM("yz250f"), 0, 13250, 3.352941f, 13, 48, GEARS(gears_crf250),
     {5, 5, 12, 12.7f, 13.7f, 15.4f, 17.5f, 18.6f, 18.9f, 19, 18.9f, 18.3f, 18.1f, 17.7f, 16.8f,
      15.8f, 14.9f, 14, 13, 0, -1}},
    {"cr125", BIKE_STEM("cr125"), 1, 12750, 3.15f, 13, 52,
     {2.357143f, 1.866667f, 1.578947f, 1.294118f, 1.133333f, -1},
     {7, 7, 9.4538f, 10.2177f, 10.3292f, 10.6658f, 11.4046f, 12.465f, 13.2616f, 14.1498f, 14.7643f,
      15.8116f, 15.9664f, 15.9064f, 15.7563f, 15.117f, 12.7364f, 2.1008f, 0, 0, -1}},
    {"kx125", BIKE_STEM("kx125"), 1, 12750, 3.2f, 13, 51,
     {2.384615f, 1.857143f, 1.529412f, 1.294118f, 1.125f, 1},
     {7, 7, 10.1891f, 10.0268f, 10.1541f, 11.3122f, 12.0048f, 12.325f, 13.0646f, 14.6441f, 15.8731f,
      16.8068f, 16.5967f, 16.4566f, 16.1861f, 14.2492f, 10.2416f, 5.5042f, 0, 0, -1}},
    {"rm125", BIKE_STEM("rm125"), 1, 13750, 3.368421f, 12, 50,
     {2.071429f, 1.6875f, 1.444444f, 1.2f, 1.052632f, 0.95f},
     {5, 7.0028f, 9.0336f, 10.1223f, 9.8039f, 9.6962f, 11.2545f, 11.9048f, 12.1455f, 13.2848f,
      14.5308f, 15.2035f, 16.229f, 16.5066f, 16.4725f, 16.4414f, 15.3187f, 12.6051f, 10.5042f,
      4.2795f, -1}},
    {"yz125", BIKE_STEM("yz125"), 1, 12750, 3.368421f, 13, 48,
     {2.384615f, 1.933333f, 1.588235f, 1.352941f, 1.2f, 1.095238f},
     {5, 8, 11.5546f, 10.7907f, 10.5042f, 12.1203f, 13.1303f, 13.6555f, 13.7868f, 14.2734f, 14.881f,
      15.3693f, 15.8614f, 15.7063f, 15.6608f, 15.1626f, 13.6555f, 5.042f, 0, 0, -1}},
    {"125sx", BIKE_STEM("125sx"), 1, 12750, 3.043478f, 13, 50,
     {2.461539f, 2, 1.647059f, 1.4f, 1.210526f, 1.090909f},
     {5, 5, 6, 7, 8.1408f, 10.585f, 11.6297f, 13.0953f, 14.1151f, 15.0149f, 15.4646f, 16.3092f,
      17.0168f, 17.407f, 16.8545f, 15.6193f, 13.2616f, 10.5042f, 0, 0, -1}},
    {"crf250(2007)", BIKE_STEM("crf250"), 0, 13250, 3.166667f, 13, 51, GEARS(gears_crf250),
     {5, 5, 5, 10.5f, 16, 16.8f, 17.6f, 18.6f, 19, 19, 19, 18.5f, 18, 17.5f, 16.9f, 16.1f, 15.4f,
      14.7f, 13.6f, 0, -1}},
    {"kx250f(2007)", BIKE_STEM("kx250f"), 0, 13250, 3.35f, 13, 48, GEARS(gears_kx250f),
     {5, 5, 5, 10, 15.2f, 16.8f, 18.4f, 19.3f, 19.6f, 19.5f, 19.4f, 19.2f, 18.6f, 17.7f, 17.1f,
      16.1f, 15.2f, 14.1f, 13.4f, 0, -1}},
    {"rmz250(2007)", BIKE_STEM("rmz250"), 0, 13250, 3.210526f, 13, 48, GEARS(gears_rmz250),
     {5, 5, 10, 15.6f, 16.2f, 17.3f, 18, 19, 19.9f, 19.9f, 19.5f, 18.7f, 18.2f, 17.5f, 17, 16.3f,
      15.6f, 14.7f, 14, 0, -1}},
    {"yz250f(2007)", BIKE_STEM("yz250f"), 0, 13250, 3.352941f, 13, 48, GEARS(gears_crf250),
     OPEN_TORQUE(open_torque_yz250f_2007)},
    {"yz250f_se(2006)", BIKE_FILES("yz250f", "@yz250f_se.png"), 0, 13250, 3.352941f, 13, 48,
     GEARS(gears_crf250), OPEN_TORQUE(open_torque_yz250f_2007)},
};

// constexpr, like the other helpers here, because bike_row runs during constant evaluation and
// cannot call an ordinary function there.
static constexpr void set3(float out[3], float x, float y, float z) {
  out[0] = x;
  out[1] = y;
  out[2] = z;
}

// Builds both torque curves over the whole rpm range. bike_torque_table picks the nearest point
// and blends from closed to open by throttle, so the two arrays must agree on what index i means,
// i * 500 rpm.
static constexpr void bike_row_torque(bike_info &r, const bike_row_spec &s) {
  for (int i = 0; i < bike_torque_points; i++) {
    // A 125 row follows the list through index 20, 10000 rpm; a 250 row leaves it after index 3.
    // Beyond that the integer division loses one unit of torque every 1000 rpm: indices 4 and 5
    // give -1, index 6 gives -2. For a 125 the formula takes over at index 21 with -(19 / 2) = -9,
    // continuing from the list's -8.
    if (i < 4 || (s.two_stroke && i <= 20))
      r.closed_torque[i] = closed_torque_start[i];
    else
      r.closed_torque[i] = static_cast<float>(-((i - 2) / 2));
    // Up to 3500 rpm each row gets a flat 5, and the row's own curve begins at index 8. Past index
    // 28 the torque turns negative even at full throttle, which holds back over-revving: index 29
    // gives -1, 30 and 31 give -2, 32 gives -3.
    if (i <= 7)
      r.open_torque[i] = 5;
    else if (i <= 28)
      r.open_torque[i] = s.open_torque_mid[i - 8];
    else
      r.open_torque[i] = static_cast<float>(-((i - 28) / 2 + 1));
  }
}

// Only the frame, fork, swingarm and plate models and the graphics texture come from the row;
// shapes, wheels and rider files are common to all bikes. The pointers refer to string literals,
// so nothing here is owned or freed.
static constexpr void bike_row_files(bike_info &r, const bike_row_spec &s) {
  r.frame_model_name = s.frame_model;
  r.frame_shape_name = "@generic_frame.shp";
  r.graphics_texture_name = s.graphics_texture;
  r.fork_upper_model_name = s.fork_upper_model;
  r.fork_upper_shape_name = "@generic_fork_upper.shp";
  r.fork_lower_model_name = s.fork_lower_model;
  r.fork_lower_shape_name = "@generic_fork_lower.shp";
  r.swingarm_model_name = s.swingarm_model;
  r.swingarm_shape_name = "@generic_swingarm.shp";
  r.front_wheel_model_name = "@front_wheel.km";
  r.front_wheel_shape_name = "@front_wheel.shp";
  r.rear_wheel_model_name = "@rear_wheel.km";
  r.rear_wheel_shape_name = "@rear_wheel.shp";
  r.wheel_texture_name = "@wheels.png";
  r.rider_head_model_name = "@rider_head.km";
  r.helmet_texture_name = "@rider_head.png";
  r.rider_body_model_name = "@rider_body.km";
  r.rider_body_fp_model_name = "@rider_body_fp.km";
  r.rider_shape_name = "@generic_rider.shp";
  r.gear_texture_name = "@rider_body.png";
  r.side_plates_model_name = s.side_plates_model;
  r.front_plate_model_name = s.front_plate_model;
  r.rider_plate_model_name = "@rider_plate.km";
}

// The same rider for each row. In the paired points index 0 has the negative x and index 1 its
// mirror image, so change both together to keep the rider symmetrical.
static constexpr void bike_row_rider(bike_info &r) {
  set3(r.rider_slide_direction, 0, 0.08333334f, 0.08333334f);
  // The height also sets how far a foot reaches: bike_ground_in_reach tests a sphere of radius
  // rider_position[1] + 1, here 5.5, around the rider's body. Raising the rider therefore
  // lengthens the foot-down reach.
  set3(r.rider_position, 0, 4.5f, 4.12f);
  r.rider_slide_range[0] = -0.6666667f;
  r.rider_slide_range[1] = 0.5f;
  r.rider_mass = 4.6875f;
  set3(r.head_point, 0, 0.808383f, -0.9433694f);
  set3(r.shoulder_points[0], -0.556f, 0.5803751f, -0.6545141f);
  set3(r.shoulder_points[1], 0.556f, 0.5803751f, -0.6545141f);
  set3(r.hip_points[0], -0.269f, -0.5708867f, 0.6706067f);
  set3(r.hip_points[1], 0.269f, -0.5708867f, 0.6706067f);
  set3(r.grip_points[0], -1.097f, 1.145f, 0.753f);
  set3(r.grip_points[1], 1.097f, 1.145f, 0.753f);
  set3(r.peg_points[0], -0.6f, -0.557f, 0.584f);
  set3(r.peg_points[1], 0.6f, -0.557f, 0.584f);
  r.limb_lengths[0] = 0.9f;
  r.limb_lengths[1] = 1.15f;
  r.limb_lengths[2] = 1.328f;
  r.limb_lengths[3] = 1.701f;
  // Shared by address rather than copied, so the rows all point at one array.
  r.rest_pose = rest_pose_points;
}

// Springs, damping, travel and geometry are the same for both classes; only the fork and swingarm
// masses depend on the row.
static constexpr void bike_row_suspension(bike_info &r, const bike_row_spec &s) {
  set3(r.fork_upper_position, 0, 2.9f, 2.16f);
  set3(r.swingarm_position, 0, 1.34f, 4.99f);
  set3(r.swingarm_pivot, 0, 1.58f, 4.17f);
  set3(r.fork_lower_position, 0, 1.77f, 1.59f);
  r.fork_spacing = 0.8333333f;
  r.fork_length = 3;
  r.fork_mass = s.two_stroke ? 0.7396875f : 0.703125f;
  r.fork_spring[0] = 510.69641f;
  r.fork_spring[1] = 698.84772f;
  r.fork_preload[0] = 0;
  r.fork_preload[1] = 0.08333334f;
  r.fork_oil[0] = 0.4166667f;
  r.fork_oil[1] = 0.25f;
  r.fork_compression_base = 60;
  r.fork_rebound_base = 30;
  r.fork_travel = 1;
  r.swingarm_mass = s.two_stroke ? 0.541875f : 0.504375f;
  r.shock_spring[0] = 2217.4976f;
  r.shock_spring[1] = 4031.814f;
  r.shock_preload[0] = 0;
  r.shock_preload[1] = 0.0275f;
  r.shock_compression_base = 800;
  r.shock_rebound_base = 600;
  r.swingarm_travel = 0.55f;
  r.linkage_ratio_top = 0.6153846f;
  r.linkage_ratio_bottom = 0.6153846f;
}

static constexpr bike_info bike_row(const bike_row_spec &s) {
  // The empty braces zero the whole struct first. That keeps fields no helper sets at a defined
  // value, and constant evaluation may not read uninitialised members.
  bike_info r{};
  r.name = s.name;
  // Both wheel initialisers go by member order. Their positions show the axis convention, z
  // growing toward the rear: the front axle is at 1.11 and the rear at 6, a wheelbase of 4.89.
  r.front = {{0, 1.09f, 1.11f}, 0.8333333f, 0.3333333f, 0.40625f, 0.5f, 0.15625f};
  r.rear = {{0, 1.04f, 6}, 0.75f, 0.3333333f, 0.46875f, 0.5f, 0.3125f};
  set3(r.frame_position, 0, 1.98f, 3.6f);
  r.frame_mass = s.two_stroke ? 3.65375f : 4.24f;
  set3(r.frame_box, 0.8333333f, 1.666667f, 1.666667f);
  bike_row_suspension(r, s);
  r.primary_ratio = s.primary_ratio;
  r.countershaft_teeth = s.countershaft_teeth;
  r.rear_sprocket_teeth = s.rear_sprocket_teeth;
  // Copies the -1 of a missing gear too, since the shifting code depends on finding it.
  for (int g = 0; g < bike_gear_count; g++) r.gear_ratios[g] = s.gear_ratios[g];
  r.engine_inertia = 0.0048828125f;
  bike_row_torque(r, s);
  // Compared with wheel speed geared up to the crank, not with engine_speed. The gap between the
  // limits leaves room for the drop in a shift: a crf250 leaving first at 12500 arrives in second
  // at 12500 * 1.75 / 2.142857, about 10208, well above 8000, so it does not shift straight back.
  r.shift_down_rpm = s.two_stroke ? 9400 : 8000;
  r.shift_up_rpm = s.two_stroke ? 12000 : 12500;
  r.engine_sound_value = s.engine_sound_value;
  r.sample_set = s.two_stroke ? 1 : 0;
  bike_row_rider(r);
  bike_row_files(r, s);
  return r;
}

// Built wholly at compile time. The extra last element is all zeros, so its name is null. Adding a
// bike takes a new row in bike_row_specs, a higher bike_info_count and a matching bike_row call
// here; without the call the new entry would stay zeroed.
constexpr bike_info bike_info_table[bike_info_count + 1] = {
    bike_row(bike_row_specs[0]),  bike_row(bike_row_specs[1]),  bike_row(bike_row_specs[2]),
    bike_row(bike_row_specs[3]),  bike_row(bike_row_specs[4]),  bike_row(bike_row_specs[5]),
    bike_row(bike_row_specs[6]),  bike_row(bike_row_specs[7]),  bike_row(bike_row_specs[8]),
    bike_row(bike_row_specs[9]),  bike_row(bike_row_specs[10]), bike_row(bike_row_specs[11]),
    bike_row(bike_row_specs[12]), bike_row(bike_row_specs[13]), bike_row(bike_row_specs[14]),
    bike_row(bike_row_specs[15]), bike_row(bike_row_specs[16]), bike_row(bike_row_specs[17]),
    {},
};
