// The per-tick update of a bike: the steering primitives and models, the engine,
// clutch, gearbox and brakes, the suspension and rider seat, ejection, crash and
// recovery, the loose limbs of a crashed rider and the foot-down assist. Every
// contact, tether and motor made here is a joint in contact_group: it acts in the
// next world step only.
#pragma once

#include <cstdint>

#include "sim/bike.h"

// Largest clutch spring stretch seen (rad), a statistic nobody reads.
extern float clutch_windup_max;

// The per-tick update; does nothing when simulate is 0 (bikes not simulated here).
void bike_step(bike *b, int32_t simulate);

// Steering primitives.
// T about the steering axis on the front wheel, -T on the frame.
void bike_steer_torque(bike *b, float torque);
// Slip angle of the front wheel in the fork's plane, rad; 0 when nearly still.
float bike_front_slip_angle(const bike *b);
// Steering command in -2/3..2/3 that turns the bar towards the target angle (rad).
float bike_steer_servo(const bike *b, float target);
// The standard (stabilised) model, and the arcade model that steers by lean angle.
void bike_steer_standard(bike *b);
void bike_steer_arcade(bike *b);
// Damps the front wheel's rotation across its axle.
void bike_steering_damping_apply(bike *b);
// The lean (rad) a rider can reach or hold at speed s: 0 at rest, rising with
// 1 - (1 - (s/max_dab)^2)^power up to the roll limit at dab_speed_high, on to 2 pi
// at max_dab_speed.
float bike_reachable_lean(float speed, float roll_limit_angle, float max_dab_speed, int32_t power);

// Engine and drivetrain (bike_engine_rpm is a getter of bike.h).
// Engine torque at the current speed and throttle, with the wheelie limiter.
float bike_engine_torque(const bike *b);
// One tick of gearbox, clutch, engine and brakes.
void bike_drivetrain_step(bike *b);
// Takes out again the net force and moment the bike's own joints exerted last step.
void bike_cancel_joint_forces(bike *b);
// Nearest entry of the 500-rpm torque grid, 0..49.
int32_t bike_torque_index(float rpm);
// Torque table value at rpm, blended between closed and open throttle.
float bike_torque_table(const bike_info *info, float rpm, float throttle);
// Gear ratio x primary ratio x final drive of the current gear.
float bike_overall_ratio(const bike *b);
// Clutch engagement: the input, slipping by itself below auto_rpm + 2000 rpm.
float bike_clutch_engagement(float clutch, float rpm, float auto_rpm);
// The angle taken into [-pi, pi].
float bike_angle_wrap(float angle);
// The gear the automatic gearbox picks at the wheel-implied rpm.
int32_t bike_auto_shift_gear(const bike_info *info, int32_t gear, float wheel_rpm);
// Brake torque limits after antilock and the stoppie guard.
float bike_front_brake_limit(const bike *b);
float bike_rear_brake_limit(const bike *b);

// Suspension and rider seat.
void bike_rider_seat_springs(bike *b);
void bike_rider_seat_soften(bike *b);
void bike_fork_step(bike *b);
void bike_shock_step(bike *b);
// Fork force (lbf) at slider position x (0 extended, -travel compressed) and rate v.
float bike_fork_force(const bike *b, float x, float v);
// Shock moment (lbf ft) at swingarm angle theta (0 rest, -travel compressed) and rate w.
float bike_shock_moment(const bike *b, float theta, float w);

// Ejection, crash and recovery, loose limbs.
void bike_check_ejection(bike *b);
// Throws the rider off: seat joint detached, feet loose, crash_timer 512.
void bike_eject(bike *b);
void bike_crash_step(bike *b);
// Where the feet go: pegs, the ground when dabbing, the loose limb points while
// crashed; weights (or null) say how far each foot left its peg.
void rider_pose_targets(const bike *b, float left[3], float *left_weight, float right[3], float *right_weight);
void rider_limbs_step(bike *b);
// In-place corrections of a free point p with velocity v: kept within max_distance
// of the body-fixed anchor, and on the positive side of a plane, moving with the body.
void bike_constrain_distance(dBodyID body, const float anchor[3], float max_distance, float p[3], float v[3]);
void bike_constrain_plane(dBodyID body, const float plane_point[3], const float normal[3], float p[3],
                          float v[3]);
// A horizontal force pulling the body's velocity towards the target.
void body_match_velocity(dBodyID body, float strength, const float target[3]);

// Joints made for the next step only, in contact_group.
// An angular motor on the body alone about one world axis.
void bike_axis_motor(dBodyID body, const dReal axis[3], float velocity, float max_torque);
// A frictionless soft contact (spring kp, damper kd) between two bodies at a point.
void bike_soft_contact(dBodyID first, dBodyID second, const dReal position[3], const dReal normal[3], float depth,
                       float kp, float kd);

// Low-speed aids.
// Back-up walking and "Dab When Stopped"; may change sit_dab and the brakes for this tick.
void bike_slow_speed_aids(bike *b);
void bike_dab_assist(bike *b);
