// The rider's feet, which are not bodies: where they go (pegs, the ground when
// dabbing, the loose limb points of a crashed rider), and the loose limbs
// themselves, free points kept within reach of the hips and on the rider's front.
#include <cmath>

#include "data/terrain.h"
#include "sim/bike_clamp.h"
#include "sim/bike_physics.h"
#include "sim/bike_vec.h"
#include "sim/physics_world.h"

// Works out where the two feet go and moves them while the rider is off. rider_pose_targets starts
// at the pegs, blends towards the ground by foot_down, then towards the loose limb points by
// crash_timer. rider_limbs_step lets foot_down fade and, during a crash, moves those points under
// gravity and pulls them back within limits set by the rider body. Both work from the same
// foot_down and crash_timer, and side 0 is the left foot throughout.
static const float bike_pi = 3.14159265358979f;

// The pegs, spread, raised and moved back while the rider is off, in world coordinates.
static void rider_peg_points(const bike *b, float feet[2][3]) {
  for (int side = 0; side < 2; side++) {
    float p[3] = {b->info.peg_points[side][0], b->info.peg_points[side][1], b->info.peg_points[side][2]};
    if (b->crash_timer > 0) {
      // t falls from 1 at timer 128. The spread is gone by 64, the raise shrinks below 64 and the
      // shift back below 96; timer 96 gives 0.25, 1.75 and 1.
      float t = bike_clamp((float)b->crash_timer, 1, 128) / 128;
      float spread = 0.5f * bike_clamp(2 * t - 1, 0, 1);
      p[0] += side == 0 ? -spread : spread;
      p[1] += 1.75f * bike_clamp(2 * t, 0, 1);
      p[2] += bike_clamp(4 * t / 3, 0, 1);
    }
    dVector3 w;
    dBodyGetRelPointPos(b->bodies[bike_body_frame], p[0], p[1], p[2], w);
    for (int k = 0; k < 3; k++) feet[side][k] = (float)w[k];
  }
}

// The feet put on the ground beside the hips, ahead of them as the bike moves on.
static void rider_dab_feet(const bike *b, float feet[2][3], float weights[2]) {
  dBodyID frame = b->bodies[bike_body_frame], rider = b->bodies[bike_body_rider];
  dVector3 hips[2];
  for (int side = 0; side < 2; side++) {
    const float *h = b->info.hip_points[side];
    dBodyGetRelPointPos(rider, h[0], h[1], h[2], hips[side]);
  }
  dReal across[3], forward[3];
  bv_sub(across, hips[1], hips[0]);
  bv_body_axis(forward, frame, 2);
  bv_set(forward, -forward[0], -forward[1], -forward[2]);
  float k = 1 - b->foot_down, lean = bike_lean_angle(frame);
  float fs = bike_clamp((float)bv_dot(dBodyGetLinearVel(frame), forward) / dab_speed_high, 0, 1);
  float g = bike_clamp(std::fabs(lean) * 4 / bike_pi, 0, 1);
  // Zero when upright. At 45 degrees of lean g is 1, and the foot goes from 0.625 behind the hip
  // at a standstill to 2.5 ahead at dab_speed_high.
  float ahead = (1.25f * fs - 0.25f) * g * 2.5f;
  for (int side = 0; side < 2; side++) {
    // Within 0.1 rad of upright both feet go down; beyond that one stays on its peg.
    if (side == 0 ? !(lean > -0.1f) : !(lean < 0.1f)) continue;
    float spread = side == 0 ? 0.5f * g - 0.5f : 0.5f - 0.5f * g;
    float w = side == 0 ? bike_clamp((lean + 0.5f) * 2.5f, 0, 1) : bike_clamp((lean - 0.5f) * -2.5f, 0, 1);
    float p[3];
    for (int c = 0; c < 3; c++) p[c] = (float)(hips[side][c] + across[c] * spread + forward[c] * ahead);
    p[1] = terrain_height_at(track_terrain, p[0], p[2]) + 0.125f;
    // With w at 1, a foot_down of 0.25 gives k = 0.75 and a weight of 0.25, a quarter of the way
    // from peg to ground.
    weights[side] = 1 - w * k;
    for (int c = 0; c < 3; c++) feet[side][c] += (p[c] - feet[side][c]) * weights[side];
  }
}

