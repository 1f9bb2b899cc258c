// Feeds bytes as a ".series" file and, after the first NUL byte, as its standings:
// whatever they say, counts and places stay within the tables, the standings are
// computed without reading outside them, and saved standings read back the same.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "data/data_dirs.h"
#include "sim/series.h"

// Each input becomes two files, which series_parse and series_standings_load turn into one series
// record. check_limits aborts on a value out of range, and a save followed by a second load must
// give back the same places. abort is how a broken rule reaches the fuzzer, while input the parser
// turns down just returns 0. The folder and the two-entry track table are set up once and kept for
// later inputs.
static const char *fuzz_tracks[] = {"ostvane", "oval"};

static int file_write(const std::string &path, const uint8_t *data, size_t size) {
  FILE *f = fopen(path.c_str(), "wb");
  if (!f) return 0;
  fwrite(data, 1, size, f);
  fclose(f);
  return 1;
}

static void check_limits(const series *s) {
  if (s->rider_count < 0 || s->rider_count + 1 > series_max_positions) abort();
  if (s->events_run < 0 || s->events_run > s->event_count) abort();
  for (int32_t i = 0; i < s->event_count; i++) {
    if (s->events[i].track < 0 || s->events[i].track >= track_folder_count) abort();
    // Only events already run have their places checked, from index 0 through rider_count, so
    // rider_count + 1 entries are read.
    for (int32_t k = 0; i < s->events_run && k <= s->rider_count; k++)
      if (s->events[i].positions[k] < 0 || s->events[i].positions[k] > s->rider_count) abort();
  }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static std::string folder;
  if (folder.empty()) {
    const char *home = data_dir(0);
    if (!home) return 0;
    folder = std::string(home) + "fuzz/";
    path_make_folders(folder.c_str());
    track_folders = fuzz_tracks;
    track_folder_count = 2;
  }
  const uint8_t *split = (const uint8_t *)memchr(data, 0, size);
  size_t series_size = split ? (size_t)(split - data) : size;
  // Ten bytes with the NUL at offset 4 give 4 bytes of series and 5 of standings. Without a NUL
  // the standings file is still rewritten, empty, so none is left from an earlier input.
  size_t standings_size = split ? size - series_size - 1 : 0;
  if (!file_write(folder + "input.series", data, series_size) ||
      !file_write(folder + "input.series_standings", split ? split + 1 : data, standings_size))
    return 0;
  series s;
  if (!series_parse("fuzz/input.series", &s)) return 0;
  series_standings_load(&s);
  check_limits(&s);
  series_standings_compute(&s);
  int32_t run = s.events_run;
  // The places are copied because the second load works on the same record.
  series_event *saved = (series_event *)malloc(sizeof(series_event) * (run ? run : 1));
  if (run) memcpy(saved, s.events, sizeof(series_event) * run);
  if (!series_standings_save(&s)) abort();
  series_standings_load(&s);
  if (s.events_run != run) abort();
  for (int32_t i = 0; i < run; i++)
    if (memcmp(saved[i].positions, s.events[i].positions, sizeof(int32_t) * (s.rider_count + 1)) != 0) abort();
  free(saved);
  free(s.events);
  free(s.standings_path);
  return 0;
}
