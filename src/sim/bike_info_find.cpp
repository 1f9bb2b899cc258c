// Finding a bike definition by name, and the substitute a race falls back to
// when a demo, the server or an old setup names a bike this build lacks.
#include <cstdio>
#include <cstring>

#include "data/console.h"
#include "sim/bike.h"

const bike_info *bike_info_find(const char *name) {
  if (!name) return nullptr;
  for (const bike_info *row = bike_info_table; row->name; row++)
    if (strcmp(row->name, name) == 0) return row;
  return nullptr;
}

static const bike_info *bike_info_containing(const char *pattern) {
  for (const bike_info *row = bike_info_table; row->name; row++)
    if (strstr(row->name, pattern)) return row;
  return nullptr;
}

const bike_info *bike_info_choose(const char *name) {
  const bike_info *row = bike_info_find(name);
  if (row) return row;
  const char *asked = name ? name : "";
  row = bike_info_containing(strstr(asked, "125") ? "125" : "250f");
  if (!row) row = &bike_info_table[0];
  char message[128];
  snprintf(message, sizeof message, "bike info for '%.20s' not found using '%.20s' instead", asked, row->name);
  console_print(message);
  return row;
}
