// Posing the rider for drawing: the drawn lean of the rider body, the two-bone limbs
// reaching from shoulders to grips and from hips to feet, the nine bone frames the
// skinned rider model is deformed by, and the head that looks where the bike goes.
// A zero-length limb or reference has no direction: each such step has a fixed
// fallback axis, so every frame handed on is orthonormal and free of NaN.
#include <cmath>

#include "render/bike_draw.h"
#include "sim/bike_physics.h"

static float v_dot(const float a[3], const float b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

static void v_set(float out[3], float x, float y, float z) {
  out[0] = x;
  out[1] = y;
  out[2] = z;
}

static void v_sub(float out[3], const float a[3], const float b[3]) {
  v_set(out, a[0] - b[0], a[1] - b[1], a[2] - b[2]);
}

// out = a + s b
static void v_add_scaled(float out[3], const float a[3], float s, const float b[3]) {
  v_set(out, a[0] + s * b[0], a[1] + s * b[1], a[2] + s * b[2]);
}

static void v_cross(float out[3], const float a[3], const float b[3]) {
  v_set(out, a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]);
}

static float v_length(const float a[3]) { return std::sqrt(v_dot(a, a)); }

// v at length 1, or the (unit) fallback when v is too short to have a direction.
static void v_unit(float out[3], const float v[3], const float fallback[3]) {
  float square = v_dot(v, v);
  if (square > 1e-12f && std::isfinite(square)) {
    float inverse = 1 / std::sqrt(square);
    v_set(out, v[0] * inverse, v[1] * inverse, v[2] * inverse);
  } else {
    v_set(out, fallback[0], fallback[1], fallback[2]);
  }
}

// Some unit vector perpendicular to the unit vector u.
static void v_perpendicular(float out[3], const float u[3]) {
  float ax = std::fabs(u[0]), ay = std::fabs(u[1]), az = std::fabs(u[2]);
  float e[3] = {0, 0, 0};
  e[ax <= ay && ax <= az ? 0 : ay <= az ? 1 : 2] = 1;
  float c[3];
  v_cross(c, u, e);
  static const float x_axis[3] = {1, 0, 0};
  v_unit(out, c, x_axis);
}

static void pose_point(const body_pose *pose, float x, float y, float z, float out[3]) {
  const float *r = pose->rotation;
  for (int row = 0; row < 3; row++)
    out[row] = r[row * 3] * x + r[row * 3 + 1] * y + r[row * 3 + 2] * z + pose->position[row];
}

static void pose_vector(const body_pose *pose, float x, float y, float z, float out[3]) {
  const float *r = pose->rotation;
  for (int row = 0; row < 3; row++) out[row] = r[row * 3] * x + r[row * 3 + 1] * y + r[row * 3 + 2] * z;
}

static void pose_axis(const body_pose *pose, int column, float out[3]) {
  v_set(out, pose->rotation[column], pose->rotation[3 + column], pose->rotation[6 + column]);
}

static void body_pose_read(dBodyID body, body_pose *pose) {
  const dReal *p = dBodyGetPosition(body), *r = dBodyGetRotation(body);
  for (int k = 0; k < 3; k++) pose->position[k] = (float)p[k];
  for (int row = 0; row < 3; row++)
    for (int column = 0; column < 3; column++) pose->rotation[3 * row + column] = (float)r[4 * row + column];
}

static void body_point(dBodyID body, const float local[3], float out[3]) {
  dVector3 w;
  dBodyGetRelPointPos(body, local[0], local[1], local[2], w);
  v_set(out, (float)w[0], (float)w[1], (float)w[2]);
}

// A bone frame from its main axis (index i) and a second axis (index j) that is
// already perpendicular to it unless degenerate; the third completes a right-handed
// frame. The fallback stands in for a main axis without direction.
static void bone_frame(float frame[9], int i, const float main_axis[3], const float fallback[3], int j,
                       const float second[3]) {
  float *a = frame + 3 * i, *b = frame + 3 * j, *c = frame + 3 * (3 - i - j);
  v_unit(a, main_axis, fallback);
  float perpendicular[3], along = v_dot(second, a);
  v_add_scaled(perpendicular, second, -along, a);
  float fallback_second[3];
  v_perpendicular(fallback_second, a);
  v_unit(b, perpendicular, fallback_second);
  if ((j - i + 3) % 3 == 1)
    v_cross(c, a, b);
  else
    v_cross(c, b, a);
}

