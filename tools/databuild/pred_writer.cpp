// The predicted-pixel writer, "K6" (RGB) and "K7" (RGBA): the inverse of the game's
// reader, which adds each stored byte to a prediction made from the pixels it has
// already decoded. Lossless, so those are the original pixels used here.
#include <cstddef>
#include <string>

#include "databuild.h"

// The reader's prediction of channel k of pixel (x, y) in an image of the given width.
static int pred_guess(const unsigned char *pixels, int width, int channels, int x, int y, int k) {
  const unsigned char *p = pixels + ((size_t)y * width + x) * channels + k;
  ptrdiff_t left = channels, up = (ptrdiff_t)width * channels;
  if (y == 0) return x == 0 ? 0 : p[-left];
  if (x == 0) return p[-up];
  int guess = p[-up] + p[-left] - p[-up - left];
  return guess < 0 ? 0 : guess > 255 ? 255 : guess;
}

int pred_write(const unsigned char *pixels, int width, int height, int channels, byte_buffer *out) {
  if ((channels != 3 && channels != 4) || !writer_size_ok(width, height)) return 0;
  // The one byte behind the height is the separator the reader skips.
  std::string header = std::string(channels == 3 ? "K6" : "K7") + "\n" + std::to_string(width) +
                       " " + std::to_string(height) + "\n";
  out->assign(header.begin(), header.end());
  for (int y = 0; y < height; y++)
    for (int x = 0; x < width; x++)
      for (int k = 0; k < channels; k++) {
        int value = pixels[((size_t)y * width + x) * channels + k];
        out->push_back((unsigned char)(value - pred_guess(pixels, width, channels, x, y, k)));
      }
  return 1;
}
