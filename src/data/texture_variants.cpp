// The texture-variant lists of the menus' riding gear, helmet, bike graphics and wheel
// choices: every ".png" data file whose last name part begins with the choice's prefix,
// after the default that the bike's own texture gives.
#include <cstring>
#include <string>

#include "data/data_dirs.h"
#include "data/texture.h"
#include "data/util.h"

// The 2009, 2008 and 2007 rows of each 250 share their graphics.
const char *const bike_graphics_prefix[bike_graphics_count] = {
    "crf250-",    "kx250f-", "rmz250-", "yz250f-",  // 2009
    "crf250-",    "kx250f-", "rmz250-", "yz250f-",  // 2008
    "crf250-",    "kx250f-", "rmz250-", "yz250f-",  // 2007
    "yz250f_se-", "cr125-",  "kx125-",  "rm125-",  "yz125-",
};

static int ends_with(const char *text, size_t length, const char *end) {
  size_t n = strlen(end);
  return length >= n && memcmp(text + length - n, end, n) == 0;
}

// The two lists go to the menus side by side, so an entry that cannot be added to
// both ends the program like any other allocation failure.
static void variant_append(growable_array *paths, growable_array *names, const char *path,
                           const char *name) {
  if (!vemo_array_append(paths, &path)) out_of_memory();
  if (!vemo_array_append(names, &name)) out_of_memory();
}

static void variant_list_empty(growable_array *list) {
  if (!list->data)
    growable_array_init(list, (int32_t)sizeof(const char *));
  else
    list->count = 0;
}

void texture_variants_list(growable_array *paths, growable_array *names, const char *prefix) {
  variant_list_empty(paths);
  variant_list_empty(names);
  variant_append(paths, names, nullptr, str_intern("default"));
  size_t prefix_length = strlen(prefix);
  for (char **name = data_list_names(); name && *name; name++) {
    size_t length = strlen(*name);
    if (!ends_with(*name, length, ".png") || ends_with(*name, length, "_norm.png") ||
        ends_with(*name, length, "_spec.png"))
      continue;
    const char *slash = strrchr(*name, '/');
    const char *last = slash ? slash + 1 : *name;
    // The prefix may not reach into the ".png" it is followed by.
    if (strncmp(last, prefix, prefix_length) != 0 || strlen(last) < prefix_length + 4) continue;
    std::string option(last + prefix_length, (const char *)*name + length - 4);
    variant_append(paths, names, str_intern(("@" + std::string(*name)).c_str()),
                   str_intern(option.c_str()));
  }
}
