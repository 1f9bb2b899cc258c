// Which parts of a bike a drawing mode shows, where each is drawn and which texture
// group it belongs to. Both drawing passes walk this one list, so they always agree.
#include "render/bike_draw.h"

static int32_t part_add(bike_draw_part parts[], int32_t count, model *m, int32_t group, int32_t place) {
  if (!m) return count;
  parts[count] = {m, group, place};
  return count + 1;
}

int32_t bike_draw_parts(const bike *b, int32_t mode, bike_draw_part parts[bike_draw_parts_max]) {
  // Seen from the saddle the wheels and the suspension below are out of sight; after a
  // crash the viewer watches his whole bike from outside.
  int first_person = mode != bike_draw_other && b->crash_timer == 0;
  int32_t n = 0;
  n = part_add(parts, n, b->frame_model, bike_group_bike, bike_body_frame);
  n = part_add(parts, n, b->fork_upper_model, bike_group_bike, bike_body_fork_upper);
  if (!first_person) {
    n = part_add(parts, n, b->fork_lower_model, bike_group_bike, bike_body_fork_lower);
    n = part_add(parts, n, b->swingarm_model, bike_group_bike, bike_body_swingarm);
    n = part_add(parts, n, b->front_wheel_model, bike_group_wheels, bike_body_front_wheel);
    n = part_add(parts, n, b->rear_wheel_model, bike_group_wheels, bike_body_rear_wheel);
  }
  if (mode != bike_draw_own_hidden && b->rider_body_model) {
    model *body = mode == bike_draw_own_body && b->rider_body_fp_model ? b->rider_body_fp_model : b->rider_body_model;
    n = part_add(parts, n, body, bike_group_rider, bike_place_skinned);
  }
  if (mode == bike_draw_other) n = part_add(parts, n, b->rider_head_model, bike_group_helmet, bike_place_head);
  n = part_add(parts, n, b->front_plate_model, bike_group_number, bike_body_fork_upper);
  n = part_add(parts, n, b->side_plates_model, bike_group_number, bike_body_frame);
  if (mode == bike_draw_other) n = part_add(parts, n, b->rider_plate_model, bike_group_number, bike_place_skinned);
  return n;
}
