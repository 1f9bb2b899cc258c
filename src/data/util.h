// Shared utilities: the allocator that never fails, growable arrays, the generic
// heap sort and string interning.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/vemo_array.h"

// Never returns null: on failure the program shows "Out of virtual memory" and exits 1.
void *xmalloc(size_t size);
void *xrealloc(void *block, size_t size);
char *xstrdup(const char *text);
// The common end of every allocation failure.
[[noreturn]] void out_of_memory(void);

// A new array: capacity 16, room for 16 elements of element_size bytes.
void growable_array_init(growable_array *array, int32_t element_size);
// Room for at least capacity elements, so appends up to it never allocate; a
// failed growth leaves the array as it was.
void growable_array_reserve(growable_array *array, int32_t capacity);
void growable_array_free(growable_array *array);
// Element i, or null outside 0..count-1.
void *growable_array_get(const growable_array *array, int32_t i);

// Comparator: > 0 when the first element belongs after the second.
typedef int (*heap_sort_compare)(const void *a, const void *b);
void heap_sort(void *base, size_t count, size_t element_size, heap_sort_compare compare);

// 1 when two data names are equal, runs of '/' counting as one; ignore_case folds A-Z.
int data_names_equal(const char *a, const char *b, int ignore_case);

// The one shared copy of the text; never freed.
const char *str_intern(const char *text);
