// The bike-and-rider record of one racing slot, the built-in bike definitions
// and the small interface through which controls, menus, robots and the network
// set a bike up and the renderer, HUD, sound and race rules read it back.
// Units: feet, slugs, seconds, radians; a bike is built facing -z, +x to the right.
#pragma once

#include <cstdint>

#include <ode/ode.h>

#include "data/util.h"

struct model;
struct shape;

// Speeds of the low-speed aids (dab when stopped, foot-down assist), ft/s.
inline constexpr float dab_speed_high = 15.0f;
inline constexpr float dab_speed_low = 5.0f;

inline constexpr int bike_slot_count = 40;      // racing slots of bike_table
inline constexpr int bike_info_count = 18;      // built-in definitions
inline constexpr int bike_gear_count = 6;       // gear ratios per definition
inline constexpr int bike_torque_points = 50;   // torque table entries, 500 rpm apart
inline constexpr int bike_body_count = 7;
inline constexpr int bike_joint_count = 6;

// Engine speed in rad/s to rpm, and ft/s to mph.
inline constexpr double bike_rpm_per_rad_s = 9.549296585513721;
inline constexpr double bike_mph_per_ft_s = 15.0 / 22.0;

// Indices of bike::bodies.
enum bike_body_index {
  bike_body_frame = 0,
  bike_body_front_wheel = 1,
  bike_body_rear_wheel = 2,
  bike_body_fork_upper = 3,
  bike_body_fork_lower = 4,
  bike_body_swingarm = 5,
  bike_body_rider = 6,
};

// Indices of bike::joints (and bike::joint_feedback).
enum bike_joint_index {
  bike_joint_front_axle = 0,     // hinge fork lower - front wheel
  bike_joint_rear_axle = 1,      // hinge swingarm - rear wheel
  bike_joint_steering_head = 2,  // hinge fork upper - frame
  bike_joint_fork_slider = 3,    // slider fork upper - fork lower
  bike_joint_swingarm_pivot = 4, // hinge swingarm - frame
  bike_joint_rider_seat = 5,     // hinge-2 rider - frame
};

// Bits of bike::option_flags.
enum bike_option_bit {
  bike_option_steer_term = 1 << 0,      // steering-input term of the standard steering model
  bike_option_stop_wheelie = 1 << 1,    // cut engine torque on a rear-wheel-only pitch-up
  bike_option_stop_stoppie = 1 << 2,    // release the front brake on a front-wheel-only touch
  bike_option_front_antilock = 1 << 3,  // front antilock
  bike_option_rear_antilock = 1 << 4,   // rear antilock
  bike_option_auto_shift = 1 << 5,      // automatic shifting
  bike_option_dab_when_stopped = 1 << 6,// put a foot down when nearly stopped
  bike_option_arcade = 1 << 7,          // steer by lean angle, grip reduced with lean
};
inline constexpr uint8_t bike_option_defaults = 0x0D;  // steer term, front-only wheelie stop, front antilock

// One wheel of a definition row.
struct bike_wheel_info {
  float position[3];   // axle in the build frame, ft
  float ring_radius;   // radius of the tyre's centre circle (torus major radius), ft
  float tyre_radius;   // radius of the tyre section (torus minor radius), ft
  float rim_mass;      // tyre and rim, spread over the ring, slugs
  float hub_radius;    // hub sphere radius, ft
  float hub_mass;      // hub sphere mass, slugs
};

