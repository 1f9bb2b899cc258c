// Small image files for the texture tests, written into the data folder and asked for
// as "@name", and a look into the console ring for the messages the loaders print.
#pragma once

#include <png.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "data/console.h"
#include "test_support.h"

inline void put_data_file(const std::string &name, const std::string &bytes) {
  test_write_file(test_qz_home + "/" + name, bytes);
}

// "P6" of one grey value.
inline std::string ppm_image(int width, int height, unsigned char value = 128) {
  return "P6\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n" +
         std::string((size_t)width * height * 3, (char)value);
}

// "K7" (or "K6") whose every pixel is the first: that pixel's differences, then zeros.
inline std::string pred_image(int width, int height, const unsigned char first[4],
                              const char *magic = "K7") {
  int channels = magic[1] == '7' ? 4 : 3;
  std::string pixels((size_t)width * height * channels, '\0');
  memcpy(pixels.data(), first, (size_t)channels);
  return std::string(magic) + "\n" + std::to_string(width) + " " + std::to_string(height) + "\n" +
         pixels;
}

// An 8-bit PNG of rows top first, 3 or 4 bytes a pixel.
inline std::string png_file(int width, int height, int channels, const std::string &pixels) {
  png_image image = {};
  image.version = PNG_IMAGE_VERSION;
  image.width = (png_uint_32)width;
  image.height = (png_uint_32)height;
  image.format = channels == 4 ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
  png_alloc_size_t size = 0;
  png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), 0, nullptr);
  std::string out(size, '\0');
  png_image_write_to_memory(&image, out.data(), &size, 0, pixels.data(), 0, nullptr);
  out.resize(size);
  return out;
}

// Bytes of a whole mip chain, as the uploads count them.
inline uint32_t chain_bytes(int width, int height, int channels) {
  uint32_t bytes = 0;
  for (;; width = width > 1 ? width / 2 : 1, height = height > 1 ? height / 2 : 1) {
    bytes += (uint32_t)(width * height * channels);
    if (width == 1 && height == 1) return bytes;
  }
}

// Lines of the console ring equal to text.
inline int console_count(const std::string &text) {
  int count = 0;
  for (const auto &line : console_lines.lines) count += text == line;
  return count;
}