void ik_two_bone(float joint[3], const float root[3], float first_length, const float target[3],
                 float second_length, const float hint[3]) {
  float a = first_length, b = second_length, span[3], to_hint[3];
  v_sub(span, target, root);
  v_sub(to_hint, hint, root);
  // Target on the root: reach toward the hint, else straight down.
  static const float down[3] = {0, -1, 0};
  float hint_direction[3], u[3];
  v_unit(hint_direction, to_hint, down);
  v_unit(u, span, hint_direction);
  float d = std::fmin(v_length(span), 0.95f * (a + b));
  // Closer than the two bones can fold, the limb folds fully; never a zero divisor.
  d = std::fmax(d, std::fmax(std::fabs(a - b), 1e-6f));
  float g = (a * a + d * d - b * b) / (2 * d);
  float side[3], p[3], fallback[3];
  v_add_scaled(side, to_hint, -v_dot(to_hint, u), u);
  v_perpendicular(fallback, u);
  v_unit(p, side, fallback);
  float h = std::sqrt(std::fmax(a * a - g * g, 0.0f));
  for (int k = 0; k < 3; k++) joint[k] = root[k] + g * u[k] + h * p[k];
}

int rider_tilt_pose(const bike *b, body_pose *rider) {
  body_pose_read(b->bodies[bike_body_rider], rider);
  const bike_info &info = b->info;
  float shoulder[3], grip[3], between[3];
  pose_point(rider, 0, info.shoulder_points[0][1], info.shoulder_points[0][2], shoulder);
  const float grip_local[3] = {0, info.grip_points[0][1], info.grip_points[0][2]};
  body_point(b->bodies[bike_body_fork_upper], grip_local, grip);
  v_sub(between, shoulder, grip);
  float w = std::fmin(std::fmax(1.25f - v_length(between), 0.0f), 1.0f);
  if (!(w > 0)) return 0;
  float x[3], y[3], z[3], leaned[3], y1[3], z1[3], y2[3];
  pose_axis(rider, 0, x);
  pose_axis(rider, 1, y);
  pose_axis(rider, 2, z);
  v_add_scaled(leaned, y, 0.375f * w, z);
  v_unit(y1, leaned, y);
  v_cross(z1, x, y1);
  v_cross(y2, z1, x);
  const float *hip = info.hip_points[0];
  float hip_world[3];
  pose_point(rider, hip[0], hip[1], hip[2], hip_world);
  for (int row = 0; row < 3; row++) {
    rider->rotation[row * 3] = x[row];
    rider->rotation[row * 3 + 1] = y2[row];
    rider->rotation[row * 3 + 2] = z1[row];
  }
  float hip_turned[3];
  pose_vector(rider, hip[0], hip[1], hip[2], hip_turned);
  v_sub(rider->position, hip_world, hip_turned);
  return 1;
}

// The rider-body vector from the hips up to the shoulders, in the world.
static void rider_spine(const bike *b, const body_pose *rider, float spine[3]) {
  const bike_info &info = b->info;
  pose_vector(rider, 0, info.shoulder_points[0][1] - info.hip_points[0][1],
              info.shoulder_points[0][2] - info.hip_points[0][2], spine);
}

