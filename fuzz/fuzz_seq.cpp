// Feeds one file to the animated-texture reader as the texture cache would after its
// "ANIM1" token, headless, then frees whatever animation it made.
#include <unistd.h>

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "data/texture.h"
#include "data/vfile.h"

static std::string input_file;

static void remove_input(void) { remove(input_file.c_str()); }

static const char *input_path(void) {
  if (input_file.empty()) {
    const char *tmp = getenv("TMPDIR");
    input_file = std::string(tmp && *tmp ? tmp : "/tmp") + "/fuzz_seq_" + std::to_string(getpid());
    atexit(remove_input);
  }
  return input_file.c_str();
}

// An inline frame may declare a picture of a gigabyte that the K7 reader accepts and
// fills; under coverage instrumentation that takes minutes, so inputs with a "K7"
// followed by two numbers beyond a small picture are skipped.
static int declares_big_frame(const uint8_t *data, size_t size) {
  std::string text((const char *)data, size);
  for (size_t at = text.find("K7"); at != std::string::npos; at = text.find("K7", at + 1)) {
    const char *p = text.c_str() + at + 2;
    char *end;
    long long w = strtoll(p, &end, 10), h = strtoll(end, &end, 10);
    if (w > 0 && h > 0 && (w > 65536 || h > 65536 || w * h > 65536)) return 1;
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (declares_big_frame(data, size)) return 0;
  const char *path = input_path();
  FILE *out = fopen(path, "wb");
  if (!out) return 0;
  fwrite(data, 1, size, out);
  fclose(out);
  vfile *f = vfile_open(path, "rb");
  if (!f) return 0;
  char token[16];
  int32_t width, height;
  if (vfile_scanf(f, "%15s", token) == 1 && strcmp(token, "ANIM1") == 0)
    texture_anim_read(f, 0, &width, &height);
  vfile_close(f);
  // No table entry holds its id, so the purge frees it.
  texture_anims_purge();
  return 0;
}
