// Image files: PPM, PGM, PNG (8-bit colour, 16-bit grey) and the predicted-pixel
// K6/K7 format. Colour readers return a mip buffer: level 0 followed by every
// smaller level down to 1 x 1 in one xmalloc'd block owned by the caller.
#pragma once

#include <cstddef>

struct vfile;

// Largest side and largest level-0 byte count any reader accepts.
enum { image_max_side = 32768 };
constexpr size_t image_max_bytes = (size_t)1 << 30;

// Bytes of a whole mip chain, or 0 when the size is refused.
size_t image_mip_bytes(int width, int height, int channels);
// Bytes of level 0 alone (grey buffers), or 0 when the size is refused.
size_t image_level_bytes(int width, int height, int bytes_per_pixel);
// A header number after white space and '#' comment lines; 1 with the value, or 0
// when it is missing or negative.
int pnm_read_number(vfile *f, int *value);

int image_read_rgb(vfile *f, unsigned char **pixels, int *width, int *height);
int image_read_rgba(const char *name, unsigned char **pixels, int *width, int *height);
int ppm_read(const char *magic, vfile *f, unsigned char **pixels, int *width, int *height);
int pred_image_read(const char *magic, vfile *f, int channels, unsigned char **pixels, int *width,
                    int *height);
int pgm_read(vfile *f, unsigned char **pixels, int *width, int *height);
int pngfile_read(const char *name, unsigned char **pixels, int *width, int *height, int *channels);
// Samples are little-endian 16-bit, two bytes each, level 0 only.
int pngfile_read_gray16(const char *name, unsigned char **samples, int *width, int *height);
// rgb's first row is the bottom of the picture.
int pngfile_write_rgb(const char *name, const unsigned char *rgb, int width, int height);
int pngfile_write_gray16(const char *name, const unsigned char *samples, int width, int height);

void image_build_mipmaps_rgb(unsigned char *pixels, int width, int height);
void image_build_mipmaps_rgba(unsigned char *pixels, int width, int height);
void image_next_mip(unsigned char *level, int width, int height, int channels);
void image_halve_row_rgba(unsigned char *level, int length);
