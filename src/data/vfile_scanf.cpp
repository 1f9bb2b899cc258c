// The game's own formatted reader, on which every text format of the game rests.
// It is not the C library's scanf: "%x" takes no "0x", integers wrap instead of
// saturating, "%f" knows no inf, nan or hexadecimal forms and scales by its own
// power-of-ten table, "%%" skips no white space, and a literal mismatch gives -1.
#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstring>

#include "data/vfile.h"

enum {
  scan_unbounded = 1000000,     // the width of a field given none
  scan_width_cap = 100000000,   // a format's width stops growing here
  scan_exponent_cap = 100000000 // beyond this an exponent only means zero or infinity
};

// Outcome of one field: it matched, it did not, or the input ended before it could.
enum { scan_failed = 0, scan_matched = 1, scan_input_end = -1 };

struct scan_state {
  vfile *f;
  va_list *args;
  int taken;  // characters taken since the call began, for %n
};

static long double const scan_powers[] = {1e4096L, 1e2048L, 1e1024L, 1e512L, 1e256L, 1e128L, 1e64L,
                                          1e32L,   1e16L,   1e8L,    1e4L,   1e2L,   1e1L};

static int scan_space(int c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// The next input byte, left as the pushback, or -1 at the end of the input.
static int scan_peek(scan_state *s) {
  if (s->f->pushback < 0) s->f->pushback = vfile_getc(s->f);
  return s->f->pushback;
}

// Takes the byte scan_peek returned.
static void scan_take(scan_state *s) {
  s->f->pushback = -1;
  s->taken++;
}

static int scan_skip_space(scan_state *s) {
  int c;
  while (scan_space(c = scan_peek(s))) scan_take(s);
  return c;
}

static int digit_value(int c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return 99;
}

// The integer field of 'd', 'i', 'o' and 'x'; base 0 lets the prefix choose.
static int vfile_scan_integer(scan_state *s, int base, int width, int flags) {
  int remaining = width ? width : scan_unbounded;
  int c = scan_peek(s), negative = 0, digits = 0;
  uint32_t value = 0;
  if (c == '+' || c == '-') {
    negative = c == '-';
    scan_take(s);
    remaining--;
    c = scan_peek(s);
  }
  if (base == 0) {
    base = 10;
    if (c == '0' && remaining > 0) {
      scan_take(s);
      remaining--;
      digits = 1;
      base = 8;
      c = scan_peek(s);
      if ((c == 'x' || c == 'X') && remaining > 0) {
        scan_take(s);
        remaining--;
        digits = 0;
        base = 16;
        c = scan_peek(s);
      }
    }
  }
  for (int d; remaining > 0 && (d = digit_value(c)) < base; remaining--) {
    value = value * (uint32_t)base + (uint32_t)d;
    digits++;
    scan_take(s);
    c = scan_peek(s);
  }
  if (!digits) return scan_failed;
  if (negative) value = 0u - value;
  if (flags & vfile_scan_suppress) return scan_matched;
  if (flags & vfile_scan_short)
    *va_arg(*s->args, short *) = (short)value;
  else
    *va_arg(*s->args, int *) = (int)value;
  return scan_matched;
}

// 10^e for e >= 0, built from the table so every number reads the same everywhere.
static long double scan_power_of_ten(int64_t e) {
  long double p = 1;
  while (e > 4095) {
    p *= scan_powers[0];
    e -= 4096;
    if (std::isinf(p)) return p;  // nothing can bring it back
  }
  for (int i = 1; i < 13; i++)
    if (e & (1 << (12 - i))) p *= scan_powers[i];
  return p;
}

// Digits, one optional '.', an optional exponent, accumulated in extended precision.
static int scan_float(scan_state *s, int width, int flags) {
  int remaining = width ? width : scan_unbounded;
  int c = scan_peek(s), negative = 0, digits = 0, point = 0;
  int64_t exponent = 0;
  long double mantissa = 0;
  if (c == '+' || c == '-') {
    negative = c == '-';
    scan_take(s);
    remaining--;
    c = scan_peek(s);
  }
  for (; remaining > 0; remaining--) {
    if (c >= '0' && c <= '9') {
      mantissa = mantissa * 10 + (c - '0');
      digits++;
      exponent -= point;
    } else if (c == '.' && !point) {
      point = 1;
    } else {
      break;
    }
    scan_take(s);
    c = scan_peek(s);
  }
  if (!digits) return scan_failed;
  if ((c == 'e' || c == 'E') && remaining > 0) {
    scan_take(s);
    remaining--;
    c = scan_peek(s);
    int exponent_negative = 0;
    int64_t e = 0;
    if ((c == '+' || c == '-') && remaining > 0) {
      exponent_negative = c == '-';
      scan_take(s);
      remaining--;
      c = scan_peek(s);
    }
    for (; remaining > 0 && c >= '0' && c <= '9'; remaining--) {
      if (e < scan_exponent_cap) e = e * 10 + (c - '0');
      scan_take(s);
      c = scan_peek(s);
    }
    exponent += exponent_negative ? -e : e;
  }
  // A zero mantissa stays zero even where the power of ten is infinite.
  long double value = mantissa;
  if (mantissa != 0 && exponent > 0) value = mantissa * scan_power_of_ten(exponent);
  if (mantissa != 0 && exponent < 0) value = mantissa * (1 / scan_power_of_ten(-exponent));
  if (negative) value = -value;
  if (flags & vfile_scan_suppress) return scan_matched;
  if (flags & vfile_scan_extended)
    *va_arg(*s->args, long double *) = value;
  else if (flags & vfile_scan_long)
    *va_arg(*s->args, double *) = (double)value;
  else
    *va_arg(*s->args, float *) = (float)value;
  return scan_matched;
}

static int scan_string(scan_state *s, int width, int flags) {
  char *out = flags & vfile_scan_suppress ? nullptr : va_arg(*s->args, char *);
  for (int remaining = width ? width : scan_unbounded; remaining > 0; remaining--) {
    int c = scan_peek(s);
    if (c < 0 || scan_space(c)) break;
    if (out) *out++ = (char)c;
    scan_take(s);
  }
  if (out) *out = '\0';
  return scan_matched;
}

static int scan_chars(scan_state *s, int width, int flags) {
  char *out = flags & vfile_scan_suppress ? nullptr : va_arg(*s->args, char *);
  for (int remaining = width ? width : 1; remaining > 0; remaining--) {
    int c = scan_peek(s);
    if (c < 0) return scan_input_end;
    if (out) *out++ = (char)c;
    scan_take(s);
  }
  return scan_matched;
}

// Reads the set behind '[' into member and moves *format past its ']'; 0 when the
// format ends inside the set. The first character is always a member, ']' too.
static int scan_parse_set(const unsigned char **format, unsigned char member[256]) {
  const unsigned char *p = *format;
  int complement = *p == '^';
  if (complement) p++;
  memset(member, 0, 256);
  if (!*p) return 0;
  do {
    unsigned low = *p, high = *p;
    if (p[1] == '-' && p[2] != ']' && p[2] != '\0') {
      high = p[2];
      p += 2;
    }
    if (low > high) {
      unsigned t = low;
      low = high;
      high = t;
    }
    for (unsigned c = low; c <= high; c++) member[c] = 1;
    p++;
  } while (*p && *p != ']');
  if (!*p) return 0;
  if (complement)
    for (int c = 0; c < 256; c++) member[c] ^= 1;
  *format = p + 1;
  return 1;
}

static int scan_set(scan_state *s, const unsigned char member[256], int width, int flags) {
  int c = scan_peek(s);
  if (c < 0) return scan_input_end;
  if (!member[c]) return scan_failed;
  char *out = flags & vfile_scan_suppress ? nullptr : va_arg(*s->args, char *);
  for (int remaining = width ? width : scan_unbounded; remaining > 0; remaining--) {
    c = scan_peek(s);
    if (c < 0 || !member[c]) break;
    if (out) *out++ = (char)c;
    scan_take(s);
  }
  if (out) *out = '\0';
  return scan_matched;
}

// Reads the flags and width of one directive; *format is left on its conversion.
static int scan_directive_flags(const unsigned char **format, int *width) {
  int flags = 0;
  *width = 0;
  for (const unsigned char *p = *format;; p++) {
    if (*p >= '0' && *p <= '9') {
      if (*width < scan_width_cap) *width = *width * 10 + (*p - '0');
    } else if (*p == '*') {
      flags |= vfile_scan_suppress;
    } else if (*p == 'h') {
      flags |= vfile_scan_short;
    } else if (*p == 'l') {
      flags |= flags & vfile_scan_long ? vfile_scan_extended : vfile_scan_long;
    } else if (*p == 'L' || *p == 'q') {
      flags |= vfile_scan_extended;
    } else {
      *format = p;
      return flags;
    }
  }
}

// Walks the format; returns the count of assignments or -1.
static int scan_walk(scan_state *s, const unsigned char *p) {
  int count = 0;
  while (*p) {
    if (scan_space(*p)) {
      scan_skip_space(s);
      p++;
      continue;
    }
    if (*p != '%') {
      if (scan_peek(s) != *p) return -1;
      scan_take(s);
      p++;
      continue;
    }
    p++;
    int width;
    int flags = scan_directive_flags(&p, &width);
    int conversion = *p++;
    if (conversion && strchr("dioxXfs", conversion) && scan_skip_space(s) < 0) return count ? count : -1;
    unsigned char member[256];
    int outcome;
    switch (conversion) {
      case 'd': outcome = vfile_scan_integer(s, 10, width, flags); break;
      case 'i': outcome = vfile_scan_integer(s, 0, width, flags); break;
      case 'o': outcome = vfile_scan_integer(s, 8, width, flags); break;
      case 'x':
      case 'X': outcome = vfile_scan_integer(s, 16, width, flags); break;
      case 'f': outcome = scan_float(s, width, flags); break;
      case 's': outcome = scan_string(s, width, flags); break;
      case 'c': outcome = scan_chars(s, width, flags); break;
      case '[':
        if (!scan_parse_set(&p, member)) return count;
        outcome = scan_set(s, member, width, flags);
        break;
      case 'n':
        if (flags & vfile_scan_suppress) continue;
        if (flags & vfile_scan_short)
          *va_arg(*s->args, short *) = (short)s->taken;
        else
          *va_arg(*s->args, int *) = s->taken;
        continue;
      case '%':
        if (scan_peek(s) != '%') return -1;
        scan_take(s);
        continue;
      default: return count;
    }
    if (outcome == scan_failed) return count;
    if (outcome == scan_input_end) return count ? count : -1;
    if (!(flags & vfile_scan_suppress)) count++;
  }
  return count;
}

int vfile_vscanf(vfile *f, const char *format, va_list args) {
  va_list own;
  va_copy(own, args);
  scan_state s = {f, &own, 0};
  int result = scan_walk(&s, (const unsigned char *)format);
  va_end(own);
  return result;
}

int vfile_scanf(vfile *f, const char *format, ...) {
  va_list args;
  va_start(args, format);
  int result = vfile_vscanf(f, format, args);
  va_end(args);
  return result;
}