// One built-in bike definition. Positions are in the build frame (facing -z).
struct bike_info {
  const char *name;                      // definition name, e.g. "crf250(2009)"
  bike_wheel_info front;                 // front wheel
  bike_wheel_info rear;                  // rear wheel
  float frame_position[3];               // centre of the frame body, ft
  float frame_mass;                      // frame body without rider, slugs
  float frame_box[3];                    // side lengths of the frame's mass box, ft
  float fork_upper_position[3];          // centre of the upper fork body (head, clamps, bar), ft
  float swingarm_position[3];            // centre of the swingarm body, ft
  float swingarm_pivot[3];               // swingarm pivot on the frame, ft
  float fork_lower_position[3];          // centre of the lower fork body (sliders, axle), ft
  float fork_spacing;                    // distance between the fork legs, ft
  float fork_length;                     // length of the fork legs, ft
  float fork_mass;                       // mass of each fork body, slugs
  float fork_spring[2];                  // softest, stiffest spring rate of both legs, lbf/ft
  float fork_preload[2];                 // preload at the setting's two ends, ft
  float fork_oil[2];                     // air gap above the oil beyond the travel, at the two ends, ft
  float fork_compression_base;           // compression damping at factor 1, lbf s/ft
  float fork_rebound_base;               // rebound damping at factor 1, lbf s/ft
  float fork_travel;                     // slider travel, ft
  float swingarm_mass;                   // mass of one swingarm arm (the body has two), slugs
  float shock_spring[2];                 // softest, stiffest shock spring rate, lbf/ft
  float shock_preload[2];                // shock preload at the setting's two ends, ft
  float shock_compression_base;          // shock compression damping at factor 1, lbf s/ft
  float shock_rebound_base;              // shock rebound damping at factor 1, lbf s/ft
  float swingarm_travel;                 // swingarm rotation from rest to full compression, rad
  float linkage_ratio_top;               // shock compression per fractional swingarm travel, at rest
  float linkage_ratio_bottom;            // the same at full travel (linear in between)
  float primary_ratio;                   // crank to gearbox
  float countershaft_teeth;              // front sprocket teeth
  float rear_sprocket_teeth;             // rear sprocket teeth
  float gear_ratios[bike_gear_count];    // first gear first; not positive = gear missing
  float engine_inertia;                  // crank inertia, slug ft^2
  float closed_torque[bike_torque_points]; // throttle shut, entry i at 500 i rpm, lbf ft
  float open_torque[bike_torque_points];   // full throttle, same grid, lbf ft
  float shift_down_rpm;                  // automatic gearbox shifts down below this, rpm
  float shift_up_rpm;                    // automatic gearbox shifts up above this, rpm
  float engine_sound_value;              // handed to the engine sound
  int32_t sample_set;                    // engine kind for the sound: 0 four-stroke, 1 two-stroke
  float rider_slide_direction[3];        // direction the rider slides on the seat (normalised when used)
  float rider_position[3];               // rest position of the rider body, ft
  float rider_slide_range[2];            // slide distance at slide byte 0 and 255, ft
  float rider_mass;                      // rider, slugs
  const char *frame_model_name;          // part files, in this order
  const char *frame_shape_name;
  const char *graphics_texture_name;     // bike-graphics texture
  const char *fork_upper_model_name;
  const char *fork_upper_shape_name;
  const char *fork_lower_model_name;
  const char *fork_lower_shape_name;
  const char *swingarm_model_name;
  const char *swingarm_shape_name;
  const char *front_wheel_model_name;
  const char *front_wheel_shape_name;
  const char *rear_wheel_model_name;
  const char *rear_wheel_shape_name;
  const char *wheel_texture_name;
  const char *rider_head_model_name;
  const char *helmet_texture_name;
  const char *rider_body_model_name;
  const char *rider_body_fp_model_name;  // first-person rider body
  const char *rider_shape_name;
  const char *gear_texture_name;         // riding-gear texture
  const char *side_plates_model_name;
  const char *front_plate_model_name;
  const char *rider_plate_model_name;
  float head_point[3];                   // neck point, rider body frame, ft
  float shoulder_points[2][3];           // left, right, rider body frame, ft
  float hip_points[2][3];                // left, right, rider body frame, ft
  float grip_points[2][3];               // left, right handlebar grips, fork-upper frame, ft
  float peg_points[2][3];                // left, right foot pegs, frame body frame, ft
  float limb_lengths[4];                 // upper arm, forearm, thigh, shin, ft
  const float (*rest_pose)[3];           // the rider model's nine rest-pose joint points
};

// The 18 definitions in menu order, then one row with a null name.
extern const bike_info bike_info_table[bike_info_count + 1];

// One wheel inside a bike.
struct wheel {
  dBodyID body;               // the wheel's ODE body
  float axle_axis[3];         // axle direction in the wheel body's frame, (1, 0, 0)
  float ring_radius;          // from the definition, ft
  float tyre_radius;          // from the definition, ft
  float contact_point[3];     // world point of this tick's deepest ground contact, ft
  float contact_velocity[3];  // wheel body velocity at the contact point, ft/s
  float contact_normal[3];    // unit ground normal at the contact, out of the ground
  float depth;                // penetration, ft; 0 = no ground contact this tick
  dJointFeedback contact_feedback;  // forces and torques of the ground contact joint
};

