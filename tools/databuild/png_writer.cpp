// The PNG writer: 8-bit RGB and RGBA textures and 16-bit grey heights, through libpng
// into memory. Only IHDR, IDAT and IEND are written, with one fixed filter and
// compression level, so the bytes depend on the pixels alone.
#include <png.h>

#include "databuild.h"

// What the long jump of a libpng error must find intact: set before setjmp.
struct png_job {
  const unsigned char *const *rows;  // the image's rows, top first, in PNG sample order
  int width, height;                 // pixels
  int bit_depth, color_type;         // as in IHDR
  byte_buffer *out;                  // receives the file
};

static void png_append(png_structp png, png_bytep data, png_size_t length) {
  byte_buffer *out = (byte_buffer *)png_get_io_ptr(png);
  out->insert(out->end(), data, data + length);
}

static void png_no_flush(png_structp png) {}

static int png_encode(const png_job *job) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    png_destroy_write_struct(png ? &png : nullptr, nullptr);
    return 0;
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return 0;
  }
  job->out->clear();
  png_set_write_fn(png, job->out, png_append, png_no_flush);
  png_set_IHDR(png, info, (png_uint_32)job->width, (png_uint_32)job->height, job->bit_depth,
               job->color_type, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  // The adaptive filter choice is a heuristic that libpng versions have changed.
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_PAETH);
  png_set_compression_level(png, 9);
  png_set_rows(png, info, (png_bytepp)job->rows);
  png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
  png_destroy_write_struct(&png, &info);
  return 1;
}

// Encodes rows of bytes_per_pixel bytes per pixel laid out top first in pixels.
static int png_write_rows(const unsigned char *pixels, int width, int height, int bytes_per_pixel,
                          int bit_depth, int color_type, byte_buffer *out) {
  if (!writer_size_ok(width, height)) return 0;
  std::vector<const unsigned char *> rows((size_t)height);
  for (int y = 0; y < height; y++) rows[y] = pixels + (size_t)y * width * bytes_per_pixel;
  png_job job = {rows.data(), width, height, bit_depth, color_type, out};
  return png_encode(&job);
}

int png_write_rgb(const unsigned char *rgb, int width, int height, byte_buffer *out) {
  return png_write_rows(rgb, width, height, 3, 8, PNG_COLOR_TYPE_RGB, out);
}

int png_write_rgba(const unsigned char *rgba, int width, int height, byte_buffer *out) {
  return png_write_rows(rgba, width, height, 4, 8, PNG_COLOR_TYPE_RGB_ALPHA, out);
}

int png_write_gray16(const uint16_t *samples, int width, int height, byte_buffer *out) {
  if (!writer_size_ok(width, height)) return 0;
  // PNG stores 16-bit samples most significant byte first, whatever the host's order.
  byte_buffer big_endian((size_t)width * height * 2);
  for (size_t i = 0; i < (size_t)width * height; i++) {
    big_endian[2 * i] = (unsigned char)(samples[i] >> 8);
    big_endian[2 * i + 1] = (unsigned char)(samples[i] & 0xff);
  }
  return png_write_rows(big_endian.data(), width, height, 2, 16, PNG_COLOR_TYPE_GRAY, out);
}
