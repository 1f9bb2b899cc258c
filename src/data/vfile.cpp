// The file handle: opens data names through the data folders and the data index
// (archive members and gzip data included), real paths with numbered '~' backups,
// and reads and writes bytes, lines and blocks bounded by the data's extent.
#include <sys/stat.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "data/data_dirs.h"
#include "data/util.h"
#include "data/vfile.h"

enum {
  data_path_max = 511,       // longest path made of a data folder and a data name
  backup_path_max = 1000,    // longest path that may get a numbered backup
  gz_path_max = 1019,        // longest path that may fall back to the path + ".gz"
  folders_path_max = 1023,   // longest path whose folders are made for a write
  backup_chunk = 65536,      // bytes copied per read of a backup
  backup_numbers = 9999,     // highest backup number tried
  unbounded_limit = 2147483647,
};

static int mode_read_only(const char *mode) { return strchr(mode, 'r') && !strchr(mode, '+'); }

// fopen that refuses folders: a folder is never data, and must not hide a file of
// the same name in a later data folder or the archives.
static FILE *open_file(const char *path, const char *mode) {
  FILE *stream = fopen(path, mode);
  struct stat st;
  if (stream && fstat(fileno(stream), &st) == 0 && S_ISDIR(st.st_mode)) {
    fclose(stream);
    return nullptr;
  }
  return stream;
}

static int attach(vfile *f, FILE *stream, int32_t base, uint32_t limit, int gzip) {
  f->stream = stream;
  f->base = base;
  f->limit = limit;
  f->position = 0;
  f->pushback = -1;
  f->gzip = gzip;
  f->compressed_size = f->compressed_read = 0;
  f->ended = 0;
  // The window stays empty for a plain handle, so its reads always take the stream.
  f->read_pointer = f->stream_state.next_out = f->window;
  if (gzip && !vfile_gzip_begin(f)) {
    fclose(stream);
    f->stream = nullptr;
    return 0;
  }
  return 1;
}

static int copy_stream(FILE *from, FILE *to) {
  unsigned char chunk[backup_chunk];
  size_t n;
  while ((n = fread(chunk, 1, sizeof chunk, from)) > 0)
    if (fwrite(chunk, 1, n, to) != n) return 0;
  return !ferror(from);
}

// Copies an existing file to the first free "path.~N~"; 1 also when there is nothing to keep.
static int backup_numbered(const char *path) {
  FILE *source = fopen(path, "rb");
  if (!source) return errno == ENOENT;
  char name[backup_path_max + 16];
  FILE *backup = nullptr;
  // "x" creates exclusively, so a name that appears meanwhile is never overwritten.
  for (int n = 1; n <= backup_numbers && !backup; n++) {
    snprintf(name, sizeof name, "%s.~%d~", path, n);
    backup = fopen(name, "wbx");
    if (!backup && errno != EEXIST) break;
  }
  int ok = backup && copy_stream(source, backup);
  fclose(source);
  if (backup && fclose(backup) != 0) ok = 0;
  if (backup && !ok) remove(name);
  return ok;
}

int vfile_open_path(vfile *f, const char *path, const char *mode) {
  f->stream = nullptr;
  size_t length = strlen(path);
  int read_only = mode_read_only(mode);
  if (!read_only) {
    if (length > folders_path_max) return 0;
    path_make_folders(path);  // a folder that cannot be made fails the open below
  }
  if (mode[0] == '~') {
    if (length > backup_path_max || !backup_numbered(path)) return 0;
    mode++;
  }
  if (FILE *stream = open_file(path, mode)) return attach(f, stream, 0, unbounded_limit, 0);
  if (!read_only || length > gz_path_max) return 0;
  char gz_path[gz_path_max + 4];
  memcpy(gz_path, path, length);
  memcpy(gz_path + length, ".gz", 4);
  FILE *stream = open_file(gz_path, mode);
  return stream && attach(f, stream, 0, unbounded_limit, 1);
}

int vfile_data_name_allowed(const char *name) {
  if (*name == '/' || *name == '\\') return 0;
  const char *part = name;
  for (const char *p = name;; p++) {
    if (*p != '/' && *p != '\\' && *p != '\0') continue;
    if (p - part == 2 && part[0] == '.' && part[1] == '.') return 0;
    if (!*p) return 1;
    part = p + 1;
  }
}

// 1 opened, 0 in no folder, -1 refused (a joined path too long to be the one asked for).
static int open_in_data_dirs(vfile *f, const char *data_name, const char *mode) {
  for (int i = 0; const char *dir = data_dir(i); i++) {
    char *path = path_join(dir, data_name);
    if (!path) return -1;
    int result = strlen(path) > data_path_max ? -1 : vfile_open_path(f, path, mode);
    free(path);
    if (result) return result;
  }
  return 0;
}

static int equal_ignoring_case(const char *a, const char *b, size_t length) {
  for (size_t i = 0; i < length; i++) {
    unsigned char x = (unsigned char)a[i], y = (unsigned char)b[i];
    if (x >= 'A' && x <= 'Z') x += 'a' - 'A';
    if (y >= 'A' && y <= 'Z') y += 'a' - 'A';
    if (x != y) return 0;
  }
  return 1;
}

