// Arbitrary bytes as a loose ".gz" data file, opened by its data name and read to
// the end with a mix of byte, line and block reads.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "data/vfile.h"

static std::string gz_path;

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  const char *data = getenv("QZ_HOME");  // run_fuzz.sh gives each run its own
  gz_path = std::string(data && *data ? data : "/tmp") + "/fuzz_gzip_input.gz";
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  FILE *out = fopen(gz_path.c_str(), "wb");
  if (!out) return 0;
  fwrite(data, 1, size, out);
  fclose(out);
  vfile *f = vfile_open("@fuzz_gzip_input", "rb");
  if (!f) return 0;
  unsigned char block[3000];
  char line[200];
  unsigned choice = size ? data[size - 1] : 0;
  for (size_t total = 0; total < (64u << 20);) {
    size_t got;
    switch (choice++ % 3) {
      case 0: got = vfile_getc(f) >= 0; break;
      case 1: got = vfile_read(f, block, 1 + choice % sizeof block); break;
      default: got = vfile_gets(f, line, 1 + (int)(choice % sizeof line)) ? 1 : 0; break;
    }
    if (got == 0 && vfile_getc(f) < 0) break;
    total += got + 1;
  }
  vfile_close(f);
  return 0;
}
