// The game's scanf over arbitrary input: a fixed set of formats, each run from the
// start until it stops taking input; and, when the input holds a NUL, the bytes
// before it as a format of their own over the bytes after it.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "data/vfile.h"

static const char *const formats[] = {
    "%d %f %s %[a-z] %c %i %x %n", "%i%o%X", "%lf,%Lf;%hd", " #%*[^\n]%n", "%3c%2s%[^]0-9]",
    "%*d %*f %*s %*[^\n] %*c",     "x%%%d",  "%5i %4f %2x",  "%[]-]%n%[^-]", "%llf %qf %hn %ld",
};

static std::string input_path;

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  const char *tmp = getenv("TMPDIR");
  input_path = std::string(tmp && *tmp ? tmp : "/tmp") + "/fuzz_vfile_scanf." + std::to_string(getpid());
  return 0;
}

enum { destinations = 12 };

static void run_format(vfile *f, const char *format, char **d) {
  vfile_seek(f, 0);
  for (int round = 0; round < 64; round++) {
    uint32_t before = f->position;
    int result = vfile_scanf(f, format, d[0], d[1], d[2], d[3], d[4], d[5], d[6], d[7], d[8], d[9], d[10], d[11]);
    if (result <= 0 && f->position == before) break;
  }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  FILE *out = fopen(input_path.c_str(), "wb");
  if (!out) return 0;
  fwrite(data, 1, size, out);
  fclose(out);
  vfile *f = vfile_open(input_path.c_str(), "rb");
  if (!f) return 0;
  // Every destination is its own buffer, large enough for any field of this input
  // and aligned for a long double.
  char *d[destinations];
  for (char *&buffer : d) buffer = (char *)aligned_alloc(16, (size + 32 + 15) / 16 * 16);
  for (const char *format : formats) run_format(f, format, d);
  const uint8_t *nul = (const uint8_t *)memchr(data, 0, size);
  if (nul) {
    std::string format((const char *)data, (size_t)(nul - data));
    size_t directives = 0;
    for (char c : format) directives += c == '%';
    if (directives <= destinations) run_format(f, format.c_str(), d);
  }
  for (char *buffer : d) free(buffer);
  vfile_close(f);
  return 0;
}
