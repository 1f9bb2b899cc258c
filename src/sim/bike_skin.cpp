// Skins of bike parts: the colour variant of a model or texture named after a chosen
// skin ("@kx-blue-1.png" makes "@crf250_frame-blue.km"), the normal and specular maps
// beside a skin, and which texture names from outside are taken at all.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "data/console.h"
#include "data/model.h"
#include "data/texture.h"
#include "data/util.h"
#include "platform/gl_extensions.h"
#include "sim/bike_assembly.h"

int bike_texture_name_accepted(const char *name) { return name && name[0] == '@' && !strstr(name, ".."); }

char *str_replace_suffix(const char *text, int32_t suffix_position, const char *suffix) {
  if (!text || suffix_position < 0 || (size_t)suffix_position > strlen(text)) return nullptr;
  size_t suffix_length = strlen(suffix);
  char *out = (char *)xmalloc((size_t)suffix_position + suffix_length + 1);
  memcpy(out, text, (size_t)suffix_position);
  memcpy(out + suffix_position, suffix, suffix_length + 1);
  return out;
}

// Where the extension of the name's last part begins, or -1 when it has none.
static int32_t extension_position(const char *name) {
  const char *dot = strrchr(name, '.');
  if (!dot || strchr(dot, '/')) return -1;
  return (int32_t)(dot - name);
}

static const char *last_part(const char *name) {
  const char *slash = strrchr(name, '/');
  return slash ? slash + 1 : name;
}

char *skin_variant_name(const char *default_name, const char *skin, const char *suffix) {
  if (!default_name || !skin) return nullptr;
  int32_t stem = extension_position(default_name);
  if (stem < 0) return nullptr;
  const char *first = strchr(last_part(skin), '-');
  const char *second = first ? strchr(first + 1, '-') : nullptr;
  if (!second) return nullptr;
  size_t colour = (size_t)(second - first), suffix_length = strlen(suffix);
  char *out = (char *)xmalloc((size_t)stem + colour + suffix_length + 1);
  memcpy(out, default_name, (size_t)stem);
  memcpy(out + stem, first, colour);
  memcpy(out + stem + colour, suffix, suffix_length + 1);
  return out;
}

static void warn_missing(const char *name) {
  char line[1024];
  snprintf(line, sizeof line, "Warning: Can't load %.900s", name);
  console_print(line);
}

// A skin variant that is not among the models may lie in the skin's own folder.
static model *skin_folder_model_load(const char *variant, const char *skin, int warn) {
  const char *slash = strrchr(skin, '/');
  size_t folder = (size_t)(slash - skin) + 1;
  const char *part = strchr(variant, '/') ? last_part(variant) : variant + (variant[0] == '@');
  char *beside = str_replace_suffix(skin, (int32_t)folder, part);
  model *m = model_get(beside);
  if (!m && warn) {
    char line[1024];
    snprintf(line, sizeof line, "Warning: Can't load %.450s or %.450s", variant, beside);
    console_print(line);
  }
  free(beside);
  return m;
}

// A skin variant never falls back to the plain model here: bike_create does that, with
// the row's own texture.
model *bike_model_load(const char *name, const char *skin, int warn) {
  char *variant = skin ? skin_variant_name(name, skin, ".km") : nullptr;
  if (!variant) {
    model *m = model_get(name);
    if (!m && warn) warn_missing(name);
    return m;
  }
  model *m = model_get(variant);
  if (!m) {
    if (strchr(skin, '/'))
      m = skin_folder_model_load(variant, skin, warn);
    else if (warn)
      warn_missing(variant);
  }
  free(variant);
  return m;
}

// The first of the three map files beside the name that loads; 0 when none does.
static uint32_t map_beside(const char *name, const char *const endings[3]) {
  int32_t stem = name ? extension_position(name) : -1;
  if (stem < 0) return 0;
  for (int i = 0; i < 3; i++) {
    char *map_name = str_replace_suffix(name, stem, endings[i]);
    uint32_t id = texture_get(map_name);
    free(map_name);
    if (id) return id;
  }
  return 0;
}

// Maps are drawn only by the shader programs, and only with a texture unit for each.
static uint32_t skin_map_load(const char *skin, const char *fallback, const char *const endings[3],
                              int units_needed) {
  if (gl_use_shaders && gl_texture_units < units_needed) return 0;
  uint32_t id = map_beside(skin, endings);
  return id ? id : map_beside(fallback, endings);
}

uint32_t skin_normal_map_load(const char *skin, const char *fallback) {
  static const char *const endings[3] = {"_norm.seq", "_norm.png", "_norm.ppm"};
  return skin_map_load(skin, fallback, endings, 2);
}

uint32_t skin_specular_map_load(const char *skin, const char *fallback) {
  static const char *const endings[3] = {"_spec.seq", "_spec.png", "_spec.ppm"};
  return skin_map_load(skin, fallback, endings, 3);
}
