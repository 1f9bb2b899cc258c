// The "tileinfo" file: one keyword line after another describes a tile type (its
// texture, friction and rolling-resistance points, the dirt it throws) until
// "addtile" closes it as the next type number.
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "data/console.h"
#include "data/terrain_tiles.h"
#include "data/texture.h"
#include "data/util.h"
#include "data/vfile.h"

// Collects a tile type in one tile_pending and copies it out when it is complete. tileinfo_parse
// splits a line into keyword and argument and hands the argument to a reader that edits the
// pending type; closing stores it in the terrain's tables and resets it, so nothing carries over
// to the next type. Bad input costs a warning, not the parse. The tile words come last, once the
// names of the types are known, and lines after the last "addtile" have no effect.
static const float smallest_speed = 1.0f / 1048576;  // 2^-20
static const float tick_fraction = 1.0f / 128;      // fades are given per second, kept per tick

static void warn(const char *text) { console_print(text); }

static int line_space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
// Wider than line_space: a form feed splits roost tokens but stays inside a keyword.
static int token_separator(char c) {
  return c == ' ' || c == '\f' || c == '\n' || c == '\r' || c == '\t' || c == 8;
}

// Both numbers must scan before a point is taken, so a bad line leaves the count and the table as
// they were. The first point given replaces the default one. Points may come in any order, since
// tile_type_close sorts them by speed.
static void read_friction(tile_pending *p, const char *argument) {
  if (p->friction_count == terrain_friction_points) return warn("tileinfo warning: too many friction points\n");
  float coefficient, speed;
  if (!tile_scan_float(&argument, &coefficient) || !tile_scan_float(&argument, &speed))
    return warn("tileinfo warning: bad friction parameters\n");
  // Clamped to a usable range: "-0.5 0" is stored as coefficient 0 at speed 2^-20. The positive
  // minimum keeps a given point apart from the unused ones behind it, whose speed is 0.
  p->friction[p->friction_count++] = {coefficient > 0 ? coefficient : 0,
                                       speed > smallest_speed ? speed : smallest_speed};
}

static void read_roll_resist(tile_pending *p, const char *argument) {
  if (p->roll_resist_count == terrain_friction_points)
    return warn("tileinfo warning: too many roll_resist points\n");
  float first, second, speed;
  if (!tile_scan_float(&argument, &first) || !tile_scan_float(&argument, &second) ||
      !tile_scan_float(&argument, &speed))
    return warn("tileinfo warning: bad roll_resist parameters\n");
  // Same rules as for friction points, with two values clamped at 0 before the speed.
  p->roll_resist[p->roll_resist_count++] = {first > 0 ? first : 0, second > 0 ? second : 0,
                                            speed > smallest_speed ? speed : smallest_speed};
}

enum roost_value_kind { roost_float, roost_byte, roost_fade, roost_texture, roost_splash };

struct roost_key {
  const char *name;  // key before '='
  int32_t kind;      // roost_value_kind
  size_t offset;     // of the field in roost_type
};

// The kind must match the field's real type, because roost_apply writes through the offset
// unchecked: four bytes for roost_float, one for roost_byte and roost_fade.
static const roost_key roost_keys[] = {
    {"texture", roost_texture, offsetof(roost_type, texture)},
    {"splash", roost_splash, offsetof(roost_type, kind)},
    {"count", roost_float, offsetof(roost_type, count)},
    {"dig", roost_float, offsetof(roost_type, dig)},
    {"slip_threshold", roost_float, offsetof(roost_type, slip_threshold)},
    {"slow_angle", roost_float, offsetof(roost_type, slow_angle)},
    {"fast_angle", roost_float, offsetof(roost_type, fast_angle)},
    {"slow_speed", roost_float, offsetof(roost_type, slow_speed)},
    {"fast_speed", roost_float, offsetof(roost_type, fast_speed)},
    {"size", roost_float, offsetof(roost_type, size)},
    {"grow", roost_float, offsetof(roost_type, grow)},
    {"drag", roost_float, offsetof(roost_type, drag)},
    {"vscale", roost_float, offsetof(roost_type, vscale)},
    {"randomize", roost_float, offsetof(roost_type, randomize)},
    {"r", roost_byte, offsetof(roost_type, r)},
    {"g", roost_byte, offsetof(roost_type, g)},
    {"b", roost_byte, offsetof(roost_type, b)},
    {"a", roost_byte, offsetof(roost_type, a)},
    {"fade_r", roost_fade, offsetof(roost_type, fade_r)},
    {"fade_g", roost_fade, offsetof(roost_type, fade_g)},
    {"fade_b", roost_fade, offsetof(roost_type, fade_b)},
    {"fade_a", roost_fade, offsetof(roost_type, fade_a)},
};

// The low 8 bits of the truncated value; values no integer holds give 0.
static uint8_t low_byte(float v) {
  // Written as a negated test so that NaN fails it too; converting such values to int32_t would be
  // undefined.
  if (!(fabsf(v) < 2147483648.0f)) return 0;
  // 300 gives 44, and -2.5 truncates to -2 and gives 254. A negative fade thus wraps: fade_a=-256
  // is -2 per tick, stored as 254, the same byte as the default.
  return (uint8_t)((int32_t)v & 255);
}