void rider_pose_targets(const bike *b, float left[3], float *left_weight, float right[3], float *right_weight) {
  float feet[2][3], weights[2] = {0, 0};
  rider_peg_points(b, feet);
  if (b->foot_down > 0 && b->crash_timer <= 127) rider_dab_feet(b, feet, weights);
  if (b->crash_timer > 0) {
    // Timer 128 gives 1, 96 gives 0.5, and from 64 down the loose points keep a share of 1/128. At
    // 128 they replace the feet entirely, so skipping the dab there loses nothing.
    float t = bike_clamp(2.0f * b->crash_timer - 128, 1, 128) / 128;
    for (int side = 0; side < 2; side++) {
      for (int c = 0; c < 3; c++) feet[side][c] += (b->limb_points[side].position[c] - feet[side][c]) * t;
      weights[side] = 1;
    }
  }
  for (int c = 0; c < 3; c++) {
    left[c] = feet[0][c];
    right[c] = feet[1][c];
  }
  if (left_weight) *left_weight = weights[0];
  if (right_weight) *right_weight = weights[1];
}

// v loses its part along n and takes the body's motion there instead.
static void rider_limb_velocity_follow(dBodyID body, const float at[3], const float n[3], float v[3]) {
  dVector3 body_v;
  dBodyGetPointVel(body, at[0], at[1], at[2], body_v);
  float along = v[0] * n[0] + v[1] * n[1] + v[2] * n[2];
  float body_along = (float)(body_v[0] * n[0] + body_v[1] * n[1] + body_v[2] * n[2]);
  for (int c = 0; c < 3; c++) v[c] += n[c] * (body_along - along);
}

void bike_constrain_distance(dBodyID body, const float anchor[3], float max_distance, float p[3], float v[3]) {
  float d[3] = {p[0] - anchor[0], p[1] - anchor[1], p[2] - anchor[2]};
  float length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
  // Works like a rope: inside the reach nothing happens. The second test avoids dividing by zero
  // when point and anchor coincide.
  if (length < max_distance || !(length > 0)) return;
  float n[3] = {d[0] / length, d[1] / length, d[2] / length};
  for (int c = 0; c < 3; c++) p[c] = anchor[c] + n[c] * max_distance;
  rider_limb_velocity_follow(body, anchor, n, v);
}

void bike_constrain_plane(dBodyID body, const float plane_point[3], const float normal[3], float p[3],
                          float v[3]) {
  float s = (p[0] - plane_point[0]) * normal[0] + (p[1] - plane_point[1]) * normal[1] +
            (p[2] - plane_point[2]) * normal[2];
  // s is negative on the side the normal points away from; the normal has to be unit length for s
  // to be a distance.
  if (!(s < 0)) return;
  for (int c = 0; c < 3; c++) p[c] -= normal[c] * s;
  rider_limb_velocity_follow(body, p, normal, v);
}

// A loose foot falls, rests on the ground and is dragged along by the hip.
static void rider_limb_move(bike *b, bike_limb_point *limb, const float hip[3], float reach, const float plane_point[3],
                            const float n[3]) {
  float *p = limb->position, *v = limb->velocity;
  v[1] -= 32 * tick_seconds;
  float ground = terrain_height_at(track_terrain, p[0], p[2]) + 0.25f;
  if (p[1] < ground) {
    p[1] = ground;
    v[0] = v[1] = v[2] = 0;
  }
  for (int c = 0; c < 3; c++) v[c] *= 0.9375f;
  // The order matters: the plane comes last and so holds exactly, though it may leave the foot a
  // little past the reach until the next step.
  bike_constrain_distance(b->bodies[bike_body_rider], hip, reach, p, v);
  bike_constrain_plane(b->bodies[bike_body_rider], plane_point, n, p, v);
}

void rider_limbs_step(bike *b) {
  b->foot_down -= 4 * tick_seconds;
  if (b->foot_down < 0) b->foot_down = 0;
  if (b->crash_timer <= 0) return;
  dBodyID rider = b->bodies[bike_body_rider];
  for (int side = 0; side < 2; side++)
    for (int c = 0; c < 3; c++) b->limb_points[side].position[c] += b->limb_points[side].velocity[c] * tick_seconds;
  float hips[2][3], n[3], plane_point[3];
  for (int side = 0; side < 2; side++) {
    dVector3 w;
    const float *h = b->info.hip_points[side];
    dBodyGetRelPointPos(rider, h[0], h[1], h[2], w);
    for (int c = 0; c < 3; c++) hips[side][c] = (float)w[c];
  }
  dVector3 down;
  dBodyVectorToWorld(rider, 0, -1, 0, down);
  for (int c = 0; c < 3; c++) {
    n[c] = (float)down[c];
    // The plane lies one unit from hip 0 along the rider's own -y and faces away from that hip, so
    // the feet cannot be drawn up past it.
    plane_point[c] = hips[0][c] + n[c];
  }
  float reach = b->info.limb_lengths[2] + b->info.limb_lengths[3];
  for (int side = 0; side < 2; side++) rider_limb_move(b, &b->limb_points[side], hips[side], reach, plane_point, n);
}
