// String interning: one shared, never-freed copy of each text.
#include <cstring>

#include "data/util.h"

static growable_array intern_table;  // of const char *

const char *str_intern(const char *text) {
  if (!intern_table.data) growable_array_init(&intern_table, (int32_t)sizeof(char *));
  const char **texts = (const char **)intern_table.data;
  for (int32_t i = 0; i < intern_table.count; i++)
    if (strcmp(texts[i], text) == 0) return texts[i];
  char *copy = xstrdup(text);
  vemo_array_append(&intern_table, &copy);
  return copy;
}