// What a robot's driver remembers between ticks.
struct robot_drive_memory {
  float last_throttle;        // last throttle the driver gave, 0..1
  int32_t speed_cut_tick;     // tick at which the lean limit last lowered the target speed
};

// A loose foot of a crashed rider.
struct bike_limb_point {
  float position[3];          // world position, ft
  float velocity[3];          // ft/s
};

// The bike and rider of one occupied racing slot. Never moves in memory once
// its joints exist: the joint feedback records point into it.
struct bike {
  bike_info info;                          // copy of the definition row
  dBodyID bodies[bike_body_count];         // frame, front wheel, rear wheel, fork upper, fork lower, swingarm, rider
  dJointID joints[bike_joint_count];       // front axle, rear axle, steering head, fork slider, swingarm pivot, rider seat
  dJointFeedback joint_feedback[bike_joint_count];  // forces of the six joints after each step
  wheel front_wheel;                       // front wheel
  wheel rear_wheel;                        // rear wheel
  float throttle;                          // throttle input, 0..1
  float clutch;                            // clutch engagement, 0 lever pulled .. 1 fully engaged
  float front_brake;                       // front brake input, 0..1
  float rear_brake;                        // rear brake input, 0..1
  float steer;                             // steering input, -1..1
  float sit_dab;                           // "Sit/Dab" input, 0..1
  float foot_down;                         // foot-down blend, 0..1 (no setter)
  float back_up;                           // walk-the-bike-backwards input, 0..1
  float lean;                              // rider fore-aft lean input, -1..1
  int32_t gear;                            // current gear, 0 = first .. 5
  int32_t last_shift;                      // last shift request -1..1, for edge detection
  float clutch_windup;                     // wind-up angle of the clutch spring, rad
  float engine_speed;                      // crank speed, rad/s
  float engine_inertia;                    // crank inertia, slug ft^2
  float final_drive;                       // rear sprocket teeth / countershaft teeth
  float fork_compression;                  // fork compression damping, lbf s/ft
  float fork_rebound;                      // fork rebound damping, lbf s/ft
  float fork_spring;                       // fork spring rate, lbf/ft
  float fork_preload;                      // fork preload, ft
  float fork_oil;                          // fork oil level (air gap), ft
  float shock_compression;                 // shock compression damping, lbf s/ft
  float shock_rebound;                     // shock rebound damping, lbf s/ft
  float shock_spring;                      // shock spring rate, lbf/ft
  float shock_preload;                     // shock preload, ft
  float rider_vertical_spring;             // rider seat vertical stiffness setting, 0..1
  float rider_vertical_damping;            // rider seat vertical damping setting, 0..1
  float rider_forward_spring;              // rider seat fore-aft stiffness setting, 0..1
  float rider_forward_damping;             // rider seat fore-aft damping setting, 0..1
  int32_t gates_passed;                    // timing-gate passes so far
  growable_array gate_ticks;               // int32 tick of each gate pass, -1 unknown
  growable_array section_lines[2];         // the human's line_point recordings, even and odd sections
  int32_t section_lines_spoiled;           // bit k set: recording k is not offered
  growable_array robot_line;               // the robot's own line_point buffer
  int32_t robot_section;                   // next section the robot plans
  int32_t robot_point;                     // index of the robot's current line point
  int32_t robot_advance_tick;              // tick of the robot's last advance
  int32_t robot_state;                     // robot recovery state, 0..3
  int32_t personality;                     // autopilot personality row, 0 = human
  float robot_start_tick;                  // robot start routine time, s: 0 not drawn, -t throttle on until t
  robot_drive_memory robot_drive_state;    // robot driver memory
  int32_t recent_line_ids[4];              // ring of recently used line ids
  float total_mass;                        // sum of the seven body masses, slugs
  float roll_damping;                      // stability: 0..200
  float leveling;                          // stability: 0..200
  float roll_limit_factor;                 // stability: 0..64
  float roll_limit_angle;                  // stability: 0..pi, rad
  float steering_damping;                  // stability: 0..100
  float steering_strength;                 // stability: 0..200
  float max_steering_force;                // stability: 0..1000
  float direct_steering;                   // stability: 0..1
  float slow_damping_speed;                // stability: 0..100
  float slow_damping_factor;               // stability: 1..10
  float landing_damping_falloff;           // stability: 0..1, s
  float landing_damping_factor;            // stability: 1..3
  float auto_clutch_rpm;                   // engine speed below which the clutch slips by itself, 0..5000
  float front_brake_torque;                // full-lever front brake torque, 0..500 lbf ft
  float rear_brake_torque;                 // full-lever rear brake torque, 0..500 lbf ft
  float max_dab_speed;                     // "Dab When Stopped" acts below this, 16..30 ft/s
  model *frame_model;                      // part resources, in this order
  shape *frame_shape;
  uint32_t graphics_texture;               // bike-graphics texture id
  uint32_t graphics_normal_map;
  uint32_t graphics_specular_map;
  model *fork_upper_model;
  shape *fork_upper_shape;
  model *fork_lower_model;
  shape *fork_lower_shape;
  model *swingarm_model;
  shape *swingarm_shape;
  model *front_wheel_model;
  shape *front_wheel_shape;
  model *rear_wheel_model;
  shape *rear_wheel_shape;
  uint32_t wheel_texture;
  uint32_t wheel_normal_map;
  uint32_t wheel_specular_map;
  model *rider_head_model;
  model *rider_body_model;
  model *rider_body_fp_model;              // first-person rider body
  shape *rider_shape;
  uint32_t helmet_texture;
  uint32_t helmet_normal_map;
  uint32_t helmet_specular_map;
  uint32_t gear_texture;                   // riding-gear texture
  uint32_t gear_normal_map;
  uint32_t gear_specular_map;
  model *side_plates_model;
  model *front_plate_model;
  model *rider_plate_model;
  uint32_t number_texture;                 // number plate texture, 128 x 128
  char number_text[8];                     // race number, at most 7 characters
  int32_t slot;                            // racing slot of this bike
  int32_t last_bike_contact_tick;          // tick of the last touch of another bike, -1 none
  int32_t section_mishap;                  // 0 clean; crash-like touch or stall since the last gate, 0..2
  float landing_damping;                   // current landing damping multiplier, >= 1
  int32_t crash_timer;                     // ticks: 0 riding, 512 at ejection, counting down
  bike_limb_point limb_points[2];          // the crashed rider's loose left and right feet
  float rider_velocity_ring[4][3];         // rider body velocity over the last four ticks, ft/s
  int32_t finished;                        // flag: finished the race
  float saved_positions[bike_body_count][3];  // body positions at reset and at each applied rider frame, ft
  uint8_t option_flags;                    // bike_option_bit set
};

