// Append, the one growth operation of the growable array.
#include "platform/vemo_array.h"

#include <cstdlib>
#include <cstring>

// When full, the storage doubles from 16 elements (16, 32, 64), so an append may move it and stale
// any pointer into data.
int vemo_array_append(growable_array *array, const void *element) {
  if (array->count == array->capacity) {
    // Refusing above half of INT32_MAX keeps the doubled capacity within int32_t.
    if (array->capacity > INT32_MAX / 2) return 0;
    int32_t capacity = array->capacity ? array->capacity * 2 : 16;
    size_t bytes = (size_t)capacity * (size_t)array->element_size;
    void *grown = realloc(array->data, bytes);
    if (!grown) return 0;
    array->data = grown;
    array->capacity = capacity;
  }
  char *slot = (char *)array->data + (size_t)array->count * (size_t)array->element_size;
  if (element)
    memcpy(slot, element, (size_t)array->element_size);
  else
    memset(slot, 0, (size_t)array->element_size);
  array->count++;
  return 1;
}
