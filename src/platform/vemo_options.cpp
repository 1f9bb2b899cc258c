// Platform options from VEMO_OPTIONS: entries "[name:value]" anywhere in the text.
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/vemo.h"

// Copies the environment text on the first lookup, so later changes to the variable go unseen;
// both readers search that copy and return the caller's default when an entry is absent or
// unreadable.
static int options_read;
static std::string options_text;

// The value text right after "[name:", or null when the option is absent.
static const char *option_value(const char *name) {
  if (!options_read) {
    const char *env = getenv("VEMO_OPTIONS");
    options_text = env ? env : "";
    options_read = 1;
  }
  char key[64];
  // Cutting the name at 60 characters keeps the closing colon within the 64 bytes.
  snprintf(key, sizeof key, "[%.60s:", name);
  const char *hit = strstr(options_text.c_str(), key);
  return hit ? hit + strlen(key) : nullptr;
}

int vemo_option_bool(const char *name, int default_value) {
  const char *value = option_value(name);
  if (!value) return default_value;
  // Each word includes the bracket, so "yes]" matches but "yes please]" yields the default.
  static const struct {
    const char *text;
    int result;
  } words[] = {{"yes]", 1}, {"on]", 1}, {"no]", 0}, {"off]", 0}};
  for (const auto &w : words)
    if (strncmp(value, w.text, strlen(w.text)) == 0) return w.result;
  vemo_log("unrecognized setting for %s\n", name);
  return default_value;
}

int vemo_option_int(const char *name, int default_value) {
  const char *value = option_value(name);
  if (!value) return default_value;
  char *end = nullptr;
  long result = strtol(value, &end, 10);
  // No digits were consumed; "12]" stops at the bracket and gives 12.
  if (end == value) {
    vemo_log("unrecognized setting for %s\n", name);
    return default_value;
  }
  // Where long is wider than int, the cast alone could change the value.
  if (result > INT_MAX) return INT_MAX;
  if (result < INT_MIN) return INT_MIN;
  return (int)result;
}
