// The checks every name and number read from a track file passes before it reaches
// the loaders or the track objects: names stay inside the data folders, and numbers
// that are not finite count as numbers that did not scan.
#include <cmath>

#include "data/texture.h"
#include "data/track_objects.h"
#include "data/vfile.h"

int track_object_name_allowed(const char *name) {
  if (*name == '!') name++;
  if (*name == '@') name++;
  return vfile_data_name_allowed(name);
}

uint32_t track_texture_get(const char *name) {
  return track_object_name_allowed(name) ? texture_get(name) : 0;
}

int track_finite_count(const float *values, int count) {
  int n = 0;
  while (n < count && std::isfinite(values[n])) n++;
  return n;
}