// The racing slots; null = empty. bike_kind: 0 local human, 1 not simulated
// here (remote, played back or ghost), 2 robot.
extern bike *bike_table[bike_slot_count];
extern int32_t bike_kind[bike_slot_count];

// Definitions.
const bike_info *bike_info_find(const char *name);
// The row bike_create builds: the exact name, else the first "125" row for a
// name containing "125", else the first "250f" row, else row 0; a substitute
// is announced on the console.
const bike_info *bike_info_choose(const char *name);

// Menu units of a definition for a 0..1 setting (clamped).
float bike_info_fork_spring_kgmm(const bike_info *info, float x);  // per fork leg, kg/mm
float bike_info_fork_preload_mm(const bike_info *info, float x);
float bike_info_fork_oil_mm(const bike_info *info, float x);
float bike_info_shock_spring_kgmm(const bike_info *info, float x);
float bike_info_shock_preload_mm(const bike_info *info, float x);
float bike_info_front_sprocket(const bike_info *info);
float bike_info_rear_sprocket(const bike_info *info);

// Life of a bike (assembly). Any texture name may be null.
bike *bike_create(const char *bike_name, int32_t slot, const char *number_text, const char *gear_texture_name,
                  const char *helmet_texture_name, const char *graphics_texture_name,
                  const char *wheel_texture_name);
void bike_free(bike *b);
// Suspension, gearing, rider, stability and brake settings of a new bike.
void bike_setup_defaults(bike *b);

// Control inputs; out-of-range values are clamped.
void bike_set_throttle(bike *b, float x);
void bike_set_clutch(bike *b, float x);
void bike_set_front_brake(bike *b, float x);
void bike_set_rear_brake(bike *b, float x);
void bike_set_steer(bike *b, float x);
void bike_set_sit_dab(bike *b, float x);
void bike_set_back_up(bike *b, float x);
void bike_set_lean(bike *b, float x);
// One gear per change of the shift input (-1 down, 0 released, +1 up).
void bike_shift(bike *b, int32_t direction);
void bike_gear_set(bike *b, int32_t gear);

