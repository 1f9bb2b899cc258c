// Tile types: their defaults, closing a described type into the terrain's parallel
// tables, the transition words parsed from the texture names, and the older
// "texturelist" form of one type per line.
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "data/terrain_tiles.h"
#include "data/texture.h"
#include "data/util.h"
#include "data/vfile.h"

void roost_type_default(roost_type *r) {
  *r = roost_type{};
  r->kind = 1;
  r->texture = texture_get("@roost.png");
  r->count = 10;
  r->dig = 1;
  r->slip_threshold = 4;
  r->slow_angle = 1.5707964f;
  r->fast_angle = 0.19634955f;
  r->slow_speed = 0;
  r->fast_speed = 64;
  r->size = 0.25f;
  r->grow = 4;
  r->drag = 0.5f;
  r->vscale = 1;
  r->randomize = 15;
  r->r = r->g = r->b = r->a = 255;
  r->fade_r = r->fade_g = r->fade_b = 0;
  r->fade_a = 254;
}

void tile_pending_reset(tile_pending *p) {
  p->texture = 0;
  p->name[0] = '\0';
  for (int k = 0; k < terrain_friction_points; k++) {
    p->friction[k] = {1.0f, k == 0 ? 1.0f : 0.0f};
    p->roll_resist[k] = {5.0f, 15.0f, k == 0 ? 1.0f : 0.0f};
  }
  p->friction_count = p->roll_resist_count = 0;
  memset(p->roost, 0, sizeof p->roost);
  p->roost_count = 0;
}

// Stable ordering by speed; the tables are at most eight points long.
template <typename point>
static void sort_by_speed(point *points, int32_t count) {
  for (int32_t i = 1; i < count; i++) {
    point moving = points[i];
    int32_t j = i;
    for (; j > 0 && points[j - 1].speed > moving.speed; j--) points[j] = points[j - 1];
    points[j] = moving;
  }
}

// The file name alone: no leading '@', no folders.
static const char *name_without_folder(const char *name) {
  if (*name == '@') name++;
  const char *slash = strrchr(name, '/');
  return slash ? slash + 1 : name;
}

void tile_type_close(terrain *t, tile_pending *p, int32_t type, tile_names names) {
  t->tile_textures[type] = p->texture;
  sort_by_speed(p->friction, p->friction_count);
  sort_by_speed(p->roll_resist, p->roll_resist_count);
  memcpy(t->friction[type], p->friction, sizeof p->friction);
  memcpy(t->roll_resist[type], p->roll_resist, sizeof p->roll_resist);
  memcpy(t->roost_types[type], p->roost, sizeof p->roost);
  const char *name = name_without_folder(p->name);
  memmove(names[type], name, strlen(name) + 1);
}

// Length of a type name's stem, the part before its extension.
static size_t stem_length(const char *name) {
  const char *dot = strrchr(name, '.');
  return dot ? (size_t)(dot - name) : strlen(name);
}

// The first type whose stem is exactly the segment of `length` bytes, or -1.
static int find_stem(const char *segment, size_t length, const char *const *names, int count) {
  for (int i = 0; i < count; i++)
    if (stem_length(names[i]) == length && !memcmp(names[i], segment, length)) return i;
  return -1;
}

int tile_name_parse(const char *name, const char *const *names, int count) {
  const char *dash = strchr(name, '-');
  if (!dash) return -1;
  int a = find_stem(name, (size_t)(dash - name), names, count);
  if (a < 0) return -1;
  const char *rest = dash + 1;
  if (!strncmp(rest, "alt", 3) && rest[3] >= '0' && rest[3] <= '9') return (a << 16) | (a << 8);
  const char *second = strchr(rest, '-');
  int b = second ? find_stem(rest, (size_t)(second - rest), names, count) : -1;
  if (b < 0) return -256;
  int bits = 0, digits = 0;
  for (const char *c = second + 1; digits < 4 && (*c == '0' || *c == '1'); c++, digits++)
    bits = bits << 1 | (*c - '0');
  return (a << 16) | (b << 8) | (digits == 4 ? bits : 0);
}

void tile_types_finish(terrain *t, int32_t count, tile_names names) {
  // A track without tile types still needs one for the tile map to name.
  if (count == 0) {
    tile_pending plain;
    tile_pending_reset(&plain);
    tile_type_close(t, &plain, 0, names);
    count = 1;
  }
  t->tile_count = count;
  const char *list[terrain_tile_types];
  for (int32_t i = 0; i < count; i++) list[i] = names[i];
  for (int32_t i = 0; i < count; i++) {
    int word = tile_name_parse(names[i], list, count);
    t->tile_words[i] = word >= 0 ? word : (i << 16) | (i << 8);
  }
}

static int scan_space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
static int scan_digit(char c) { return c >= '0' && c <= '9'; }

int tile_scan_float(const char **text, float *value) {
  const char *start = *text;
  while (scan_space(*start)) start++;
  const char *p = start;
  if (*p == '+' || *p == '-') p++;
  int digits = 0;
  for (; scan_digit(*p); p++) digits++;
  if (*p == '.')
    for (p++; scan_digit(*p); p++) digits++;
  if (!digits) return 0;
  if (*p == 'e' || *p == 'E') {
    const char *e = p + 1;
    if (*e == '+' || *e == '-') e++;
    if (scan_digit(*e)) {
      for (; scan_digit(*e); e++) {
      }
      p = e;
    }
  }
  // strtod on a copy that holds only the decimal form, so it can never read hex.
  std::string number(start, p);
  double v = strtod(number.c_str(), nullptr);
  if (!(fabs(v) <= FLT_MAX)) return 0;
  *value = (float)v;
  *text = p;
  return 1;
}

// "coefficient first second name" or just "name"; the numbers then default.
static void texturelist_line(terrain *t, const char *line, int32_t type, tile_names names) {
  while (scan_space(*line)) line++;
  float values[3] = {1.0f, 5.0f, 15.0f}, scanned[3];
  const char *rest = line;
  int n = 0;
  while (n < 3 && tile_scan_float(&rest, &scanned[n])) n++;
  if (n == 3) {
    memcpy(values, scanned, sizeof values);
    while (scan_space(*rest)) rest++;
    line = rest;
  }
  tile_pending p;
  tile_pending_reset(&p);
  size_t length = strlen(line);
  if (length && line[length - 1] == '\n') length--;
  std::string file = std::string("@") + std::string(line, length);
  p.texture = texture_get(file.c_str());
  memcpy(p.name, file.c_str() + 1, length + 1);
  p.friction[0].coefficient = values[0] > 0 ? values[0] : 0;
  p.roll_resist[0].first = values[1] > 0 ? values[1] : 0;
  p.roll_resist[0].second = values[2] > 0 ? values[2] : 0;
  roost_type_default(&p.roost[0]);
  tile_type_close(t, &p, type, names);
}

int texturelist_parse(terrain *t, vfile *f) {
  tile_names *names = (tile_names *)xmalloc(sizeof(tile_names));
  char line[tile_name_size];
  int32_t count = 0;
  while (count < terrain_tile_types && vfile_gets(f, line, sizeof line)) {
    const char *p = line;
    while (scan_space(*p)) p++;
    if (!*p) continue;
    texturelist_line(t, p, count++, *names);
  }
  tile_types_finish(t, count, *names);
  free(names);
  return 1;
}
