// Drawing one bike and its rider from the seven bodies of its record: the rigid parts
// at their bodies, the rider as one skinned model of nine bones posed by two-bone
// inverse kinematics, the helmet looking where the bike goes, the number plates, then
// the additive reflection pass. The posing is plain arithmetic on the bodies' poses,
// apart from the drawing; the physics never sees any of it.
#pragma once

#include <cstdint>

#include <ode/ode.h>

#include "sim/bike.h"

// Opacity of the whole bike; the scene renderer lowers it around its translucent pass.
extern float bike_draw_alpha;

// Drawing modes of bike_draw.
enum bike_draw_mode {
  bike_draw_other = 0,        // someone else's bike: everything, the rider with his helmet
  bike_draw_own_hidden = 1,   // the viewer's own bike, rider hidden
  bike_draw_own_body = 2,     // the viewer's own bike with the first-person body, no helmet
};

enum { rider_bone_count = 9 };

// Indices of rider_bones, in the order of the rider model's rest-pose joint table.
enum rider_bone_index {
  rider_bone_left_forearm = 0,
  rider_bone_right_forearm = 1,
  rider_bone_left_upper_arm = 2,
  rider_bone_right_upper_arm = 3,
  rider_bone_left_shin = 4,
  rider_bone_right_shin = 5,
  rider_bone_left_thigh = 6,
  rider_bone_right_thigh = 7,
  rider_bone_torso = 8,
};

// A pose of the skinned rider, everything in world coordinates.
struct rider_bones {
  float positions[rider_bone_count][3];  // upper joint of each bone: elbows, shoulders, knees, hips, hip centre, ft
  float frames[rider_bone_count][9];     // orthonormal frame in rows: the bone's x, y and z axes
};

// A body's pose as drawn: a local point p lies at rotation x p + position.
struct body_pose {
  float position[3];  // ft
  float rotation[9];  // 3 x 3 in rows; its columns are the body's axes in the world
};

// Groups of parts sharing one set of textures, in drawing order.
enum bike_part_group {
  bike_group_bike = 0,    // frame, forks and swingarm: the bike graphics
  bike_group_wheels = 1,  // both wheels
  bike_group_rider = 2,   // the skinned rider or first-person body: the riding gear
  bike_group_helmet = 3,  // the helmet at the head pose
  bike_group_number = 4,  // the plates: the number texture alone
};

// Where a part is drawn, other than at one of the bike's bodies (bike_body_index).
enum { bike_place_skinned = -1, bike_place_head = -2 };

struct bike_draw_part {
  model *m;       // never null
  int32_t group;  // bike_part_group
  int32_t place;  // a bike_body_index, or bike_place_skinned / bike_place_head
};
enum { bike_draw_parts_max = 11 };

// Draws the bike for the mode, measuring detail and reflections from the eye.
void bike_draw(bike *b, int32_t mode, const float eye[3]);
// The parts the mode draws, in drawing order (both passes visit them alike); returns
// how many. First person (modes 1 and 2 while not crashed) leaves out the fork lower,
// the swingarm and the wheels.
int32_t bike_draw_parts(const bike *b, int32_t mode, bike_draw_part parts[bike_draw_parts_max]);

// Pushes the model-view matrix and multiplies it by the body's pose, handing the pose
// back in the models' layout; every rigid part is drawn between this and a pop.
void body_gl_transform(dBodyID body, float position[3], float rotation[9]);
// Lit pass: the maps and program for them when shader programs are on, and the base
// texture on unit 0 always.
void bike_bind_part_textures(uint32_t base, uint32_t normal_map, uint32_t specular_map);
// Reflection pass, shader programs only: the normal map and the environment program.
void bike_bind_skin_textures(uint32_t normal_map);

// The rider body as drawn: leaning back as the shoulders close in on the bars, about
// the line through both hips, so the hips stay where they are. 1 when it leans.
int rider_tilt_pose(const bike *b, body_pose *rider);
// Bones 0-3 (elbows, shoulders) and 4-7 (knees, hips), and the torso bone 8, for the
// rider body drawn at the given pose. All nine together with rider_bones_pose.
void rider_arm_pose(const bike *b, const body_pose *rider, rider_bones *bones);
void rider_leg_pose(const bike *b, const body_pose *rider, rider_bones *bones);
void rider_torso_bone(const bike *b, const body_pose *rider, rider_bones *bones);
void rider_bones_pose(const bike *b, const body_pose *rider, rider_bones *bones);
// The helmet's position and rotation (rows, columns its axes): at the neck point,
// looking along the direction of travel within the reach of the neck.
void rider_head_pose(const bike *b, const body_pose *rider, float position[3], float rotation[9]);
// The middle joint of a two-bone limb from root to target with the bone lengths, bent
// toward the hint; the reach is at most 0.95 of the two lengths together.
void ik_two_bone(float joint[3], const float root[3], float first_length, const float target[3],
                 float second_length, const float hint[3]);

// "--super-debug": the bike's robot line as ground markers, its current point in white.
void bike_draw_robot_line(const bike *b);
// Debug marker of a robot line point, inside a quad batch: a black pad at the point's
// height and a coloured square above and below it.
void draw_ground_marker(const float point[3], const float colour[3], float height);
