// One tick of a robot rider: advance its target point, pick the next section's
// line when the buffer runs short, then start, drive or recover.
#include <cmath>

#include "sim/autopilot.h"
#include "sim/lines.h"
#include "sim/race_globals.h"

enum {
  autopilot_robot_options = bike_option_stop_wheelie | bike_option_stop_stoppie | bike_option_front_antilock |
                            bike_option_rear_antilock | bike_option_auto_shift,
  autopilot_refill_points = 10,  // a new line is picked when this few points are left ahead
};

// Moves the target point on once the bike has come near it, unless the line
// doubles back there and the bike is not yet close.
static void autopilot_advance(bike *b) {
  int32_t count = b->robot_line.count;
  if (b->robot_point < 0 || b->robot_point >= count) return;
  const line_point *points = static_cast<const line_point *>(b->robot_line.data);
  const line_point *p = &points[b->robot_point];
  dBodyID frame = b->bodies[bike_body_frame];
  const dReal *pos = dBodyGetPosition(frame), *r = dBodyGetRotation(frame);
  double dx = p->position[0] - pos[0], dz = p->position[2] - pos[2], d2 = dx * dx + dz * dz;
  double reach = b->robot_state == 3 ? 30 : 60;
  if (!(d2 <= reach * reach)) return;
  if (d2 > 16 && b->robot_point > 0) {
    const float *q = points[b->robot_point - 1].position;
    double sx = p->position[0] - q[0], sz = p->position[2] - q[2];
    if (sx * sx + sz * sz > 1 && sx * -r[2] + sz * -r[10] < 0) return;
  }
  b->robot_point++;
  b->robot_advance_tick = race_current_tick;
  if (b->robot_point >= count) b->robot_line.count = b->robot_point = 0;
  if (b->robot_state > 0) b->robot_state--;
}

static int autopilot_row_has_line(int32_t section) {
  int32_t row = lines_row_of_section(section);
  if (row < 0) return 0;
  for (const line_slot &slot : lines_db[row])
    if (slot.point_count > 0) return 1;
  return 0;
}

// Nothing to ride toward: stand still on the brakes.
static void autopilot_hold_still(bike *b) {
  b->throttle = 0;
  b->clutch = 0;
  b->front_brake = b->rear_brake = 1;
  b->steer = 0;
  b->sit_dab = 1;
}

void autopilot_step(bike *b) {
  if (b->personality <= 0 || b->personality >= autopilot_personality_count) return;
  b->option_flags |= autopilot_robot_options;
  autopilot_advance(b);
  if (b->robot_point >= b->robot_line.count - autopilot_refill_points && lines_db && !b->finished &&
      autopilot_row_has_line(b->robot_section))
    autopilot_choose_line(b);
  if (b->robot_point >= b->robot_line.count) {
    autopilot_hold_still(b);
    return;
  }
  if (autopilot_start_routine(b)) return;
  if (b->robot_state == 0) {
    autopilot_drive(b);
  } else {
    autopilot_recover(b);
  }
}
