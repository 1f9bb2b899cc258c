// A bike's life: bike_create turns a definition row into a bike with its part models,
// shapes, skins, number plate, bodies and joints, and bike_free takes all of it down
// again. Models and textures stay in their caches; shapes are the bike's own copies.
#include <cstdlib>
#include <cstring>

#include "data/image.h"
#include "data/shape.h"
#include "data/texture.h"
#include "data/util.h"
#include "sim/bike_assembly.h"

enum {
  number_plate_side = 128,  // texels per side of the number plate
  line_point_bytes = 20,    // one recorded racing-line point
};

static void shapes_create(bike *b) {
  const bike_info *info = &b->info;
  b->frame_shape = shape_instance_new(info->frame_shape_name);
  b->fork_upper_shape = shape_instance_new(info->fork_upper_shape_name);
  b->fork_lower_shape = shape_instance_new(info->fork_lower_shape_name);
  b->swingarm_shape = shape_instance_new(info->swingarm_shape_name);
  b->rider_shape = shape_instance_new(info->rider_shape_name);
  b->front_wheel_shape = shape_instance_new(info->front_wheel_shape_name);
  b->rear_wheel_shape = shape_instance_new(info->rear_wheel_shape_name);
}

static void graphics_models_load(bike *b, const char *skin) {
  const bike_info *info = &b->info;
  b->frame_model = bike_model_load(info->frame_model_name, skin, 1);
  b->side_plates_model = bike_model_load(info->side_plates_model_name, skin, 1);
  b->fork_upper_model = bike_model_load(info->fork_upper_model_name, skin, 1);
  b->front_plate_model = bike_model_load(info->front_plate_model_name, skin, 1);
  b->fork_lower_model = bike_model_load(info->fork_lower_model_name, skin, 1);
  b->swingarm_model = bike_model_load(info->swingarm_model_name, skin, 1);
}

static void wheel_models_load(bike *b, const char *skin) {
  b->front_wheel_model = bike_model_load(b->info.front_wheel_model_name, skin, 1);
  b->rear_wheel_model = bike_model_load(b->info.rear_wheel_model_name, skin, 1);
}

static void rider_models_load(bike *b, const char *skin) {
  b->rider_plate_model = bike_model_load(b->info.rider_plate_model_name, skin, 0);
  b->rider_body_model = bike_model_load(b->info.rider_body_model_name, skin, 1);
  b->rider_body_fp_model = bike_model_load(b->info.rider_body_fp_model_name, skin, 0);
}

// The chosen skins first; each group whose skin or main model is missing is loaded
// again with the row's own texture, independently of the others.
static void parts_load(bike *b, const char *gear, const char *helmet, const char *graphics, const char *wheels) {
  const bike_info *info = &b->info;
  b->graphics_texture = graphics ? texture_get(graphics) : 0;
  b->wheel_texture = wheels ? texture_get(wheels) : 0;
  b->gear_texture = gear ? texture_get(gear) : 0;
  b->helmet_texture = helmet ? texture_get(helmet) : 0;
  graphics_models_load(b, graphics);
  wheel_models_load(b, wheels);
  rider_models_load(b, gear);
  b->rider_head_model = bike_model_load(info->rider_head_model_name, helmet, 1);
  if (!b->graphics_texture || !b->frame_model) {
    b->graphics_texture = texture_get(info->graphics_texture_name);
    graphics_models_load(b, info->graphics_texture_name);
  }
  if (!b->wheel_texture || !b->front_wheel_model || !b->rear_wheel_model) {
    b->wheel_texture = texture_get(info->wheel_texture_name);
    wheel_models_load(b, info->wheel_texture_name);
  }
  if (!b->gear_texture || !b->rider_body_model) {
    b->gear_texture = texture_get(info->gear_texture_name);
    rider_models_load(b, info->gear_texture_name);
  }
  if (!b->helmet_texture || !b->rider_head_model) {
    b->helmet_texture = texture_get(info->helmet_texture_name);
    b->rider_head_model = bike_model_load(info->rider_head_model_name, info->helmet_texture_name, 1);
  }
}

