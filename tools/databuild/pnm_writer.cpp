// The portable pixmap and greymap writers: binary "P6" and "P5" with maximum value 255.
#include <string>

#include "databuild.h"

// Both public writers end here; a refused size returns 0 before out is touched.
static int pnm_write(const char *magic, const unsigned char *pixels, int width, int height,
                     int channels, byte_buffer *out) {
  if (!writer_size_ok(width, height)) return 0;
  // The single newline after 255 ends the header: readers take the very next byte as the first
  // sample.
  std::string header =
      std::string(magic) + "\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n";
  out->assign(header.begin(), header.end());
  // Rows follow unpadded, so a 128 x 128 P6 is 15 header bytes plus 49152.
  out->insert(out->end(), pixels, pixels + (size_t)width * height * channels);
  return 1;
}

int pnm_write_ppm(const unsigned char *rgb, int width, int height, byte_buffer *out) {
  return pnm_write("P6", rgb, width, height, 3, out);
}

int pnm_write_pgm(const unsigned char *grey, int width, int height, byte_buffer *out) {
  return pnm_write("P5", grey, width, height, 1, out);
}
