// Statues: placed models with their texture maps and collision shapes, seated on the
// ground; the "statues" track file they are read from, and the editor's writer of it.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "data/console.h"
#include "data/model.h"
#include "data/terrain.h"
#include "data/texture.h"
#include "data/track_objects.h"
#include "data/vfile.h"
#include "platform/gl_extensions.h"

growable_array statues;
int32_t first_file_statue;

static const char *const map_endings[] = {".seq", ".png", ".ppm"};
static const char *const repeat_endings[] = {"-repeat.png", "-repeat.ppm", "-repeat.seq"};

static int ends_with(const char *name, const char *ending) {
  size_t n = strlen(name), e = strlen(ending);
  return e <= n && strcmp(name + n - e, ending) == 0;
}

uint32_t texture_load_suffix_variant(const char *name, const char *ending, const char *replacement) {
  if (!ends_with(name, ending)) return 0;
  std::string variant(name, strlen(name) - strlen(ending));
  variant += replacement;
  return track_texture_get(variant.c_str());
}

// The first map that loads among stem + kind + repeat + each ending, the stem being
// the name up to its last cut character.
static uint32_t statue_map_from(const char *name, char cut, const char *kind, const char *repeat) {
  const char *own_ending = strrchr(name, cut);
  if (!own_ending) return 0;
  for (const char *ending : map_endings) {
    std::string replacement = std::string(kind) + repeat + ending;
    if (uint32_t id = texture_load_suffix_variant(name, own_ending, replacement.c_str())) return id;
  }
  return 0;
}

// The normal ("_norm") or specular ("_spec") map beside the texture, else beside the model.
static uint32_t statue_map(const char *texture_name, const char *model_name, const char *kind) {
  uint32_t id = 0;
  if (texture_name) {
    int repeat = 0;
    for (const char *ending : repeat_endings) repeat |= ends_with(texture_name, ending);
    id = statue_map_from(texture_name, repeat ? '-' : '.', kind, repeat ? "-repeat" : "");
  }
  if (!id && model_name) id = statue_map_from(model_name, '.', kind, "");
  return id;
}

// A name that would leave the data folders is treated as one that does not load.
static const char *allowed_or_null(const char *name) {
  return name && track_object_name_allowed(name) ? name : nullptr;
}

int statue_add(float x, float height_offset, float z, float heading, const char *model_name,
               const char *texture_name, const char *shape_name) {
  statue s = {};
  model_name = allowed_or_null(model_name);
  texture_name = allowed_or_null(texture_name);
  if (texture_name) s.texture = texture_get(texture_name);
  // The shader programs read a normal map from texture unit 1 and a specular map from
  // unit 2, so a driver without those units gets no such maps.
  if (!gl_use_shaders || gl_texture_units > 1) s.normal_map = statue_map(texture_name, model_name, "_norm");
  if (!gl_use_shaders || gl_texture_units > 2) s.specular_map = statue_map(texture_name, model_name, "_spec");
  if (model_name) s.model = model_get(model_name);
  if (shape_name) {
    if (track_object_name_allowed(shape_name)) s.shape = shape_instance_new(shape_name);
    if (!s.shape) {
      char message[1024];
      snprintf(message, sizeof message, "Warning: missing shape file %.900s", shape_name);
      console_print(message);
    }
  }
  s.x = x;
  s.z = z;
  s.height_offset = height_offset;
  s.heading = heading;
  statue_reground(&s);
  if (!vemo_array_append(&statues, &s)) {
    free(s.shape);
    return -1;
  }
  return statues.count - 1;
}

void statue_reground(statue *s) {
  s->y = terrain_height_at(track_terrain, s->x, s->z) + s->height_offset;
  terrain_orient_basis(s->orientation, s->x, s->z, s->heading);
}

int statues_load(const char *file_name) {
  vfile *f = vfile_open(file_name, "rb");
  if (!f) return 0;
  float v[4];
  char model_name[1024], texture_name[1024], shape_name[1024];
  int added = 0;
  while (vfile_scanf(f, "[ %f %f %f ] %f %1023s %1023s %1023s ", &v[0], &v[1], &v[2], &v[3], model_name,
                     texture_name, shape_name) == 7 &&
         track_finite_count(v, 4) == 4) {
    const char *shape = strcmp(shape_name, "null") == 0 ? nullptr : shape_name;
    if (statue_add(v[0], v[1], v[2], v[3], model_name, texture_name, shape) >= 0) added++;
  }
  vfile_close(f);
  return added;
}

int statues_save(const char *file_name) {
  vfile *f = vfile_open(file_name, "wb");
  if (!f) {
    console_print("Can't open 'statues'\n");
    return 0;
  }
  // The starting-gate pieces come before the file's own statues; "timing_gates" makes them.
  for (int32_t i = first_file_statue > 0 ? first_file_statue : 0; i < statues.count; i++) {
    const statue *s = (const statue *)growable_array_get(&statues, i);
    const char *texture = texture_name(s->texture);
    if (!texture) continue;
    vfile_printf(f, "[%f %f %f] %f %s %s %s\n", s->x, s->height_offset, s->z, s->heading,
                 s->model ? model_name(s->model) : "NULL", texture, s->shape ? shape_name(s->shape) : "null");
  }
  vfile_close(f);
  return 1;
}
