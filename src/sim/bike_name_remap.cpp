// Bike names older demos, roster rows and setups carry: the 250s were named
// without their model year before the 2007 to 2009 rows existed, and the current
// (2009) row is the one they meant.
#include <cstring>

#include "sim/race.h"

struct bike_name_pair {
  const char *old_name;  // the name as it may still be written
  const char *new_name;  // the definition it rides as
};

static const bike_name_pair bike_name_pairs[] = {
    {"crf250", "crf250(2009)"},
    {"kx250f", "kx250f(2009)"},
    {"rmz250", "rmz250(2009)"},
    {"yz250f", "yz250f(2009)"},
};

const char *bike_name_remap(const char *name) {
  if (!name) return name;
  for (const bike_name_pair &pair : bike_name_pairs)
    if (strcmp(pair.old_name, name) == 0) return pair.new_name;
  return name;
}
