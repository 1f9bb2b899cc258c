// The data index: every loose file of the data folders and every member of their
// ".vrk" archives, sorted by name then priority, built once per run, and the list
// of distinct data names made from it.
#include <dirent.h>
#include <sys/stat.h>

#include <cctype>
#include <cstdlib>
#include <cstring>

#include "data/data_dirs.h"
#include "data/util.h"

enum {
  vrk_line_max = 1023,  // longest header line, its line feed included
};

// One folder on the way down from a data folder, so a link back up is not walked again.
struct dir_visit {
  dev_t device;
  ino_t inode;
  const dir_visit *parent;  // the folder this one was reached from, null for the data folder
};

growable_array data_index;
char **data_names;

static int index_built;  // the index and the name list are made once per run

static int data_dir_count(void) {
  int n = 0;
  while (data_dir(n)) n++;
  return n;
}

static int dir_visit_seen(const dir_visit *visit, const struct stat *st) {
  for (; visit; visit = visit->parent)
    if (visit->device == st->st_dev && visit->inode == st->st_ino) return 1;
  return 0;
}

static char *path_append(const char *folder, size_t folder_length, const char *entry) {
  size_t entry_length = strlen(entry);
  char *path = (char *)xmalloc(folder_length + 1 + entry_length + 1);
  memcpy(path, folder, folder_length);
  path[folder_length] = '/';
  memcpy(path + folder_length + 1, entry, entry_length + 1);
  return path;
}

static void scan_dir(const char *folder, int data_dir_length, int folder_number,
                     const dir_visit *parent) {
  DIR *dir = opendir(folder);
  if (!dir) return;
  size_t folder_length = strlen(folder);
  while (folder_length > 0 && folder[folder_length - 1] == '/') folder_length--;
  while (const struct dirent *d = readdir(dir)) {
    if (!strcmp(d->d_name, ".") || !strcmp(d->d_name, "..")) continue;
    char *path = path_append(folder, folder_length, d->d_name);
    struct stat st;
    int known = stat(path, &st) == 0;  // an entry without a readable status is skipped
    if (known && S_ISDIR(st.st_mode)) {
      if (!dir_visit_seen(parent, &st)) {
        dir_visit here = {st.st_dev, st.st_ino, parent};
        scan_dir(path, data_dir_length, folder_number, &here);
      }
    } else if (known && S_ISREG(st.st_mode) && st.st_size <= INT32_MAX) {
      // A file of 2 GiB or more has no 32-bit size and is left out.
      data_index_entry entry = {path, path + data_dir_length, 0, (int32_t)st.st_size,
                                folder_number};
      if (vemo_array_append(&data_index, &entry)) continue;
    }
    free(path);
  }
  closedir(dir);
}

void data_index_scan_dir(const char *folder, int data_dir_length, int folder_number) {
  struct stat st;
  if (stat(folder, &st) != 0) return;
  dir_visit root = {st.st_dev, st.st_ino, nullptr};
  scan_dir(folder, data_dir_length, folder_number, &root);
}

int data_index_compare(const void *a, const void *b) {
  const data_index_entry *x = (const data_index_entry *)a, *y = (const data_index_entry *)b;
  int by_name = strcmp(x->name, y->name);  // compares as unsigned bytes
  if (by_name) return by_name;
  return (x->priority > y->priority) - (x->priority < y->priority);
}

// The next header line without its line feed. Its byte length with the feed, or 0 when
// it is too long, the file ends inside it, or it holds a NUL that no name can carry.
static int vrk_read_line(FILE *file, char line[vrk_line_max]) {
  for (int length = 0;; length++) {
    int c = getc(file);
    if (c == '\n') {
      line[length] = '\0';
      return length + 1;
    }
    if (c == EOF || c == '\0' || length == vrk_line_max - 1) return 0;
    line[length] = (char)c;
  }
}

// The size that begins a header line: optional white space and sign, then decimal
// digits. 0 when the line does not begin with a number. Sizes too large for 32 bits
// come back as INT64_MAX (or its negation), so the caller refuses them.
static int vrk_parse_size(const char *line, int64_t *size, const char **rest) {
  const char *p = line;
  while (isspace((unsigned char)*p)) p++;
  int negative = *p == '-';
  if (*p == '-' || *p == '+') p++;
  if (!isdigit((unsigned char)*p)) return 0;
  int64_t value = 0;
  for (; isdigit((unsigned char)*p); p++)
    value = value > INT32_MAX ? INT64_MAX : value * 10 + (*p - '0');
  *size = negative ? -value : value;
  *rest = p;
  return 1;
}

