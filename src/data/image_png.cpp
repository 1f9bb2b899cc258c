// PNG through libpng, with every byte moved through the file handle: 8-bit colour
// with its mip chain (textures, fonts), 16-bit grey heights, and the writers for
// screenshots and the editor's height image. image_read_rgba lives here too.
#include <png.h>

#include <cstdlib>
#include <cstring>

#include "data/image.h"
#include "data/util.h"
#include "data/vfile.h"

// libpng needs every byte it asks for; a short read is a damaged file.
static void pngfile_io_read(png_structp png, png_bytep data, png_size_t length) {
  if (vfile_read((vfile *)png_get_io_ptr(png), data, length) != length)
    png_error(png, "Read Error");
}

static void pngfile_io_write(png_structp png, png_bytep data, png_size_t length) {
  if (vfile_write((vfile *)png_get_io_ptr(png), data, length) != length)
    png_error(png, "Write Error");
}

static void pngfile_io_flush(png_structp png) {
  if (vfile_flush((vfile *)png_get_io_ptr(png)) != 0) png_error(png, "Write Error");
}

// An open file with its libpng read structures. Set up before setjmp and never
// changed after it, so the long jump finds it intact.
struct png_reader {
  vfile *file;      // the PNG being read
  png_structp png;  // libpng's read state
  png_infop info;   // the header chunks
  png_infop end;    // the chunks after the image data
};

static int png_reader_open(png_reader *r, const char *name) {
  r->file = vfile_open(name, "rb");
  if (!r->file) return 0;
  r->png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  r->info = r->png ? png_create_info_struct(r->png) : nullptr;
  r->end = r->info ? png_create_info_struct(r->png) : nullptr;
  if (!r->end) {
    png_destroy_read_struct(r->png ? &r->png : nullptr, r->info ? &r->info : nullptr, nullptr);
    vfile_close(r->file);
    return 0;
  }
  png_set_read_fn(r->png, r->file, pngfile_io_read);
  return 1;
}

static void png_reader_close(png_reader *r) {
  png_destroy_read_struct(&r->png, &r->info, &r->end);
  vfile_close(r->file);
}

// The header's size as ints, or 0 when it is beyond what any buffer is made for.
static int png_reader_size(png_reader *r, int *width, int *height, int *depth, int *type) {
  png_uint_32 w, h;
  png_get_IHDR(r->png, r->info, &w, &h, depth, type, nullptr, nullptr, nullptr);
  if (w > (png_uint_32)image_max_side || h > (png_uint_32)image_max_side) return 0;
  *width = (int)w;
  *height = (int)h;
  return 1;
}

// Applies the transformations chosen and reads every pass into out, whose rows
// are stride bytes apart; the transformed rows must have exactly that layout.
static int png_reader_rows(png_reader *r, unsigned char *out, size_t stride, int height,
                           int channels) {
  int passes = png_set_interlace_handling(r->png);
  png_read_update_info(r->png, r->info);
  if (png_get_channels(r->png, r->info) != channels || png_get_rowbytes(r->png, r->info) != stride)
    return 0;
  for (int pass = 0; pass < passes; pass++)
    for (int y = 0; y < height; y++) png_read_row(r->png, out + (size_t)y * stride, nullptr);
  png_read_end(r->png, r->end);
  return 1;
}