// Stability settings.
void bike_set_roll_damping(bike *b, float x);
void bike_set_leveling(bike *b, float x);
void bike_set_roll_limit_factor(bike *b, float x);
void bike_set_roll_limit_angle(bike *b, float radians);
void bike_set_steering_damping(bike *b, float x);
void bike_set_steering_strength(bike *b, float x);
void bike_set_max_steering_force(bike *b, float x);
void bike_set_direct_steering(bike *b, float x);
void bike_set_slow_damping_speed(bike *b, float x);
void bike_set_slow_damping_factor(bike *b, float x);
void bike_set_landing_damping_falloff(bike *b, float x);
void bike_set_landing_damping_factor(bike *b, float x);
void bike_set_auto_clutch_rpm(bike *b, float x);
void bike_set_front_brake_torque(bike *b, float x);
void bike_set_rear_brake_torque(bike *b, float x);
void bike_set_max_dab_speed(bike *b, float ft_s);

// Option flags (value & 1; stop wheelies: value & 3 into bits 1-2).
void bike_set_steer_term_flag(bike *b, int32_t value);
void bike_set_front_antilock(bike *b, int32_t value);
void bike_set_rear_antilock(bike *b, int32_t value);
void bike_set_auto_shift(bike *b, int32_t value);
void bike_set_dab_when_stopped(bike *b, int32_t value);
void bike_set_arcade_physics(bike *b, int32_t value);
void bike_set_stop_wheelies(bike *b, int32_t value);

// Setup: gearing adjustments in teeth, suspension settings 0..1 (damping factors 0..2).
void bike_set_sprockets(bike *b, float countershaft_adjust, float rear_adjust);
void bike_set_fork(bike *b, float compression, float rebound, float spring, float preload, float oil);
void bike_set_shock(bike *b, float compression, float rebound, float spring, float preload);
void bike_set_rider_springs(bike *b, float vertical, float forward);
void bike_set_rider_damping(bike *b, float vertical, float forward);
// Share of the rider's mass carried by the rider body; the rest rides on the frame.
void bike_set_rider_mass_distribution(bike *b, float share);

// Getters.
float bike_throttle(const bike *b);
float bike_clutch(const bike *b);
int32_t bike_gear(const bike *b);
const char *bike_name(const bike *b);
const char *bike_number(const bike *b);
float bike_engine_value(const bike *b);
int32_t bike_engine_kind(const bike *b);
dBodyID bike_main_body(const bike *b);
dBodyID bike_rider_body(const bike *b);
// Tick of gate pass n, or -1 when n is not a recorded pass.
int32_t bike_gate_time(const bike *b, int32_t n);
float bike_engine_rpm(const bike *b);
const char *bike_gear_texture_name(const bike *b);
const char *bike_helmet_texture_name(const bike *b);
const char *bike_graphics_texture_name(const bike *b);
const char *bike_wheel_texture_name(const bike *b);
int32_t bike_steer_term_flag(const bike *b);
int32_t bike_front_antilock(const bike *b);
int32_t bike_rear_antilock(const bike *b);
int32_t bike_auto_shift(const bike *b);
int32_t bike_dab_when_stopped(const bike *b);
int32_t bike_arcade_physics(const bike *b);
int32_t bike_stop_wheelies(const bike *b);
float bike_roll_damping(const bike *b);
float bike_leveling(const bike *b);
float bike_roll_limit_factor(const bike *b);
float bike_roll_limit_angle(const bike *b);
float bike_steering_damping(const bike *b);
float bike_steering_strength(const bike *b);
float bike_max_steering_force(const bike *b);
float bike_direct_steering(const bike *b);
float bike_slow_damping_speed(const bike *b);
float bike_slow_damping_factor(const bike *b);
// Forward speed of the frame, mph.
float bike_speed_mph(const bike *b);
// 1 when the bike had a mishap since its last gate and has not finished.
int32_t bike_needs_gate_marker(const bike *b);
// 1 once the bike has crossed the finish at or after the leader's finishing tick.
int32_t bike_check_finished(bike *b);

// Signed roll of a body, rad: 0 upright, negative leaning right, positive
// leaning left. Always a number, whatever the pose.
float bike_lean_angle(dBodyID body);
