// Feeds the input to the ".vrk" header reader as a whole archive file: it must not
// crash or leak, and every member it keeps must lie inside the input.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "data/data_dirs.h"
#include "data/util.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size == 0 || size > INT32_MAX) return 0;
  FILE *file = fmemopen((void *)data, size, "rb");
  if (!file) return 0;
  static char path[] = "fuzz.vrk";
  growable_array members;
  growable_array_init(&members, sizeof(data_index_entry));
  int whole = vrk_read_header(file, (int32_t)size, path, 2, &members);
  fclose(file);
  if (!whole && members.count != 0) abort();
  for (int32_t i = 0; i < members.count; i++) {
    data_index_entry *e = (data_index_entry *)growable_array_get(&members, i);
    if (e->path != path || e->priority != 2) abort();
    if (e->offset < 0 || e->size < 0 || (int64_t)e->offset + e->size > (int64_t)size) abort();
    if (strstr(e->name, "//")) abort();
    free(e->name);
  }
  growable_array_free(&members);
  return 0;
}
