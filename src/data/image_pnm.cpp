// The portable pixmap and greymap readers (P6/P3 colour with its mip chain, P5/P2
// grey), and image_read_rgb, which also takes the K6/K7 predicted-pixel files.
#include <cstring>

#include "data/image.h"
#include "data/util.h"
#include "data/vfile.h"

int pnm_read_number(vfile *f, int *value) {
  char hash[2];
  while (vfile_scanf(f, " %1[#]%*[^\n]", hash) == 1) {
  }
  return vfile_scanf(f, "%d", value) == 1 && *value >= 0;
}

// A sample of 0..maximum as a byte; samples above the maximum are full.
static unsigned char scale_sample(int value, int maximum) {
  if (value >= maximum) return 255;
  return (unsigned char)((long long)value * 255 / maximum);
}

// Width, height and maximum value, refusing sizes no buffer should be made for.
static int read_header(vfile *f, int bytes_per_pixel, int *width, int *height, int *maximum) {
  return pnm_read_number(f, width) && pnm_read_number(f, height) &&
         image_level_bytes(*width, *height, bytes_per_pixel) && pnm_read_number(f, maximum) &&
         *maximum > 0;
}

// Binary samples after the one separator byte; bytes missing at the end stay 0.
static void read_binary(vfile *f, unsigned char *out, size_t count, int maximum) {
  vfile_getc(f);
  size_t got = vfile_read(f, out, count);
  memset(out + got, 0, count - got);
  if (maximum == 255) return;
  unsigned char table[256];
  for (int v = 0; v < 256; v++) table[v] = scale_sample(v, maximum);
  for (size_t i = 0; i < got; i++) out[i] = table[out[i]];
}

// Decimal samples; the first one that cannot be read ends the data, the rest stay 0.
static void read_text(vfile *f, unsigned char *out, size_t count, int maximum) {
  size_t i = 0;
  for (int value; i < count && pnm_read_number(f, &value); i++)
    out[i] = scale_sample(value, maximum);
  memset(out + i, 0, count - i);
}

int ppm_read(const char *magic, vfile *f, unsigned char **pixels, int *width, int *height) {
  int binary = !strcmp(magic, "P6");
  if (!binary && strcmp(magic, "P3")) return 0;
  int w, h, maximum;
  if (!read_header(f, 3, &w, &h, &maximum)) return 0;
  unsigned char *out = (unsigned char *)xmalloc(image_mip_bytes(w, h, 3));
  size_t count = (size_t)w * h * 3;
  if (binary)
    read_binary(f, out, count, maximum);
  else
    read_text(f, out, count, maximum);
  image_build_mipmaps_rgb(out, w, h);
  *pixels = out;
  *width = w;
  *height = h;
  return 1;
}

int pgm_read(vfile *f, unsigned char **pixels, int *width, int *height) {
  char magic[16];
  if (vfile_scanf(f, "%15s", magic) != 1) return 0;
  int binary = !strcmp(magic, "P5");
  if (!binary && strcmp(magic, "P2")) return 0;
  int w, h, maximum;
  if (!read_header(f, 1, &w, &h, &maximum)) return 0;
  size_t count = image_level_bytes(w, h, 1);
  unsigned char *out = (unsigned char *)xmalloc(count);
  if (binary)
    read_binary(f, out, count, maximum);
  else
    read_text(f, out, count, maximum);
  *pixels = out;
  *width = w;
  *height = h;
  return 1;
}

int image_read_rgb(vfile *f, unsigned char **pixels, int *width, int *height) {
  char magic[16];
  if (vfile_scanf(f, "%15s", magic) != 1) return 0;
  if (!strcmp(magic, "P3") || !strcmp(magic, "P6"))
    return ppm_read(magic, f, pixels, width, height);
  if (!strcmp(magic, "K6") || !strcmp(magic, "K7"))
    return pred_image_read(magic, f, 3, pixels, width, height);
  return 0;
}
