// The file handle through which every data and user file is read and written.
// "@name" is a data name looked up through the data folders and the data index
// (archive members included); any data file may be gzip-compressed.
#pragma once

#include <zlib.h>

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>

enum { vfile_input_size = 16384, vfile_window_size = 1024 };

struct vfile {
  FILE *stream;                             // the open file (the archive for a member)
  int32_t base;                             // offset of the data inside the file
  uint32_t limit;                           // bytes that may be read from the data
  uint32_t position;                        // bytes taken so far (a pushback counts as taken)
  int32_t pushback;                         // looked-ahead byte 0..255, or -1
  int32_t gzip;                             // data is a gzip stream inflated while reading
  uint32_t compressed_size;                 // gzip: compressed bytes available
  uint32_t compressed_read;                 // gzip: compressed bytes read so far
  int32_t ended;                            // gzip: the deflate stream has ended
  z_stream stream_state;                    // gzip: raw-inflate state
  unsigned char input[vfile_input_size];    // gzip: compressed input
  unsigned char window[vfile_window_size];  // gzip: inflated bytes not yet delivered
  unsigned char *read_pointer;              // gzip: next byte of window to deliver
};

// scanf assignment-size flags, as given by h, l, ll, L and q.
enum { vfile_scan_short = 1, vfile_scan_long = 2, vfile_scan_extended = 4, vfile_scan_suppress = 8 };

vfile *vfile_open(const char *name, const char *mode);
void vfile_close(vfile *f);
int vfile_open_into(vfile *f, const char *name, const char *mode);
void vfile_close_into(vfile *f);
int vfile_open_path(vfile *f, const char *path, const char *mode);

int vfile_getc(vfile *f);
int vfile_peekc(vfile *f);
char *vfile_gets(vfile *f, char *buffer, int size);
size_t vfile_read(vfile *f, void *buffer, size_t count);
int vfile_putc(vfile *f, int byte);
int vfile_puts(vfile *f, const char *text);
size_t vfile_write(vfile *f, const void *data, size_t count);
int vfile_printf(vfile *f, const char *format, ...) __attribute__((format(printf, 2, 3)));
int vfile_flush(vfile *f);
int vfile_seek(vfile *f, uint32_t position);

int vfile_scanf(vfile *f, const char *format, ...);
int vfile_vscanf(vfile *f, const char *format, va_list args);
int vfile_read_int(vfile *f);
int vfile_skip_comments(vfile *f);

int vfile_gzip_begin(vfile *f);
size_t vfile_inflate_read(vfile *f, unsigned char *buffer, size_t count);

// 1 when a data name (the text behind '@') stays inside its data folder: it does not
// begin with '/' and has no ".." part (a backslash counts as '/').
int vfile_data_name_allowed(const char *name);

// Renames a file; "@name" means name inside the home folder. Never overwrites.
int home_rename(const char *old_name, const char *new_name);
