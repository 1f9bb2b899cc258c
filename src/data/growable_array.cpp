// Creation and element access of the growable array; appending is the platform
// layer's vemo_array_append.
#include <cstdlib>

#include "data/util.h"

// Keeps elements of one fixed byte size in a single heap block. Init must run first, since reserve
// and get both scale by the stored element size.
void growable_array_init(growable_array *array, int32_t element_size) {
  array->capacity = 16;
  array->count = 0;
  array->element_size = element_size;
  array->data = xmalloc((size_t)16 * (size_t)element_size);
}

void growable_array_reserve(growable_array *array, int32_t capacity) {
  if (capacity <= array->capacity) return;
  void *grown = realloc(array->data, (size_t)capacity * (size_t)array->element_size);
  // A failed realloc leaves the old block valid, so data and capacity stay unchanged and still
  // agree.
  if (!grown) return;
  array->data = grown;
  array->capacity = capacity;
}

void growable_array_free(growable_array *array) {
  free(array->data);
  array->data = nullptr;
  array->capacity = array->count = 0;
}

void *growable_array_get(const growable_array *array, int32_t i) {
  if (i < 0 || i >= array->count) return nullptr;
  return (char *)array->data + (size_t)i * (size_t)array->element_size;
}
