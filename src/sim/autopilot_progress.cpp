// Where a robot is along its own line buffer, measured along the frame's forward
// axis. Its integer part is the index of the first point ahead of the bike, so the
// robot's speed and credit look at the segment it is on and the one after.
#include "sim/autopilot.h"
#include "sim/bike_clamp.h"
#include "sim/lines.h"

// Distance of the point ahead of pos along the forward axis.
static float autopilot_ahead(const line_point *p, const dReal pos[3], const dReal fwd[3]) {
  return (float)((p->position[0] - pos[0]) * fwd[0] + (p->position[1] - pos[1]) * fwd[1] +
                 (p->position[2] - pos[2]) * fwd[2]);
}

float autopilot_line_progress(const bike *b) {
  dBodyID frame = b->bodies[bike_body_frame];
  const dReal *pos = dBodyGetPosition(frame), *r = dBodyGetRotation(frame);
  const dReal fwd[3] = {-r[2], -r[6], -r[10]};
  const line_point *points = static_cast<const line_point *>(b->robot_line.data);
  int32_t first = b->robot_point - 1;
  if (first >= b->robot_line.count) first = b->robot_line.count - 1;
  // The point after the first one tested is not looked at: it counts as not ahead.
  float next = 0;
  for (int32_t j = first; j >= 0; j--) {
    float a = autopilot_ahead(&points[j], pos, fwd);
    if (a < 0) return next > 0 ? (float)(j + 1) + bike_clamp(a / (a - next), 0, 1) : (float)(j + 1);
    next = a;
  }
  return 0;
}
