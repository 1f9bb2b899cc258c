// Feeds bytes as "@config" in the home folder: loads them into the setting
// records, then writes the records back, so whatever a damaged file leaves in
// them must still be writable.
#include <cstdint>
#include <cstdio>
#include <string>

#include "data/config.h"
#include "data/data_dirs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static std::string path;
  if (path.empty()) {
    const char *home = data_dir(0);
    if (!home) return 0;
    path = std::string(home) + "config";
    path_make_folders(path.c_str());
  }
  FILE *f = fopen(path.c_str(), "wb");
  if (!f) return 0;
  fwrite(data, 1, size, f);
  fclose(f);
  config_load();
  config_save();
  return 0;
}
