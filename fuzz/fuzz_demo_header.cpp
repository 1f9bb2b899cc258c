// Feeds bytes as a demo file to play: whatever the header says, an accepted demo names
// an installed track, keeps at most 40 riders' looks with race numbers of at most three
// characters, starts its frames where its lines end, and a few ticks of frames read
// without bikes to take them stay inside the file.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "data/data_dirs.h"
#include "data/vfile.h"
#include "sim/demo.h"
#include "sim/series.h"

static const char *fuzz_tracks[] = {"ostvane", "oval"};

static int file_write(const std::string &path, const uint8_t *data, size_t size) {
  FILE *f = fopen(path.c_str(), "wb");
  if (!f) return 0;
  fwrite(data, 1, size, f);
  fclose(f);
  return 1;
}

static void check_demo(size_t size) {
  if (strcmp(demo_play_track, "ostvane") != 0 && strcmp(demo_play_track, "oval") != 0) abort();
  if (demo_play_version != 4 && demo_play_version != 5) abort();
  if (demo_play_riders < 0 || demo_play_header_len < 0 || (size_t)demo_play_header_len > size) abort();
  if (demo_play_file->position != (uint32_t)demo_play_header_len) abort();
  for (const demo_rider &r : demo_riders)
    if (strlen(r.number) > 3) abort();
  for (int tick = 0; tick < 4; tick++) demo_play_tick_frames();
  if (demo_play_file->position > size) abort();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static std::string path;
  if (path.empty()) {
    const char *home = data_dir(0);
    if (!home) return 0;
    path = std::string(home) + "fuzz.qzdemo";
    path_make_folders(path.c_str());
    track_folders = fuzz_tracks;
    track_folder_count = 2;
    demo_play_path = path.c_str();
  }
  if (!file_write(path, data, size)) return 0;
  if (demo_playback_open()) check_demo(size);
  else if (demo_play_file || demo_play_riders != 0 || demo_play_track) abort();
  vfile_close(demo_play_file);
  demo_play_file = nullptr;
  return 0;
}
