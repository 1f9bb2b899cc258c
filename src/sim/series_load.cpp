// Reading the ".series" data files into the series table at start-up: each file
// is dropped whole when any item is missing or out of range, so a series on the
// screens always has every event it names.
#include <cstdlib>
#include <cstring>

#include "data/console.h"
#include "data/data_dirs.h"
#include "data/track.h"
#include "data/util.h"
#include "data/vfile.h"
#include "platform/vemo.h"
#include "sim/series.h"

// Builds the series table from the data files and owns its memory. series_load_all picks the files
// by name, series_parse reads each into the next table slot, and only a success advances
// series_count, so a failed file's slot is used again. The readers below it share one text buffer
// and report failure by returning 0, which series_parse turns into a cleared record. track_folders
// must be filled first, or every series that has an event is dropped.
series *series_table;
int32_t series_count;
int32_t series_active = -1;
int32_t series_active_event = -1;
const char **track_folders;
int32_t track_folder_count;

// Must agree with the %1023s scans below; the buffer is allocated one byte larger for the
// terminator.
enum { series_text_max = 1023 };

static const char *const series_class_words[] = {"Novice", "Amateur", "Expert"};

// A text between two double quotes, or one word when no quote opens it; 0 when
// missing, unterminated or longer than series_text_max.
static int series_read_text(vfile *f, char *out) {
  int c;
  while ((c = vfile_peekc(f)) == ' ' || (c >= '\t' && c <= '\r')) vfile_getc(f);
  // The character was only peeked at, so an unquoted word is still whole for this scan.
  if (c != '"') return vfile_scanf(f, "%1023s", out) == 1;
  vfile_getc(f);
  int length = 0;
  while ((c = vfile_getc(f)) != '"') {
    if (c < 0 || length == series_text_max) return 0;
    out[length++] = (char)c;
  }
  out[length] = '\0';
  return 1;
}

static int series_read_ints(vfile *f, int32_t *out, int count) {
  for (int k = 0; k < count; k++)
    if (vfile_scanf(f, "%d", &out[k]) != 1) return 0;
  return 1;
}

static int32_t series_track_index(const char *folder) {
  if (!track_name_allowed(folder)) return -1;
  for (int32_t i = 0; i < track_folder_count; i++)
    if (track_folders[i] && strcmp(track_folders[i], folder) == 0) return i;
  return -1;
}

static int32_t series_class_index(const char *word) {
  for (int32_t i = 0; i < 3; i++)
    if (strcmp(word, series_class_words[i]) == 0) return i;
  return 2;
}

// One event; the events array grows as events are read, so a huge event count
// fails at the file's end instead of sizing an allocation.
static int series_read_event(vfile *f, series_event *e, char *text) {
  // Freshly grown memory is not cleared, and the file supplies no positions or standings, so they
  // start as zeros here.
  memset(e, 0, sizeof *e);
  if (!series_read_text(f, text)) return 0;
  // Interned at once, because the folder name read next overwrites the shared buffer.
  const char *title = str_intern(text);
  if (!series_read_text(f, text)) return 0;
  e->track = series_track_index(text);
  if (e->track < 0) return 0;
  if (log_verbose > 0) vemo_log("  event %s (%s)\n", text, title);
  e->title = title;
  return vfile_scanf(f, "%d %d", &e->minutes, &e->laps) == 2 &&
         series_read_ints(f, e->points, series_max_positions) &&
         series_read_ints(f, e->round_points, series_max_positions);
}

static int series_read(vfile *f, const char *name, series *out, char *text) {
  if (!series_read_text(f, text)) return 0;
  out->title = str_intern(text);
  if (vfile_scanf(f, "%d %1023s", &out->rider_count, text) != 2) return 0;
  // At most 39 robots, which leaves the fortieth position for the player.
  if (out->rider_count < 0 || out->rider_count > series_max_positions - 1) return 0;
  out->rider_class = series_class_index(text);
  if (!series_read_ints(f, out->race_numbers, out->rider_count)) return 0;
  int32_t count;
  if (vfile_scanf(f, "%d", &count) != 1 || count < 0) return 0;
  if (log_verbose > 0) vemo_log("series %s (%s)\n", name, out->title);
  int32_t capacity = 0;
  // event_count rises only after an event is read in full. A count of 0 is accepted and leaves
  // events null.
  for (out->event_count = 0; out->event_count < count; out->event_count++) {
    if (out->event_count == capacity) {
      // Room grows 16, 32, 64 and so on. Growing may move the array, so a pointer to an event is
      // not to be kept across passes.
      capacity = capacity ? capacity * 2 : 16;
      out->events = (series_event *)xrealloc(out->events, sizeof(series_event) * capacity);
    }
    if (!series_read_event(f, &out->events[out->event_count], text)) return 0;
  }
  return 1;
}

int series_parse(const char *name, series *out) {
  memset(out, 0, sizeof *out);
  if (!vfile_data_name_allowed(name)) return 0;
  size_t length = strlen(name);
  char *path = (char *)xmalloc(length + 2);
  path[0] = '@';
  memcpy(path + 1, name, length + 1);
  vfile *f = vfile_open(path, "rb");
  free(path);
  if (!f) return 0;
  char *text = (char *)xmalloc(series_text_max + 1);
  int ok = series_read(f, name, out, text);
  free(text);
  vfile_close(f);
  // Only the events need freeing, since standings_path is not allocated until parsing has
  // succeeded.
  if (!ok) {
    free(out->events);
    memset(out, 0, sizeof *out);
    return 0;
  }
  // The sizeof counts "@", the suffix and the terminator, 12 bytes. For "a.series" that makes 8 +
  // 12 = 20, just enough for "@a.series_standings" and its end.
  out->standings_path = (char *)xmalloc(length + sizeof "@_standings");
  memcpy(out->standings_path, "@", 1);
  memcpy(out->standings_path + 1, name, length);
  memcpy(out->standings_path + 1 + length, "_standings", sizeof "_standings");
  return 1;
}

static int name_ends_with(const char *name, const char *end) {
  size_t n = strlen(name), e = strlen(end);
  return n >= e && strcmp(name + n - e, end) == 0;
}

int series_load_all(void) {
  series_free_all();
  char **names = data_list_names();
  int32_t files = 0;
  for (int32_t i = 0; names && names[i]; i++) files += name_ends_with(names[i], ".series");
  // Sized for every matching file, so rejected files leave unused room at the end.
  if (files) series_table = (series *)xmalloc(sizeof(series) * files);
  for (int32_t i = 0; names && names[i] && series_count < files; i++) {
    if (!name_ends_with(names[i], ".series")) continue;
    series *s = &series_table[series_count];
    if (!series_parse(names[i], s)) continue;
    // The standings are computed second because they cover the events run, which this load sets.
    series_standings_load(s);
    series_standings_compute(s);
    series_count++;
  }
  if (!series_count) {
    free(series_table);
    series_table = nullptr;
  }
  series_active = -1;
  series_active_event = -1;
  return 1;
}

// Clearing the pointer and count makes a second call harmless, and series_load_all relies on this
// when it starts with no table.
void series_free_all(void) {
  for (int32_t i = 0; i < series_count; i++) {
    free(series_table[i].standings_path);
    free(series_table[i].events);
  }
  free(series_table);
  series_table = nullptr;
  series_count = 0;
}