// A member name with every run of '/' made one.
static char *vrk_member_name(const char *text) {
  char *name = (char *)xmalloc(strlen(text) + 1);
  size_t n = 0;
  for (const char *p = text; *p; p++)
    if (*p != '/' || n == 0 || name[n - 1] != '/') name[n++] = *p;
  name[n] = '\0';
  return name;
}

// Removes the members appended from index entry first on: the archive is dropped whole.
static int vrk_drop(growable_array *index, int32_t first) {
  for (int32_t i = first; i < index->count; i++)
    free(((data_index_entry *)growable_array_get(index, i))->name);
  index->count = first;
  return 0;
}

int vrk_read_header(FILE *file, int32_t file_size, char *archive_path, int32_t priority,
                    growable_array *index) {
  int32_t first = index->count;
  int64_t header_length = 0, data_length = 0;
  char line[vrk_line_max];
  for (;;) {
    int length = vrk_read_line(file, line);
    if (!length) return vrk_drop(index, first);
    header_length += length;
    int64_t size;
    const char *rest;
    if (!vrk_parse_size(line, &size, &rest)) {
      if (strcmp(line, "-") != 0) return vrk_drop(index, first);
      break;
    }
    // A member must lie inside the archive; data_length then stays within 32 bits.
    if (size < 0 || size > file_size - data_length) return vrk_drop(index, first);
    if (*rest) rest++;  // the one separator character
    data_index_entry member = {archive_path, vrk_member_name(rest), (int32_t)data_length,
                               (int32_t)size, priority};
    if (!vemo_array_append(index, &member)) free(member.name);
    data_length += size;
  }
  if (header_length + data_length > file_size) return vrk_drop(index, first);
  for (int32_t i = first; i < index->count; i++)
    ((data_index_entry *)growable_array_get(index, i))->offset += (int32_t)header_length;
  return 1;
}

static int vrk_named(const char *name) {
  size_t length = strlen(name);
  return length > 4 && !strcmp(name + length - 4, ".vrk");
}

// Reads the archives among the entries present now, so a member that is itself an
// archive is never opened. Every archive uses up its ordinal, readable or not.
static void index_read_archives(void) {
  int32_t loose_count = data_index.count, ordinal = 0, first_priority = data_dir_count();
  for (int32_t i = 0; i < loose_count; i++) {
    const data_index_entry *entry = (const data_index_entry *)growable_array_get(&data_index, i);
    if (!vrk_named(entry->name)) continue;
    char *path = entry->path;  // the entry may move as members are appended
    int32_t size = entry->size;
    int32_t priority = first_priority + ordinal++;
    FILE *file = fopen(path, "rb");
    if (!file) continue;
    vrk_read_header(file, size, path, priority, &data_index);
    fclose(file);
  }
}

static void index_sort(void) {
  heap_sort(data_index.data, (size_t)data_index.count, sizeof(data_index_entry),
            data_index_compare);
}

static char *index_name(int32_t i) {
  return ((const data_index_entry *)growable_array_get(&data_index, i))->name;
}

static int data_names_build(void) {
  int32_t distinct = 0;
  for (int32_t i = 0; i < data_index.count; i++)
    if (i == 0 || strcmp(index_name(i), index_name(i - 1))) distinct++;
  data_names = (char **)malloc(((size_t)distinct + 1) * sizeof *data_names);
  if (!data_names) return 0;
  int32_t n = 0;
  for (int32_t i = 0; i < data_index.count; i++)
    if (i == 0 || strcmp(index_name(i), index_name(i - 1)))
      data_names[n++] = index_name(i);
  data_names[n] = nullptr;
  return 1;
}

int data_index_build(void) {
  if (index_built) return data_names != nullptr;
  index_built = 1;
  growable_array_init(&data_index, sizeof(data_index_entry));
  for (int n = 0; const char *folder = data_dir(n); n++)
    data_index_scan_dir(folder, (int)strlen(folder), n);
  index_sort();
  index_read_archives();
  index_sort();
  return data_names_build();
}

char **data_list_names(void) {
  data_index_build();
  return data_names;
}
