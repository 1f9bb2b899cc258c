// Reading and writing "@config": one key=value line per setting, in the order of
// the key table. A value that cannot be read leaves its setting as it was, so a
// damaged file costs only the lines that are damaged.
#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "data/config.h"
#include "data/util.h"
#include "data/vfile.h"

enum { config_line_size = 1024, config_key_size = 64, history_max_length = server_history_size - 2 };

// "%d" as the standard scan reads it, but a number outside 32 bits is refused
// rather than wrapped.
static int config_scan_int(const char *text, int32_t *out) {
  char *end;
  errno = 0;
  long value = strtol(text, &end, 10);
  if (end == text || errno == ERANGE || value < INT32_MIN || value > INT32_MAX) return 0;
  *out = (int32_t)value;
  return 1;
}

// "%f" as the standard scan reads it, but "nan", "inf" and numbers too large for
// single precision are refused like any other unreadable value.
static int config_scan_float(const char *text, float *out, const char **rest) {
  char *end;
  float value = strtof(text, &end);
  if (end == text || !std::isfinite(value)) return 0;
  *out = value;
  if (rest) *rest = end;
  return 1;
}

// "(min,max)" at the start of a binding value.
static int config_scan_range(const char *text, float *min, float *max) {
  const char *rest;
  if (*text != '(' || !config_scan_float(text + 1, min, &rest) || *rest != ',') return 0;
  return config_scan_float(rest + 1, max, nullptr);
}

static void config_read_real(setting_real *setting, const char *value) {
  float number;
  if (!config_scan_float(value, &number, nullptr)) return;
  float min = (float)setting->min, max = (float)setting->max;
  setting->value = number < min ? min : number > max ? max : number;
}

static void config_read_choice(setting_choice *setting, const char *value) {
  for (int32_t i = 0; i < setting->count; i++)
    if (strcmp(value, setting->options[i]) == 0) {
      setting->current = i;
      return;
    }
}

static void config_read_text(setting_text *setting, const char *value) {
  size_t length = strnlen(value, (size_t)setting->max_length);
  memcpy(setting->buffer, value, length);
  setting->buffer[length] = 0;
}

// Files written before the model years were added name the 2008 bikes bare.
static const char *const bike_renames[][2] = {
    {"crf250", "crf250(2008)"},
    {"kx250f", "kx250f(2008)"},
    {"rmz250", "rmz250(2008)"},
    {"yz250f", "yz250f(2008)"},
};

static void config_read_bike(const char *value) {
  for (const auto &rename : bike_renames)
    if (strcmp(value, rename[0]) == 0) value = rename[1];
  config_read_choice(&setting_bike, value);
  setting_bike_texture.current = 0;
}

static void config_read_value(const config_entry *entry, int32_t index, const char *value) {
  switch (entry->kind) {
    case config_integer:
      config_scan_int(value, entry->integer);
      break;
    case config_real:
      config_read_real(entry->real, value);
      // The twelve settings' own lines come later in the file and override the preset.
      if (entry->real == &setting_stability) stability_apply_preset((int)setting_stability.value);
      break;
    case config_choice:
      if (entry->choice == &setting_bike)
        config_read_bike(value);
      else
        config_read_choice(&entry->choice[index], value);
      break;
    case config_text:
      config_read_text(entry->text, value);
      break;
    case config_history:
      if (strlen(value) <= history_max_length) strcpy(entry->history[index], value);
      break;
    case config_binding:
      config_parse_binding(entry->binding, value);
      break;
  }
}

// The key of entry's record number index.
static const char *config_key(const config_entry *entry, int32_t index, char *buffer) {
  if (entry->count == 1) return entry->key;
  snprintf(buffer, config_key_size, entry->key, index);
  return buffer;
}

// The entry whose key (or one of whose numbered keys) equals key; null for an
// unknown key, such as the retired "ground_texture_distance".
static const config_entry *config_find(const char *key, int32_t *index) {
  for (int32_t e = 0; e < config_entry_count; e++)
    for (int32_t i = 0; i < config_entries[e].count; i++) {
      char buffer[config_key_size];
      if (strcmp(key, config_key(&config_entries[e], i, buffer)) == 0) {
        *index = i;
        return &config_entries[e];
      }
    }
  return nullptr;
}

static void config_read_line(char *line) {
  char *equals = strchr(line, '=');
  if (!equals) return;
  *equals = 0;
  char *value = equals + 1;
  size_t length = strlen(value);
  while (length && (value[length - 1] == '\r' || value[length - 1] == '\n')) value[--length] = 0;
  int32_t index;
  const config_entry *entry = config_find(line, &index);
  if (entry) config_read_value(entry, index, value);
}

void config_load(void) {
  vfile *f = vfile_open("@config", "rb");
  if (!f) return;
  char line[config_line_size];
  while (vfile_gets(f, line, sizeof line)) config_read_line(line);
  vfile_close(f);
}

int config_parse_binding(control_binding *binding, const char *value) {
  while (isspace((unsigned char)*value)) value++;
  binding->key_name = nullptr;
  binding->key_code = 0;
  binding->axis_name = nullptr;
  binding->axis = nullptr;
  binding->axis_min = 0;
  binding->axis_max = 1;
  const char *close = strchr(value, ')');
  float min, max;
  if (close && config_scan_range(value, &min, &max)) {
    binding->axis_min = min;
    binding->axis_max = max;
    binding->axis_name = str_intern(close + 1);
  } else {
    binding->key_name = str_intern(strncmp(value, "(k)", 3) == 0 ? value + 3 : value);
  }
  return 1;
}

static void config_write_value(vfile *f, const char *key, const config_entry *entry, int32_t index) {
  switch (entry->kind) {
    case config_integer:
      vfile_printf(f, "%s=%d\n", key, *entry->integer);
      break;
    case config_real:
      vfile_printf(f, "%s=%f\n", key, entry->real->value);
      break;
    case config_choice: {
      // A list that was never built has no option to name.
      const setting_choice *setting = &entry->choice[index];
      int known = setting->current >= 0 && setting->current < setting->count;
      vfile_printf(f, "%s=%s\n", key, known ? setting->options[setting->current] : "");
      break;
    }
    case config_text:
      vfile_printf(f, "%s=%.*s\n", key, (int)entry->text->max_length, entry->text->buffer);
      break;
    case config_history:
      vfile_printf(f, "%s=%.*s\n", key, server_history_size - 1, entry->history[index]);
      break;
    case config_binding: {
      const control_binding *binding = entry->binding;
      if (binding->key_name)
        vfile_printf(f, "%s=(k)%s\n", key, binding->key_name);
      else if (binding->axis_name)
        vfile_printf(f, "%s=(%f,%f)%s\n", key, binding->axis_min, binding->axis_max, binding->axis_name);
      break;
    }
  }
}

void config_save(void) {
  vfile *f = vfile_open("@config", "wb");
  if (!f) return;
  for (int32_t e = 0; e < config_entry_count; e++) {
    const config_entry *entry = &config_entries[e];
    for (int32_t i = 0; i < entry->count; i++) {
      char buffer[config_key_size];
      config_write_value(f, config_key(entry, i, buffer), entry, i);
    }
  }
  vfile_close(f);
}
