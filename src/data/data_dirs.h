// Data folders (home folder first, then QZ_HOME or the program's folder), the data
// index of every loose file and ".vrk" archive member, and the start-up data check.
#pragma once

#include <cstdint>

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

int startup_check_data(void);
// RIPEMD-160 of the first MiB of the "zzzz.vrk" this build's game data ships.
extern const char startup_data_digest[41];
