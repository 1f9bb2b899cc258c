// The generic in-place heap sort used for rankings, lists and the data index.
#include "data/util.h"

// Sorts in place, ascending by compare, by building a max-heap and then repeatedly swapping its
// root behind the shrinking heap. Equal elements may change their order.
static void swap_bytes(unsigned char *a, unsigned char *b, size_t size) {
  for (size_t i = 0; i < size; i++) {
    unsigned char t = a[i];
    a[i] = b[i];
    b[i] = t;
  }
}

static void sift_down(unsigned char *base, size_t node, size_t count, size_t size,
                      heap_sort_compare compare) {
  for (;;) {
    size_t child = 2 * node + 1;
    if (child >= count) return;
    if (child + 1 < count && compare(base + (child + 1) * size, base + child * size) > 0) child++;
    if (compare(base + child * size, base + node * size) <= 0) return;
    swap_bytes(base + child * size, base + node * size, size);
    node = child;
  }
}

void heap_sort(void *base, size_t count, size_t element_size, heap_sort_compare compare) {
  unsigned char *bytes = (unsigned char *)base;
  if (count < 2) return;
  // Nodes from count / 2 on are leaves. Going backwards puts finished heaps below each node
  // sifted; 5 elements start at node 1.
  for (size_t a = count / 2; a-- > 0;) sift_down(bytes, a, count, element_size, compare);
  for (size_t m = count; m > 1; m--) {
    swap_bytes(bytes, bytes + (m - 1) * element_size, element_size);
    sift_down(bytes, 0, m - 1, element_size, compare);
  }
}
