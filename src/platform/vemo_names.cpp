// Names shared by the input layer: one interned copy of each name text, the aliases
// that give names other names, and the blind comparison that lets "left ctrl",
// "LEFT_CTRL" and "Left Ctrl" mean the same key.
#include <cctype>
#include <cstdlib>
#include <cstring>

#include "platform/vemo.h"
#include "platform/vemo_input.h"

struct interned_name {
  interned_name *next;  // next name in byte order
  char text[1];         // the name; the record is allocated to its length
};

struct name_alias {
  name_alias *next;     // the alias defined before this one
  const char *alias;    // interned
  const char *target;   // interned
};

static interned_name *interned;  // sorted by byte order
static name_alias *aliases;      // newest first

const char *vemo_name_intern(const char *text) {
  interned_name **link = &interned;
  while (*link) {
    int order = strcmp((*link)->text, text);
    if (order == 0) return (*link)->text;
    if (order > 0) break;
    link = &(*link)->next;
  }
  size_t length = strlen(text);
  interned_name *name = (interned_name *)malloc(sizeof(interned_name) + length);
  if (!name) return nullptr;
  memcpy(name->text, text, length + 1);
  name->next = *link;
  *link = name;
  return name->text;
}

static int blind(unsigned char c) { return isspace(c) || c == '_' ? ' ' : tolower(c); }

int vemo_name_compare(const char *a, const char *b) {
  for (;; a++, b++) {
    int x = blind((unsigned char)*a), y = blind((unsigned char)*b);
    if (x != y || x == 0) return x - y;
  }
}

static name_alias *alias_find(const char *alias) {
  for (name_alias *entry = aliases; entry; entry = entry->next)
    if (strcmp(entry->alias, alias) == 0) return entry;
  return nullptr;
}

int vemo_alias_add(const char *alias, const char *target) {
  if (alias_find(alias)) {
    vemo_log("Second alias for '%s' ('%s') ignored\n", alias, target);
    return 0;
  }
  name_alias *entry = (name_alias *)malloc(sizeof *entry);
  const char *alias_copy = vemo_name_intern(alias);
  const char *target_copy = vemo_name_intern(target);
  if (!entry || !alias_copy || !target_copy) {
    free(entry);
    vemo_log("Can't alias %s to %s -- out of memory\n", alias, target);
    return 0;
  }
  entry->alias = alias_copy;
  entry->target = target_copy;
  entry->next = aliases;
  aliases = entry;
  return 1;
}

const char *vemo_alias_lookup(const char *name) {
  name_alias *entry = alias_find(name);
  return entry ? entry->target : name;
}
