// The growable array shape shared by the platform layer and the whole game.
#pragma once

#include <cstdint>

struct growable_array {
  void *data;            // the elements, element_size bytes each
  int32_t capacity;      // elements allocated
  int32_t count;         // elements in use
  int32_t element_size;  // bytes per element
};

// Appends a copy of *element (zeroes when element is null). 1, or 0 when the
// array could not grow; the array is then unchanged.
int vemo_array_append(growable_array *array, const void *element);
