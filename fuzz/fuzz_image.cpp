// Feeds one file to every image reader: the PPM/K6/K7 colour reader, the PGM
// reader, the PNG-or-K6/K7 RGBA reader and the 16-bit grey PNG reader.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "data/image.h"
#include "data/vfile.h"

static std::string input_file;

static void remove_input(void) { remove(input_file.c_str()); }

static const char *input_path(void) {
  if (input_file.empty()) {
    const char *tmp = getenv("TMPDIR");
    input_file =
        std::string(tmp && *tmp ? tmp : "/tmp") + "/fuzz_image_" + std::to_string(getpid());
    atexit(remove_input);
  }
  return input_file.c_str();
}

// A few header bytes may declare a picture of a gigabyte that the readers accept
// and fill; under coverage instrumentation that takes minutes, so inputs whose
// accepted size is beyond a small picture are skipped. Refused sizes still run.
static int declares_big_image(const char *path, const uint8_t *data, size_t size) {
  long long w = 0, h = 0;
  if (size >= 24 && !memcmp(data, "\x89PNG", 4)) {
    for (int i = 0; i < 4; i++) {
      w = w << 8 | data[16 + i];
      h = h << 8 | data[20 + i];
    }
  } else if (vfile *f = vfile_open(path, "rb")) {
    char magic[16];
    int iw, ih;
    if (vfile_scanf(f, "%15s", magic) == 1 && pnm_read_number(f, &iw) && pnm_read_number(f, &ih)) {
      w = iw;
      h = ih;
    }
    vfile_close(f);
  }
  return w <= image_max_side && h <= image_max_side && image_level_bytes((int)w, (int)h, 1) > 65536;
}

static void read_handle(const char *path, int grey) {
  vfile *f = vfile_open(path, "rb");
  if (!f) return;
  unsigned char *pixels = nullptr;
  int w, h;
  if (grey ? pgm_read(f, &pixels, &w, &h) : image_read_rgb(f, &pixels, &w, &h)) free(pixels);
  vfile_close(f);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const char *path = input_path();
  FILE *out = fopen(path, "wb");
  if (!out) return 0;
  fwrite(data, 1, size, out);
  fclose(out);
  if (declares_big_image(path, data, size)) return 0;
  read_handle(path, 0);
  read_handle(path, 1);
  unsigned char *pixels;
  int w, h;
  if (image_read_rgba(path, &pixels, &w, &h)) free(pixels);
  if (pngfile_read_gray16(path, &pixels, &w, &h)) free(pixels);
  return 0;
}
