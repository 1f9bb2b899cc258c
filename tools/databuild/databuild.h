// The game-data builder: the writers that turn procedural content into the files the
// game reads (".vrk" archives, gzip members, PNG, PPM/PGM, K6/K7). Every writer appends
// to a byte buffer in memory and depends on nothing but its input, so the same input
// always gives the same bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

typedef std::vector<unsigned char> byte_buffer;

// The sides every image writer accepts: 1 to 32768 pixels, as the game's readers do.
inline int writer_size_ok(int width, int height) {
  return width > 0 && height > 0 && width <= 32768 && height <= 32768;
}

// One member of an archive being built.
struct vrk_member {
  std::string name;   // the data name: '/'-separated, no leading '/'
  byte_buffer bytes;  // the member's data as stored
};

// An archive being built: its members in the order they are written.
struct vrk_archive {
  std::vector<vrk_member> members;
};

// Appends a member; 0 when the name is not a plain data name (empty, a leading '/',
// an empty, "." or ".." part, a backslash or control character, a header line over
// 1023 bytes), is already taken ignoring case, or the member is too large.
int vrk_add(vrk_archive *archive, const char *name, const byte_buffer &bytes);
// The whole archive: one "SIZE NAME\n" line per member, "-\n", then the data.
int vrk_write(const vrk_archive *archive, byte_buffer *out);

// A complete gzip member of data: a fixed 10-byte header (no name, time 0), raw
// deflate at level 9, then the CRC-32 and the length.
int gzip_write(const unsigned char *data, size_t size, byte_buffer *out);

// PNG images, rows top first, no time or text chunks.
int png_write_rgb(const unsigned char *rgb, int width, int height, byte_buffer *out);
int png_write_rgba(const unsigned char *rgba, int width, int height, byte_buffer *out);
int png_write_gray16(const uint16_t *samples, int width, int height, byte_buffer *out);

// "P6" (8-bit RGB) and "P5" (8-bit grey) with maximum value 255, rows top first.
int pnm_write_ppm(const unsigned char *rgb, int width, int height, byte_buffer *out);
int pnm_write_pgm(const unsigned char *grey, int width, int height, byte_buffer *out);

// "K6" (channels 3) or "K7" (channels 4): per channel the difference from the
// prediction the reader makes out of the left, upper and upper-left pixels.
int pred_write(const unsigned char *pixels, int width, int height, int channels, byte_buffer *out);

// One frame of an animated texture: inline when png_name is empty, else a "PNG" line
// naming the file (a data name such as "@textures/flag.png") that holds it.
struct seq_frame {
  std::string png_name;  // the frame's own PNG file, or empty
  int width, height;     // an inline frame's size
  byte_buffer rgba;      // an inline frame's pixels, 4 bytes each, rows top first
};

// An animated texture: which frame each entry shows, for frame_time ticks each.
struct seq_animation {
  std::vector<int> sequence;      // frame index of each entry
  int frame_time;                 // ticks each entry lasts, > 0
  int loop;                       // 1: the sequence repeats; 0: it stays on its last entry
  std::vector<seq_frame> frames;  // all the same size
};

// The ".seq" file; 0 when the reader would refuse it (no entries or frames, a frame
// time below 1, an entry outside the frames, inline frames of unequal or bad sizes, a
// name the reader's line would change). The sizes of PNG frames are not checked.
int seq_write(const seq_animation *anim, byte_buffer *out);

// The content of "base.vrk", one function per kind, each adding its members; 0 on failure.
int content_textures_add(vrk_archive *archive);
int content_models_add(vrk_archive *archive);
int content_bike_shapes_add(vrk_archive *archive);