int pngfile_read(const char *name, unsigned char **pixels, int *width, int *height, int *channels) {
  png_reader r;
  if (!png_reader_open(&r, name)) return 0;
  unsigned char *volatile out = nullptr;
  if (setjmp(png_jmpbuf(r.png))) {
    free(out);
    png_reader_close(&r);
    return 0;
  }
  png_read_info(r.png, r.info);
  int w, h, depth, type;
  int ok = png_reader_size(&r, &w, &h, &depth, &type);
  int n;
  if (png_get_valid(r.png, r.info, PNG_INFO_tRNS)) {
    png_set_tRNS_to_alpha(r.png);
    n = 4;
  } else {
    n = type & PNG_COLOR_MASK_ALPHA ? 4 : 3;
  }
  size_t bytes = ok ? image_mip_bytes(w, h, n) : 0;
  if (bytes) {
    if (type == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(r.png);
    if (type == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(r.png);
    if (depth == 16) png_set_strip_16(r.png);
    if (!(type & PNG_COLOR_MASK_COLOR)) png_set_gray_to_rgb(r.png);
    out = (unsigned char *)xmalloc(bytes);
    ok = png_reader_rows(&r, out, (size_t)w * n, h, n);
  }
  png_reader_close(&r);
  if (!bytes || !ok) {
    free(out);
    return 0;
  }
  if (n == 4)
    image_build_mipmaps_rgba(out, w, h);
  else
    image_build_mipmaps_rgb(out, w, h);
  *pixels = out;
  *width = w;
  *height = h;
  *channels = n;
  return 1;
}

// 8-bit samples packed at the front of the buffer become 16-bit v * 257; from the
// end backwards, so no sample is overwritten before it is read.
static void widen_samples(unsigned char *samples, size_t count) {
  for (size_t i = count; i-- > 0;) samples[2 * i] = samples[2 * i + 1] = samples[i];
}

int pngfile_read_gray16(const char *name, unsigned char **samples, int *width, int *height) {
  png_reader r;
  if (!png_reader_open(&r, name)) return 0;
  unsigned char *volatile out = nullptr;
  if (setjmp(png_jmpbuf(r.png))) {
    free(out);
    png_reader_close(&r);
    return 0;
  }
  png_read_info(r.png, r.info);
  int w, h, depth, type;
  int ok = png_reader_size(&r, &w, &h, &depth, &type);
  size_t bytes = ok ? image_level_bytes(w, h, 2) : 0;
  if (bytes) {
    if (type == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(r.png);
    if (type == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(r.png);
    if (depth == 16) png_set_swap(r.png);
    // Palette expansion turns a transparency chunk into alpha too; heights have none.
    if (type & PNG_COLOR_MASK_ALPHA || png_get_valid(r.png, r.info, PNG_INFO_tRNS))
      png_set_strip_alpha(r.png);
    if (type & PNG_COLOR_MASK_COLOR) png_set_rgb_to_gray_fixed(r.png, 1, -1, -1);
    out = (unsigned char *)xmalloc(bytes);
    ok = png_reader_rows(&r, out, (size_t)w * (depth == 16 ? 2 : 1), h, 1);
  }
  png_reader_close(&r);
  if (!bytes || !ok) {
    free(out);
    return 0;
  }
  if (depth != 16) widen_samples(out, (size_t)w * h);
  *samples = out;
  *width = w;
  *height = h;
  return 1;
}

// Writes rows of bytes_per_pixel-byte pixels; bottom_up takes the buffer's last
// row as the picture's first.
static int png_write(const char *name, const unsigned char *data, int width, int height, int depth,
                     int type, int bytes_per_pixel, int bottom_up, int transforms) {
  if (!image_level_bytes(width, height, bytes_per_pixel)) return 0;
  vfile *f = vfile_open(name, "wb");
  if (!f) return 0;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    png_destroy_write_struct(png ? &png : nullptr, nullptr);
    vfile_close(f);
    return 0;
  }
  size_t stride = (size_t)width * bytes_per_pixel;
  png_bytep *rows = (png_bytep *)xmalloc(sizeof(png_bytep) * height);
  for (int y = 0; y < height; y++)
    rows[y] = (png_bytep)(data + stride * (bottom_up ? height - 1 - y : y));
  int ok = 0;
  if (!setjmp(png_jmpbuf(png))) {
    png_set_write_fn(png, f, pngfile_io_write, pngfile_io_flush);
    png_set_IHDR(png, info, width, height, depth, type, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_rows(png, info, rows);
    png_write_png(png, info, transforms, nullptr);
    ok = vfile_flush(f) == 0;
  }
  png_destroy_write_struct(&png, &info);
  vfile_close(f);
  free(rows);
  return ok;
}

int pngfile_write_rgb(const char *name, const unsigned char *rgb, int width, int height) {
  return png_write(name, rgb, width, height, 8, PNG_COLOR_TYPE_RGB, 3, 1, PNG_TRANSFORM_IDENTITY);
}

int pngfile_write_gray16(const char *name, const unsigned char *samples, int width, int height) {
  return png_write(name, samples, width, height, 16, PNG_COLOR_TYPE_GRAY, 2, 0,
                   PNG_TRANSFORM_SWAP_ENDIAN);
}

// A PNG's RGB pixels with alpha 255, in a buffer with room for the RGBA chain.
static unsigned char *rgb_to_rgba(const unsigned char *rgb, int width, int height) {
  unsigned char *out = (unsigned char *)xmalloc(image_mip_bytes(width, height, 4));
  size_t count = (size_t)width * height;
  for (size_t i = 0; i < count; i++) {
    memcpy(out + i * 4, rgb + i * 3, 3);
    out[i * 4 + 3] = 255;
  }
  image_build_mipmaps_rgba(out, width, height);
  return out;
}

int image_read_rgba(const char *name, unsigned char **pixels, int *width, int *height) {
  int channels;
  if (pngfile_read(name, pixels, width, height, &channels)) {
    if (channels == 3) {
      unsigned char *rgb = *pixels;
      *pixels = rgb_to_rgba(rgb, *width, *height);
      free(rgb);
    }
    return 1;
  }
  vfile *f = vfile_open(name, "rb");
  if (!f) return 0;
  char magic[16];
  int ok = vfile_scanf(f, "%15s", magic) == 1 && (!strcmp(magic, "K6") || !strcmp(magic, "K7")) &&
           pred_image_read(magic, f, 4, pixels, width, height);
  vfile_close(f);
  return ok;
}
