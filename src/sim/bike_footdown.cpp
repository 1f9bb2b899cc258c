// The foot-down assist: with "Sit/Dab" at low speed the rider puts a foot down,
// the bike is held up against falling over by a force high on the frame, and a
// nearly stopped bike leaning over on a timed track is turned on the spot toward
// the racing line.
#include <cmath>

#include "data/terrain.h"
#include "data/track.h"
#include "sim/autopilot.h"
#include "sim/bike_clamp.h"
#include "sim/bike_physics.h"
#include "sim/bike_vec.h"
#include "sim/contacts.h"
#include "sim/physics_world.h"

static const float bike_pi = 3.14159265358979f;

static void bike_foot_lower(bike *b) {
  b->foot_down += 8 * tick_seconds;
  if (b->foot_down > 1) b->foot_down = 1;
}

// Whether the rider can reach the ground with a foot from where he is.
static int bike_ground_in_reach(const bike *b) {
  if (b->front_wheel.depth > 0) return 1;
  const dReal *c = dBodyGetPosition(b->bodies[bike_body_rider]);
  float centre[3] = {(float)c[0], (float)c[1], (float)c[2]}, point[3], normal[3], depth;
  return sphere_find_ground_contact(track_terrain, centre, b->info.rider_position[1] + 1, point, normal, &depth);
}

// Which way and how far the racing line lies: along > 0 behind, across its side.
struct line_heading {
  int known;     // 0 when the frame points straight up or down and has no heading
  float along;   // target distance along the backward axis (ft)
  float across;  // target distance across it (ft)
};

static line_heading bike_line_heading(bike *b) {
  line_heading h = {0, 0, 0};
  float target[3];
  autopilot_line_target(b, target, 0);
  const dReal *p = dBodyGetPosition(b->bodies[bike_body_frame]);
  dReal back[3];
  bv_body_axis(back, b->bodies[bike_body_frame], 2);
  dReal length2 = back[0] * back[0] + back[2] * back[2];
  if (!(length2 > 1.0 / 1024)) return h;
  dReal length = std::sqrt(length2), bx = back[0] / length, bz = back[2] / length;
  dReal dx = target[0] - p[0], dz = target[2] - p[2];
  h.known = 1;
  h.along = (float)(dx * bx + dz * bz);
  h.across = (float)(dx * bz - dz * bx);
  return h;
}

// Turns the bike on the spot toward the line; 1 when that is all for this tick.
static int bike_turn_to_line(bike *b) {
  if (bike_check_finished(b)) return 0;
  if (!(b->option_flags & bike_option_dab_when_stopped) || !(b->back_up <= 0.125f)) return 0;
  line_heading h = bike_line_heading(b);
  if (!h.known) return 0;
  dBodyID frame = b->bodies[bike_body_frame];
  const dReal up[3] = {0, 1, 0};
  float rate = h.across < 0 ? bike_pi / 2 : -bike_pi / 2, force = 320 * b->total_mass;
  if (h.along >= 0 || std::fabs(h.across) >= -h.along / 4) {
    // Behind or well to the side: lift the weight off the wheels and pivot in place.
    bike_axis_motor(frame, up, rate, force);
    wheel *wheels[2] = {&b->front_wheel, &b->rear_wheel};
    for (wheel *w : wheels)
      if (w->depth > 0) dBodyAddForce(w->body, 0, 32 * b->total_mass, 0);
    return 1;
  }
  bike_axis_motor(frame, up, rate, force * std::fabs(h.across) / (std::fabs(h.along) / 4));
  return 0;
}

// Pushes the bike back up unless the rider steers into the fall or the lean is
// one he can hold at this speed.
static void bike_hold_upright(bike *b, float lean, float speed) {
  dBodyID frame = b->bodies[bike_body_frame];
  dVector3 w;
  const dReal *world = dBodyGetAngularVel(frame);
  dBodyVectorFromWorld(frame, world[0], world[1], world[2], w);
  float roll_rate = (float)w[2], abs_lean = std::fabs(lean);
  float target = lean >= 0 ? -bike_pi / 8 : bike_pi / 8;
  if (abs_lean < bike_pi / 16) target *= abs_lean * 16 / bike_pi;
  float f = 0;
  if (target > 0 && roll_rate < target) f = -400;
  if (target < 0 && roll_rate > target) f = 400;
  if (abs_lean < bike_pi / 32) f *= abs_lean * 32 / bike_pi;
  float hold = bike_reachable_lean(speed, b->roll_limit_angle, b->max_dab_speed, 32);
  float into = target >= 0 ? -b->steer : b->steer;
  float j = bike_clamp(2 * (into - 0.5f), 0, 1);
  float k = bike_clamp((abs_lean - 1.25f * hold) / 0.25f, 0, 1);
  f *= k + j * (1 - k);
  if (f == 0) return;
  dReal up[3];
  bv_body_axis(up, frame, 1);
  if (up[1] >= 0.707) {
    dBodyAddForceAtRelPos(frame, 0, std::fabs(f) / 8, 0, 0, 4, 0);
    dBodyAddRelForceAtRelPos(frame, f, 0, 0, 0, 4, 0);
  } else {
    dBodyAddForceAtRelPos(frame, 0, std::fabs(f), 0, 0, 4, 0);
  }
}

void bike_dab_assist(bike *b) {
  if (b->crash_timer > 0) {
    bike_foot_lower(b);
    return;
  }
  if (b->sit_dab == 0) return;
  if (!bike_ground_in_reach(b)) return;
  float speed = (float)bv_body_speed(b->bodies[bike_body_frame]);
  if (speed * speed > b->max_dab_speed * b->max_dab_speed) return;
  float lean = bike_lean_angle(b->bodies[bike_body_frame]), abs_lean = std::fabs(lean);
  int both_down = b->front_wheel.depth > 0 && b->rear_wheel.depth > 0;
  if (speed > dab_speed_high && !(both_down && abs_lean >= 0.5890486f)) return;
  bike_foot_lower(b);
  if (b->option_flags & bike_option_arcade) return;
  if (speed < dab_speed_low && abs_lean > bike_pi / 8 && abs_lean < 1.0995574f && checkpoint_count > 0 &&
      b->gates_passed > 0 && !b->finished && bike_turn_to_line(b))
    return;
  bike_hold_upright(b, lean, speed);
}