void rider_arm_pose(const bike *b, const body_pose *rider, rider_bones *bones) {
  const bike_info &info = b->info;
  const float *sl = info.shoulder_points[0], *sr = info.shoulder_points[1];
  float s_left[3], s_right[3], g_left[3], g_right[3], bar[3];
  pose_point(rider, sl[0], sl[1], sl[2], s_left);
  pose_point(rider, sr[0], sr[1], sr[2], s_right);
  body_point(b->bodies[bike_body_fork_upper], info.grip_points[0], g_left);
  body_point(b->bodies[bike_body_fork_upper], info.grip_points[1], g_right);
  v_sub(bar, g_right, g_left);
  float delta = s_right[1] - s_left[1];
  // Elbows hang behind, below and outside the shoulders, the lower shoulder's lower still.
  float hint_left[3], hint_right[3];
  pose_point(rider, sl[0] - 0.5f, sl[1] - (1 + 1.5f * std::fmax(delta, 0.0f)), sl[2] + 2, hint_left);
  pose_point(rider, sr[0] + 0.5f, sr[1] - (0.9f + 0.125f * b->throttle + 1.5f * std::fmax(-delta, 0.0f)), sr[2] + 2,
             hint_right);
  v_add_scaled(hint_left, hint_left, -1, bar);
  v_add_scaled(hint_right, hint_right, 1, bar);
  float *e_left = bones->positions[rider_bone_left_forearm], *e_right = bones->positions[rider_bone_right_forearm];
  const float upper = info.limb_lengths[0], fore = info.limb_lengths[1];
  ik_two_bone(e_left, s_left, upper, g_left, fore, hint_left);
  ik_two_bone(e_right, s_right, upper, g_right, fore, hint_right);
  v_set(bones->positions[rider_bone_left_upper_arm], s_left[0], s_left[1], s_left[2]);
  v_set(bones->positions[rider_bone_right_upper_arm], s_right[0], s_right[1], s_right[2]);

  float x_axis[3], spine[3], along[3], reference[3], bar_back[3];
  pose_axis(rider, 0, x_axis);
  rider_spine(b, rider, spine);
  v_set(bar_back, -bar[0], -bar[1], -bar[2]);
  // Forearms: along x from the grip, y across the bar.
  v_sub(along, e_left, g_left);
  float unit[3];
  v_unit(unit, along, x_axis);
  v_cross(reference, bar_back, unit);
  bone_frame(bones->frames[rider_bone_left_forearm], 0, unit, x_axis, 1, reference);
  v_sub(along, g_right, e_right);
  v_unit(unit, along, x_axis);
  v_cross(reference, bar, unit);
  bone_frame(bones->frames[rider_bone_right_forearm], 0, unit, x_axis, 1, reference);
  // Upper arms: along x, z across the spine.
  v_sub(along, s_left, e_left);
  v_unit(unit, along, x_axis);
  v_cross(reference, unit, spine);
  bone_frame(bones->frames[rider_bone_left_upper_arm], 0, unit, x_axis, 2, reference);
  v_sub(along, e_right, s_right);
  v_unit(unit, along, x_axis);
  v_cross(reference, unit, spine);
  bone_frame(bones->frames[rider_bone_right_upper_arm], 0, unit, x_axis, 2, reference);
}

// The shin's second reference: the hip line turned toward the leg's own plane as far as
// the foot has left its peg.
static void shin_reference(const float hip[3], const float knee[3], const float foot[3], const float hip_line[3],
                           float weight, float out[3]) {
  float up[3], down[3], n[3];
  v_sub(up, hip, knee);
  v_sub(down, foot, knee);
  v_cross(n, up, down);
  v_set(out, hip_line[0], hip_line[1], hip_line[2]);
  if (!(v_dot(n, n) >= 0.001f)) return;
  for (int k = 0; k < 3; k++) out[k] = hip_line[k] + weight * (n[k] - hip_line[k]);
}

void rider_leg_pose(const bike *b, const body_pose *rider, rider_bones *bones) {
  const bike_info &info = b->info;
  const float *hl = info.hip_points[0], *hr = info.hip_points[1];
  float h[2][3], hints[2][3], feet[2][3], weights[2];
  pose_point(rider, hl[0], hl[1], hl[2], h[0]);
  pose_point(rider, hr[0], hr[1], hr[2], h[1]);
  pose_point(rider, hl[0] - 0.5f, hl[1], hl[2] - 2, hints[0]);
  pose_point(rider, hr[0] + 0.5f, hr[1], hr[2] - 2, hints[1]);
  rider_pose_targets(b, feet[0], &weights[0], feet[1], &weights[1]);
  float hip_line[3], y_axis[3];
  v_sub(hip_line, h[1], h[0]);
  pose_axis(rider, 1, y_axis);
  for (int side = 0; side < 2; side++) {
    float *knee = bones->positions[rider_bone_left_shin + side];
    ik_two_bone(knee, h[side], info.limb_lengths[2], feet[side], info.limb_lengths[3], hints[side]);
    v_set(bones->positions[rider_bone_left_thigh + side], h[side][0], h[side][1], h[side][2]);
    float along[3], unit[3], reference[3], second[3];
    // Shin: along y from the foot up to the knee.
    v_sub(along, knee, feet[side]);
    v_unit(unit, along, y_axis);
    shin_reference(h[side], knee, feet[side], hip_line, weights[side], reference);
    v_cross(second, reference, unit);
    bone_frame(bones->frames[rider_bone_left_shin + side], 1, unit, y_axis, 2, second);
    // Thigh: along y from the knee up to the hip.
    v_sub(along, h[side], knee);
    v_unit(unit, along, y_axis);
    v_cross(second, hip_line, unit);
    bone_frame(bones->frames[rider_bone_left_thigh + side], 1, unit, y_axis, 2, second);
  }
}

