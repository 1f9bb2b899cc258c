// The predicted-pixel reader: "K6" (RGB) and "K7" (RGBA) files store, per channel,
// the difference from a prediction made out of the decoded left, upper and
// upper-left neighbours.
#include <cstdlib>
#include <cstring>

#include "data/image.h"
#include "data/util.h"
#include "data/vfile.h"

// Decodes one row of RGBA into row from its stored differences; above is the row
// decoded before it (unused for row 0).
static void decode_row(unsigned char *row, const unsigned char *above, const unsigned char *stored,
                       int width, int y, int stored_channels) {
  for (int x = 0; x < width; x++) {
    unsigned char *p = row + (size_t)x * 4;
    const unsigned char *d = stored + (size_t)x * stored_channels;
    for (int k = 0; k < stored_channels; k++) {
      int guess;
      if (y == 0)
        guess = x == 0 ? 0 : p[k - 4];
      else if (x == 0)
        guess = above[k];
      else
        guess = above[x * 4 + k] + p[k - 4] - above[x * 4 + k - 4];
      guess = guess < 0 ? 0 : guess > 255 ? 255 : guess;
      p[k] = (unsigned char)(guess + d[k]);
    }
    if (stored_channels == 3) p[3] = 255;
  }
}

int pred_image_read(const char *magic, vfile *f, int channels, unsigned char **pixels, int *width,
                    int *height) {
  if (magic[0] != 'K' || (magic[1] != '6' && magic[1] != '7')) return 0;
  if (channels != 3 && channels != 4) return 0;
  int stored_channels = magic[1] == '6' ? 3 : 4;
  int w, h;
  if (!pnm_read_number(f, &w) || !pnm_read_number(f, &h) || !image_mip_bytes(w, h, channels))
    return 0;
  vfile_getc(f);

  unsigned char *out = (unsigned char *)xmalloc(image_mip_bytes(w, h, channels));
  // Two decoded RGBA rows (alpha is needed for its own predictions even when dropped)
  // and the stored differences of one row.
  size_t row_bytes = (size_t)w * 4;
  unsigned char *rows = (unsigned char *)xmalloc(row_bytes * 2);
  unsigned char *stored = (unsigned char *)xmalloc((size_t)w * stored_channels);
  for (int y = 0; y < h; y++) {
    size_t want = (size_t)w * stored_channels;
    size_t got = vfile_read(f, stored, want);
    memset(stored + got, 255, want - got);
    unsigned char *row = rows + (y & 1) * row_bytes, *above = rows + ((y + 1) & 1) * row_bytes;
    decode_row(row, above, stored, w, y, stored_channels);
    unsigned char *dst = out + (size_t)y * w * channels;
    for (int x = 0; x < w; x++) memcpy(dst + x * channels, row + x * 4, channels);
  }
  free(stored);
  free(rows);
  if (channels == 4)
    image_build_mipmaps_rgba(out, w, h);
  else
    image_build_mipmaps_rgb(out, w, h);
  *pixels = out;
  *width = w;
  *height = h;
  return 1;
}
