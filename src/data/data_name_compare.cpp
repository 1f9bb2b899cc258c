// Comparison of data names as the caches see them: runs of '/' count as one.
#include "data/util.h"

static int lower_case(int c) { return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c; }

int data_names_equal(const char *a, const char *b, int ignore_case) {
  for (;; a++, b++) {
    if (*a == '/' && *b == '/') {
      while (a[1] == '/') a++;
      while (b[1] == '/') b++;
    }
    int x = (unsigned char)*a, y = (unsigned char)*b;
    if (ignore_case) {
      x = lower_case(x);
      y = lower_case(y);
    }
    if (x != y) return 0;
    if (!x) return 1;
  }
}