// The maps of a chosen skin lie beside it or beside its variant of the row's texture
// ("@crf250-red.png" for "@kx-red-1.png"), else beside the row's texture.
static void skin_maps_load(const char *row_name, const char *chosen, uint32_t *normal_map, uint32_t *specular_map) {
  char *variant = skin_variant_name(row_name, chosen, ".foo");
  const char *fallback = variant ? variant : row_name;
  *normal_map = skin_normal_map_load(chosen, fallback);
  *specular_map = skin_specular_map_load(chosen, fallback);
  free(variant);
}

static void number_plate_create(bike *b, const char *number_text) {
  strncpy(b->number_text, number_text ? number_text : "", sizeof b->number_text - 1);
  b->number_text[sizeof b->number_text - 1] = 0;
  b->number_texture = texture_from_number(b->number_text, number_plate_side, number_plate_side);
}

static const char *accepted(const char *name) { return bike_texture_name_accepted(name) ? name : nullptr; }

bike *bike_create(const char *bike_name, int32_t slot, const char *number_text, const char *gear_texture_name,
                  const char *helmet_texture_name, const char *graphics_texture_name,
                  const char *wheel_texture_name) {
  const bike_info *row = bike_info_choose(bike_name);
  bike *b = (bike *)xmalloc(sizeof *b);
  memset(b, 0, sizeof *b);
  b->info = *row;
  const char *gear = accepted(gear_texture_name), *helmet = accepted(helmet_texture_name);
  const char *graphics = accepted(graphics_texture_name), *wheels = accepted(wheel_texture_name);
  shapes_create(b);
  parts_load(b, gear, helmet, graphics, wheels);
  number_plate_create(b, number_text);
  skin_maps_load(row->graphics_texture_name, graphics, &b->graphics_normal_map, &b->graphics_specular_map);
  skin_maps_load(row->wheel_texture_name, wheels, &b->wheel_normal_map, &b->wheel_specular_map);
  skin_maps_load(row->gear_texture_name, gear, &b->gear_normal_map, &b->gear_specular_map);
  skin_maps_load(row->helmet_texture_name, helmet, &b->helmet_normal_map, &b->helmet_specular_map);
  b->engine_inertia = row->engine_inertia;
  bike_bodies_create(b);
  bike_joints_create(b);
  growable_array_init(&b->gate_ticks, sizeof(int32_t));
  growable_array_init(&b->section_lines[0], line_point_bytes);
  growable_array_init(&b->section_lines[1], line_point_bytes);
  growable_array_init(&b->robot_line, line_point_bytes);
  // Sized for a long section and a long race up front, so that riding never
  // allocates inside a tick.
  growable_array_reserve(&b->gate_ticks, 1024);
  growable_array_reserve(&b->section_lines[0], 512);
  growable_array_reserve(&b->section_lines[1], 512);
  growable_array_reserve(&b->robot_line, 1024);
  bike_setup_defaults(b);
  for (int i = 0; i < bike_body_count; i++) {
    dMass m;
    dBodyGetMass(b->bodies[i], &m);
    b->total_mass += (float)m.mass;
  }
  bike_reset(b);
  b->slot = slot;
  return b;
}

void bike_free(bike *b) {
  for (int i = 0; i < bike_joint_count; i++) dJointDestroy(b->joints[i]);
  for (int i = 0; i < bike_body_count; i++) dBodyDestroy(b->bodies[i]);
  growable_array_free(&b->gate_ticks);
  growable_array_free(&b->section_lines[0]);
  growable_array_free(&b->section_lines[1]);
  growable_array_free(&b->robot_line);
  if (b->number_texture) {
    texture_delete(b->number_texture);
    // Exactly what the upload counted, so the count comes back to where it was.
    uint32_t plate_bytes = (uint32_t)image_mip_bytes(number_plate_side, number_plate_side, 4);
    texture_memory_used -= plate_bytes < texture_memory_used ? plate_bytes : texture_memory_used;
  }
  free(b->frame_shape);
  free(b->fork_upper_shape);
  free(b->fork_lower_shape);
  free(b->swingarm_shape);
  free(b->rider_shape);
  free(b->front_wheel_shape);
  free(b->rear_wheel_shape);
  free(b);
}