static int open_entry(vfile *f, const data_index_entry *e, int gzip) {
  if (e->offset < 0 || e->size < 0) return 0;
  FILE *stream = open_file(e->path, "rb");
  if (!stream) return 0;
  if (fseeko(stream, e->offset, SEEK_SET) != 0) {
    fclose(stream);
    return 0;
  }
  return attach(f, stream, e->offset, (uint32_t)e->size, gzip);
}

// The first entry in index order named data_name, or data_name + ".gz", ignoring case.
static int open_from_index(vfile *f, const char *data_name) {
  size_t length = strlen(data_name);
  for (int32_t i = 0; i < data_index.count; i++) {
    const data_index_entry *e = (const data_index_entry *)growable_array_get(&data_index, i);
    if (!equal_ignoring_case(e->name, data_name, length)) continue;
    if (e->name[length] == '\0') return open_entry(f, e, 0);
    if (equal_ignoring_case(e->name + length, ".gz", 4)) return open_entry(f, e, 1);
  }
  return 0;
}

int vfile_open_into(vfile *f, const char *name, const char *mode) {
  f->stream = nullptr;
  data_index_build();
  if (name[0] != '@') return vfile_open_path(f, name, mode);
  if (!vfile_data_name_allowed(name + 1)) return 0;
  char *data_name = path_join("", name + 1);
  if (!data_name) return 0;
  int opened = open_in_data_dirs(f, data_name, mode);
  if (opened == 0 && mode_read_only(mode)) opened = open_from_index(f, data_name);
  free(data_name);
  return opened > 0;
}

vfile *vfile_open(const char *name, const char *mode) {
  vfile *f = (vfile *)malloc(sizeof *f);
  if (!f) return nullptr;
  if (vfile_open_into(f, name, mode)) return f;
  free(f);
  return nullptr;
}

void vfile_close_into(vfile *f) {
  if (!f->stream) return;
  if (f->gzip) inflateEnd(&f->stream_state);
  fclose(f->stream);
  f->stream = nullptr;
}

void vfile_close(vfile *f) {
  if (!f) return;
  vfile_close_into(f);
  free(f);
}

// The byte behind an empty window: from the plain stream, or inflated anew.
static int getc_refill(vfile *f) {
  if (f->position >= f->limit) return -1;
  int c;
  if (!f->gzip) {
    c = getc_unlocked(f->stream);  // handles belong to the game thread alone
    if (c == EOF) return -1;
  } else {
    unsigned char byte;
    if (vfile_inflate_read(f, &byte, 1) != 1) return -1;
    c = byte;
  }
  f->position++;
  return c;
}

int vfile_getc(vfile *f) {
  int c = f->pushback;
  if (c >= 0) {
    f->pushback = -1;
    return c;
  }
  // The window never holds bytes past the limit (see vfile_inflate_read).
  if (f->read_pointer >= f->stream_state.next_out) return getc_refill(f);
  f->position++;
  return *f->read_pointer++;
}

int vfile_peekc(vfile *f) {
  int c = vfile_getc(f);
  if (c >= 0) f->pushback = c;
  return c;
}

char *vfile_gets(vfile *f, char *buffer, int size) {
  if (size <= 0) return nullptr;
  int n = 0;
  while (n < size - 1) {
    int c = vfile_getc(f);
    if (c < 0) break;
    buffer[n++] = (char)c;
    if (c == '\n') break;
  }
  if (n == 0 && size > 1) return nullptr;
  buffer[n] = '\0';
  return buffer;
}

size_t vfile_read(vfile *f, void *buffer, size_t count) {
  unsigned char *out = (unsigned char *)buffer;
  size_t n = 0;
  if (count > 0 && f->pushback >= 0) {
    out[n++] = (unsigned char)f->pushback;
    f->pushback = -1;
  }
  size_t room = f->limit - f->position;
  size_t want = count - n < room ? count - n : room;
  size_t got = f->gzip ? vfile_inflate_read(f, out + n, want) : fread(out + n, 1, want, f->stream);
  f->position += (uint32_t)got;
  return n + got;
}

int vfile_putc(vfile *f, int byte) { return fputc(byte, f->stream) != EOF; }

int vfile_puts(vfile *f, const char *text) {
  int result = fputs(text, f->stream);
  return result < 0 ? -1 : result;
}

size_t vfile_write(vfile *f, const void *data, size_t count) { return fwrite(data, 1, count, f->stream); }

int vfile_printf(vfile *f, const char *format, ...) {
  va_list args;
  va_start(args, format);
  int result = vfprintf(f->stream, format, args);
  va_end(args);
  return result;
}

int vfile_flush(vfile *f) { return fflush(f->stream) == 0 ? 0 : -1; }

int vfile_seek(vfile *f, uint32_t position) {
  if (f->gzip || position >= f->limit) return 0;
  if (fseeko(f->stream, (off_t)f->base + position, SEEK_SET) != 0) return 0;
  f->pushback = -1;
  f->position = position;
  return 1;
}

int vfile_read_int(vfile *f) {
  int value;
  return vfile_scanf(f, "%d", &value) == 1 ? value : INT32_MIN;
}

// Each round takes white space, a '#' and the rest of its line; a bare "#" line
// counts as progress too, so it is skipped and the round after it still runs.
int vfile_skip_comments(vfile *f) {
  for (;;) {
    int taken = 0;
    vfile_scanf(f, " #%n", &taken);
    if (taken == 0) return 0;
    vfile_scanf(f, "%*[^\n]");
  }
}
