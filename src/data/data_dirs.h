// Data folders (home folder first, then QZ_HOME or the program's folder), the data
// index of every loose file and ".vrk" archive member, and the start-up data check.
#pragma once

#include <cstdint>
#include <cstdio>

#include "platform/vemo_array.h"

struct data_index_entry {
  char *path;        // the loose file, or the archive holding the member (shared by its members)
  char *name;        // the data name: '/'-separated, no leading '/'
  int32_t offset;    // byte offset of the data in the file at path
  int32_t size;      // bytes of data
  int32_t priority;  // lower wins among equal names
};

extern growable_array data_index;  // of data_index_entry, sorted after the build
extern char **data_names;          // distinct names in index order, null-terminated

// Newly allocated join with '\' turned into '/' and runs of '/' made one; null for a null part.
char *path_join(const char *first, const char *second);
// The i-th data folder, ending in '/', or null.
const char *data_dir(int i);
// Creates every folder on the path, cutting at each '/'; 1 on success.
int path_make_folders(const char *path);
void home_dir_open_in_shell(void);

int data_index_build(void);
void data_index_scan_dir(const char *folder, int data_dir_length, int folder_number);
int data_index_compare(const void *a, const void *b);
char **data_list_names(void);
// Reads the ".vrk" header at the start of file (file_size bytes in all) and appends one
// entry per member, offsets set; 1, or 0 with nothing appended when the header is damaged
// or a member does not lie inside the file.
int vrk_read_header(FILE *file, int32_t file_size, char *archive_path, int32_t priority,
                    growable_array *index);

int startup_check_data(void);
// The data check against the given 40 hexadecimal digits: 1 when the first MiB of some
// data folder's "zzzz.vrk" has that digest.
int startup_check_data_against(const char *expected_hex);
// RIPEMD-160 of the first MiB of the "zzzz.vrk" this build's game data ships.
extern const char startup_data_digest[41];