void rider_torso_bone(const bike *b, const body_pose *rider, rider_bones *bones) {
  const bike_info &info = b->info;
  pose_point(rider, 0, info.hip_points[0][1], info.hip_points[0][2], bones->positions[rider_bone_torso]);
  float spine[3], x_axis[3], y_axis[3], z_axis[3], unit[3];
  rider_spine(b, rider, spine);
  pose_axis(rider, 0, x_axis);
  pose_axis(rider, 1, y_axis);
  v_unit(unit, spine, y_axis);
  // Both lie across the rider's x axis already; the frame only settles the rounding.
  v_cross(z_axis, x_axis, unit);
  bone_frame(bones->frames[rider_bone_torso], 1, unit, y_axis, 2, z_axis);
}

void rider_bones_pose(const bike *b, const body_pose *rider, rider_bones *bones) {
  rider_arm_pose(b, rider, bones);
  rider_leg_pose(b, rider, bones);
  rider_torso_bone(b, rider, bones);
}

// p moved toward q by at most the distance, or q itself when that near.
static void v_move_toward(float p[3], const float q[3], float distance) {
  float gap[3];
  v_sub(gap, q, p);
  float length = v_length(gap);
  if (length <= distance) {
    v_set(p, q[0], q[1], q[2]);
    return;
  }
  v_add_scaled(p, p, distance / length, gap);
}

void rider_head_pose(const bike *b, const body_pose *rider, float position[3], float rotation[9]) {
  const float *head = b->info.head_point;
  pose_point(rider, head[0], head[1], head[2], position);
  const dReal *velocity = dBodyGetLinearVel(b->bodies[bike_body_rider]);
  float v[3] = {(float)velocity[0], (float)velocity[1], (float)velocity[2]};
  float x[3], y[3], z[3];
  pose_axis(rider, 0, x);
  pose_axis(rider, 1, y);
  pose_axis(rider, 2, z);
  // Riding backward the head keeps facing forward.
  float backward = v_dot(v, z);
  if (backward >= 0) v_add_scaled(v, v, -backward, z);
  float d[3];
  v_sub(d, z, v);
  float reach = v_length(d);
  if (reach < 32) {
    float turn[3];
    v_sub(turn, d, z);
    v_add_scaled(d, z, reach / 32, turn);
  }
  // The look direction (held backward, as the axes are) tilts up with the horizontal reach.
  float r = std::sqrt(d[0] * d[0] + d[2] * d[2]);
  float look_raw[3] = {d[0], std::fmax(r * (60 - r) * 0.0058333f, 0.0f) + 0.25f * r, d[2]}, look[3];
  v_unit(look, look_raw, z);

  float u1[3], u2[3];
  v_set(u1, (1.5f * y[0] - z[0]) * 0.5547002f, (1.5f * y[1] - z[1]) * 0.5547002f, (1.5f * y[2] - z[2]) * 0.5547002f);
  v_set(u2, (1.5f * y[0] + z[0]) * 0.5547002f, (1.5f * y[1] + z[1]) * 0.5547002f, (1.5f * y[2] + z[2]) * 0.5547002f);
  static const float world_up[3] = {0, 1, 0};
  float up[3] = {u1[0], u1[1], u1[2]};
  v_move_toward(up, world_up, 0.5f);

  float b2[3], b3[3];
  v_add_scaled(b2, look, 2 * v_dot(look, u1), u1);
  float from_u2[3];
  v_sub(from_u2, b2, u2);
  float off = v_length(from_u2);
  if (off > 0.75f) v_add_scaled(b2, u2, 0.75f / off, from_u2);
  v_add_scaled(b3, b2, -(2.0f / 3.0f) * v_dot(b2, u1), u1);

  float axes[3][3], across[3];
  v_unit(axes[2], b3, z);
  v_cross(across, up, axes[2]);
  // Without a sideways direction the rider's own x axis, made square to the look.
  float x_square[3], x_fallback[3], fallback2[3];
  v_add_scaled(x_square, x, -v_dot(x, axes[2]), axes[2]);
  v_perpendicular(fallback2, axes[2]);
  v_unit(x_fallback, x_square, fallback2);
  v_unit(axes[0], across, x_fallback);
  v_cross(axes[1], axes[2], axes[0]);
  for (int row = 0; row < 3; row++)
    for (int column = 0; column < 3; column++) rotation[row * 3 + column] = axes[column][row];
}
