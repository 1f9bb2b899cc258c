// The robot riders' driver: once per tick, before the physics step, it sets a
// robot bike's controls as a human's would be set. It keeps the robot's own
// buffer of racing-line points, picks and joins the next section's line, drives
// along the buffer, starts from the gate and recovers when stuck.
// Units: feet, seconds, radians; ticks of 1/128 s.
#pragma once

#include <cstdint>

#include "sim/bike.h"

// One row of the personality table.
struct autopilot_personality_row {
  const char *name;           // name the roster gives, e.g. "korvan"
  int32_t cost_type;          // line cost type while not leading, 0..3
  int32_t leading_cost_type;  // line cost type while leading by more than the margin
  float lead_margin;          // lead that counts as leading, s
  float reaction_min;         // shortest reaction to the gate drop, s
  float reaction_max;         // longest reaction to the gate drop, s
};

inline constexpr int32_t autopilot_personality_count = 5;
// Row 0 is the empty personality of humans and played-back riders.
extern const autopilot_personality_row autopilot_personality[autopilot_personality_count];

// Three orthogonal unit axes in world coordinates.
struct autopilot_frame {
  float right[3];  // to the right of the heading
  float up[3];     // up
  float back[3];   // against the heading
};

// personality = the row of that name (1..4); an unknown name is logged and takes row 1.
void bike_personality_set(bike *b, const char *name);

// One tick of a robot's controls; nothing for personality 0.
void autopilot_step(bike *b);
// Normal driving along robot_line.
void autopilot_drive(bike *b);
// Riding back to the line, or being dragged back to it (robot_state 1..3).
void autopilot_recover(bike *b);
// Throttle, brakes and clutch for the speed v and the target speed.
void autopilot_speed_control(bike *b, float speed, float target_speed);
// The robot's position along its buffer: index of the point just behind it plus
// the fraction toward the next one.
float autopilot_line_progress(const bike *b);
// The first take-off among buffer points n .. n + 19 (two airborne points in a row); -1 none.
int32_t autopilot_find_jump(const bike *b, int32_t n);
// The line cost type the robot rides by now: its leading type when it leads the
// second rider by more than its margin.
int32_t autopilot_cost_type(const bike *b);
// Picks the line of section robot_section and joins it onto the buffer.
void autopilot_choose_line(bike *b);
// The gate-start routine; 1 while it owns the controls (up to 5 s after the drop).
int autopilot_start_routine(bike *b);
// Launch inputs, seconds after the reaction time.
void autopilot_start_inputs(bike *b, float seconds);

// Signed radius of the circle through the bike, tangent to its heading, toward
// the target (positive to the right), pushed out of the current turn circle.
float autopilot_lookahead(const bike *b, float turn_radius, const autopilot_frame *frame, const float target[3]);
// Corners origin + right a + back b for (a0, b0), (a0, b1), (a1, b1), (a1, b0).
void autopilot_probe_quad(float out[4][3], const float origin[3], const autopilot_frame *frame, float a0, float b0,
                          float a1, float b1);
// The target speed limited behind the other rider; may clear recent_line_ids.
float autopilot_rider_follow(bike *b, float turn_radius, const autopilot_frame *frame, float speed,
                             float target_speed, const bike *other);
// The nearest other bike whose probe rectangle meets this one's and that is ahead; null none.
const bike *autopilot_rider_ahead(const bike *b);
// The heading frame of the bike's motion; right (1, 0, 0), back (0, 0, 1) when standing.
void autopilot_motion_frame(const bike *b, autopilot_frame *out);
// The frame body's own axes (forward is -back).
void autopilot_body_frame(const bike *b, autopilot_frame *out);

// The point the foot-down assist turns a slow bike toward: the robot's target
// point, or a point ahead on the fastest recorded line of the section
// section_offset ahead, or the next gate's centre.
void autopilot_line_target(bike *b, float out[3], int32_t section_offset);
