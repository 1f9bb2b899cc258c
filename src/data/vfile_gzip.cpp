// Gzip data read through a handle: the header is checked in the first block of
// compressed input, and the raw deflate data behind it is inflated into the
// handle's own small window. The trailer (CRC-32 and length) is never read.
#include <cstring>

#include "data/vfile.h"

enum {
  gzip_fhcrc = 2,        // a two-byte header CRC follows the texts
  gzip_fextra = 4,       // a length-prefixed extra field follows the fixed header
  gzip_fname = 8,        // a NUL-terminated file name follows
  gzip_fcomment = 16,    // a NUL-terminated comment follows
  gzip_reserved = 0xE0,  // flag bits no valid stream sets
  gzip_fixed_header = 10,
};

// Length of the gzip header at the start of the n bytes, or -1 when it is refused:
// a wrong magic or method, a reserved flag, or a header not wholly inside the n bytes.
static long gzip_header_length(const unsigned char *in, size_t n) {
  if (n < gzip_fixed_header || in[0] != 0x1F || in[1] != 0x8B || in[2] != 8) return -1;
  int flags = in[3];
  if (flags & gzip_reserved) return -1;
  size_t at = gzip_fixed_header;
  if (flags & gzip_fextra) {
    if (n - at < 2) return -1;
    size_t extra = in[at] | (size_t)in[at + 1] << 8;
    at += 2;
    if (n - at < extra) return -1;
    at += extra;
  }
  static const int text_flags[] = {gzip_fname, gzip_fcomment};
  for (int text_flag : text_flags) {
    if (!(flags & text_flag)) continue;
    const unsigned char *end = (const unsigned char *)memchr(in + at, 0, n - at);
    if (!end) return -1;
    at = (size_t)(end - in) + 1;
  }
  if (flags & gzip_fhcrc) {
    if (n - at < 2) return -1;
    at += 2;
  }
  return (long)at;
}

// Reads the next block of compressed input, never past the compressed size.
static size_t gzip_fill_input(vfile *f) {
  size_t want = f->compressed_size - f->compressed_read;
  if (want > vfile_input_size) want = vfile_input_size;
  size_t got = want ? fread(f->input, 1, want, f->stream) : 0;
  f->compressed_read += (uint32_t)got;
  f->stream_state.next_in = f->input;
  f->stream_state.avail_in = (uInt)got;
  return got;
}

int vfile_gzip_begin(vfile *f) {
  f->compressed_size = f->limit;
  f->compressed_read = 0;
  f->limit = 2147483647;  // the inflated size is not known
  f->ended = 0;
  z_stream *zs = &f->stream_state;
  memset(zs, 0, sizeof *zs);  // null allocators: zlib's own
  size_t got = gzip_fill_input(f);
  long header = gzip_header_length(f->input, got);
  if (header < 0) return 0;
  zs->next_in = f->input + header;
  zs->avail_in = (uInt)(got - (size_t)header);
  if (inflateInit2(zs, -15) != Z_OK) return 0;
  zs->next_out = f->read_pointer = f->window;
  zs->avail_out = vfile_window_size;
  return 1;
}

// Inflates into the window's free space until it is full or the data ends. Damaged
// data, and data cut short (inflate then reports Z_BUF_ERROR: no progress is
// possible), end the data like the deflate stream's own end does.
static void gzip_inflate_window(vfile *f) {
  z_stream *zs = &f->stream_state;
  while (zs->avail_out > 0) {
    if (zs->avail_in == 0) gzip_fill_input(f);
    int result = inflate(zs, Z_NO_FLUSH);
    if (result != Z_OK) {
      f->ended = 1;
      return;
    }
  }
}

// The window is never filled past the handle's limit, so the byte readers may take
// from it without checking the limit themselves.
size_t vfile_inflate_read(vfile *f, unsigned char *buffer, size_t count) {
  z_stream *zs = &f->stream_state;
  size_t done = 0;
  for (;;) {
    size_t waiting = (size_t)(zs->next_out - f->read_pointer);
    size_t take = waiting < count - done ? waiting : count - done;
    memcpy(buffer + done, f->read_pointer, take);
    f->read_pointer += take;
    done += take;
    if (done == count || f->ended) return done;
    // Everything inflated so far is delivered: the whole window is free again.
    size_t allowed = f->limit - f->position - done;
    if (allowed == 0) return done;
    zs->next_out = f->read_pointer = f->window;
    zs->avail_out = allowed < vfile_window_size ? (uInt)allowed : (uInt)vfile_window_size;
    gzip_inflate_window(f);
  }
}