static void roost_apply(roost_type *r, const char *key, const char *value) {
  for (const roost_key &k : roost_keys) {
    if (strcmp(k.name, key)) continue;
    char *field = (char *)r + k.offset;
    if (k.kind == roost_texture) {
      r->texture = texture_get(value);
      return;
    }
    // Stays 0 when the scan fails, so "size=abc" warns and then stores 0 instead of keeping the
    // default.
    float number = 0;
    const char *text = value;
    int found = tile_scan_float(&text, &number);
    if (!found && k.kind != roost_splash) {
      std::string message = std::string("tileinfo warning: bad ") + k.name + "\n";
      warn(message.c_str());
    }
    // Any number but 0 selects kind 2. Without a number the slot keeps its kind, and no warning is
    // printed.
    if (k.kind == roost_splash) {
      if (number != 0) r->kind = 2;
    } else if (k.kind == roost_float) {
      memcpy(field, &number, sizeof number);
    } else {
      *(uint8_t *)field = low_byte(k.kind == roost_fade ? number * tick_fraction : number);
    }
    return;
  }
  char message[96];
  // The key is cut to 40 bytes so that the closing quote and the newline still fit the buffer.
  snprintf(message, sizeof message, "tileinfo warning: unknown roost parameter '%.40s'\n", key);
  warn(message);
}

// Splits the argument into key=value tokens; quoted text is kept whole, quotes dropped.
static void read_roost(tile_pending *p, const char *argument) {
  if (p->roost_count == terrain_roost_slots) return warn("tileinfo warning: too many roost types\n");
  // The slot is taken before any token is read, so a line with no valid parameter still adds a
  // roost with the defaults.
  roost_type *r = &p->roost[p->roost_count++];
  roost_type_default(r);
  std::string token;
  for (const char *c = argument;;) {
    while (*c && token_separator(*c)) c++;
    if (!*c) break;
    token.clear();
    // A separator ends the token only outside quotes: texture="my dirt.png" size=2 gives
    // "texture=my dirt.png" and "size=2". An unclosed quote runs to the end of the argument.
    for (int quoted = 0; *c && (quoted || !token_separator(*c)); c++) {
      if (*c == '"')
        quoted = !quoted;
      else
        token += *c;
    }
    // Only the first '=' splits, so a value may contain more of them. Without one the whole token
    // is the key and the value is empty.
    size_t equals = token.find('=');
    std::string key = token.substr(0, equals);
    roost_apply(r, key.c_str(), equals == std::string::npos ? "" : token.c_str() + equals + 1);
  }
}

// Splits a line into keyword and argument; 0 for an empty line.
static int split_line(char *line, char **keyword, char **argument) {
  while (line_space(*line)) line++;
  if (!*line) return 0;
  *keyword = line;
  while (*line && !line_space(*line)) line++;
  // The keyword's end is only remembered here and terminated last: a NUL written now would stop
  // the search for the argument at once and leave it empty.
  char *end = line;
  while (*line == ' ' || *line == '\t') line++;
  *argument = line;
  // Cuts the line end, including a carriage return, but keeps trailing blanks in the argument.
  // After a bare "addtile" the argument is empty.
  line[strcspn(line, "\r\n")] = '\0';
  *end = '\0';
  return 1;
}

int tileinfo_parse(terrain *t, vfile *f) {
  tile_names *names = (tile_names *)xmalloc(sizeof(tile_names));
  tile_pending *p = (tile_pending *)xmalloc(sizeof(tile_pending));
  tile_pending_reset(p);
  char line[tile_name_size];
  int32_t count = 0;
  // Reading stops once the type table is full; further lines are left unread.
  while (count < terrain_tile_types && vfile_gets(f, line, sizeof line)) {
    char *keyword, *argument;
    if (!split_line(line, &keyword, &argument)) continue;
    if (!strcmp(keyword, "texture")) {
      p->texture = texture_get(argument);
      // Fits because line and name share tile_name_size. The name is kept even when texture_get
      // returns 0, since the tile words depend on names alone.
      memmove(p->name, argument, strlen(argument) + 1);
    } else if (!strcmp(keyword, "friction")) {
      read_friction(p, argument);
    } else if (!strcmp(keyword, "roll_resist")) {
      read_roll_resist(p, argument);
    } else if (!strcmp(keyword, "roost")) {
      read_roost(p, argument);
    } else if (!strcmp(keyword, "addtile")) {
      tile_type_close(t, p, count++, *names);
      tile_pending_reset(p);
    } else {
      char message[1024];
      snprintf(message, sizeof message, "tileinfo warning: Unknown identifier '%.950s'\n", keyword);
      warn(message);
    }
  }
  // Must follow the loop: a transition name may refer to a type that was added after it. It also
  // supplies a plain type when none was closed.
  tile_types_finish(t, count, *names);
  free(p);
  free(names);
  return 1;
}
