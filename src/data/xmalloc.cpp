// Allocation that never returns null: running out of memory ends the program.
#include <cstdlib>
#include <cstring>

#include "data/util.h"
#include "platform/vemo.h"

void out_of_memory(void) {
  vemo_message_box("Error", "Out of virtual memory");
  exit(1);
}

void *xmalloc(size_t size) {
  void *block = malloc(size ? size : 1);
  if (!block) out_of_memory();
  return block;
}

void *xrealloc(void *block, size_t size) {
  void *grown = realloc(block, size ? size : 1);
  if (!grown) out_of_memory();
  return grown;
}

char *xstrdup(const char *text) {
  size_t length = strlen(text) + 1;
  return (char *)memcpy(xmalloc(length), text, length);
}
