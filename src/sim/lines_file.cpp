// The lines file of one robot skill in the track folder: "ct03" and the row count,
// then per row its entry count and per entry nine counters and its points.
#include <cstdlib>

#include "data/console.h"
#include "data/track.h"
#include "data/util.h"
#include "data/vfile.h"
#include "platform/vemo.h"
#include "sim/lines.h"

enum {
  lines_rescale_rounds = 17,  // halvings that bring any counter under its ceiling
  lines_first_points = 256,   // points allocated before the file has shown more
};

static int lines_read_point(vfile *f, line_point *p) {
  return vfile_scanf(f, " [ %f %f %f ] %f %f ", &p->position[0], &p->position[1], &p->position[2], &p->speed,
                     &p->lean) == 5;
}

// Counters of lines ridden for years are halved, keeping their averages, until
// they fit; failures halve with them so the ratio of failures to uses stays.
static void lines_rescale(line_slot *slot) {
  for (int round = 0; round < lines_rescale_rounds; round++) {
    if (slot->two_section_sum <= lines_sum_max && slot->uses <= lines_counter_max &&
        slot->failures <= lines_counter_max)
      break;
    int32_t half = slot->uses / 2;
    if (half != 0) {
      slot->section_sum = slot->section_sum / slot->uses * half;
      slot->two_section_sum = slot->two_section_sum / slot->uses * half;
      slot->uses = half;
    }
    slot->failures /= 2;
  }
  if (slot->section_sum > lines_sum_max) slot->section_sum = lines_sum_max;
  if (slot->two_section_sum > lines_sum_max) slot->two_section_sum = lines_sum_max;
  // A negative count would let an estimate divide by zero.
  if (slot->uses < 0) slot->uses = 0;
  if (slot->uses > lines_counter_max) slot->uses = lines_counter_max;
  if (slot->failures < 0) slot->failures = 0;
  if (slot->failures > lines_counter_max) slot->failures = lines_counter_max;
}

// The points of an entry, or null when one does not read. The array grows as the
// points arrive, so a count the file cannot back costs no memory.
static line_point *lines_read_points(vfile *f, int32_t count) {
  int32_t capacity = count < lines_first_points ? count : lines_first_points;
  line_point *points = static_cast<line_point *>(xmalloc(sizeof *points * static_cast<size_t>(capacity)));
  for (int32_t i = 0; i < count; i++) {
    if (i == capacity) {
      capacity = capacity > count / 2 ? count : capacity * 2;
      points = static_cast<line_point *>(xrealloc(points, sizeof *points * static_cast<size_t>(capacity)));
    }
    if (!lines_read_point(f, &points[i])) {
      free(points);
      return nullptr;
    }
  }
  return points;
}

int lines_read_entry(vfile *f, line_slot *slot) {
  int32_t v[9];
  if (vfile_scanf(f, " %d %d %d %d %d %d %d %d %d ", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6], &v[7],
                  &v[8]) != 9)
    return 0;
  int32_t count = v[0];
  if (!slot) {
    line_point dropped;
    for (int32_t i = 0; i < count && lines_read_point(f, &dropped); i++) {
    }
    return 1;
  }
  lines_slot_empty(slot);
  if (count <= 0) return 1;
  line_point *points = lines_read_points(f, count);
  if (!points) return 1;
  slot->points = points;
  slot->point_count = count;
  slot->section_ticks = v[1];
  slot->two_section_ticks = v[2];
  slot->uses = v[3];
  slot->best_section_ticks = v[4];
  slot->best_two_section_ticks = v[5];
  slot->section_sum = v[6];
  slot->two_section_sum = v[7];
  slot->failures = v[8];
  slot->line_id = ++line_id_counter;
  lines_rescale(slot);
  return 1;
}

static void lines_read_rows(vfile *f) {
  for (int32_t row = 0; row < lines_db_rows; row++) {
    int32_t entries;
    if (vfile_scanf(f, " %d ", &entries) != 1) return;
    for (int32_t e = 0; e < entries; e++)
      if (!lines_read_entry(f, e < lines_row_slots ? &lines_db[row][e] : nullptr)) return;
    if (log_verbose > 0) vemo_log("%d: %d\n", row, entries);
  }
}

void lines_load(int32_t skill) {
  if (skill < 0 || skill >= lines_skill_count || !lines_db) return;
  char *path = track_file_path(lines_file_names[skill]);
  vfile *f = path ? vfile_open(path, "rb") : nullptr;
  free(path);
  if (!f) return;
  int32_t rows;
  if (vfile_scanf(f, "ct03 %d ", &rows) == 1 && rows == lines_db_rows) lines_read_rows(f);
  vfile_close(f);
}

static void lines_write_slot(vfile *f, const line_slot *slot) {
  vfile_printf(f, "%d %d %d %d %d %d %d %d %d\n", slot->point_count, slot->section_ticks, slot->two_section_ticks,
               slot->uses, slot->best_section_ticks, slot->best_two_section_ticks, slot->section_sum,
               slot->two_section_sum, slot->failures);
  for (int32_t i = 0; i < slot->point_count; i++) {
    const line_point &p = slot->points[i];
    vfile_printf(f, "[%f %f %f] %f %f\n", p.position[0], p.position[1], p.position[2], p.speed, p.lean);
  }
}

void lines_save(const char *name) {
  if (!lines_learn || !lines_db || !name) return;
  char *path = track_file_path(name);
  vfile *f = path ? vfile_open(path, "wb") : nullptr;
  free(path);
  if (!f) return;
  vfile_printf(f, "ct03 %d\n", lines_db_rows);
  for (int32_t row = 0; row < lines_db_rows; row++) {
    int32_t entries = 0;
    for (const line_slot &slot : lines_db[row]) entries += slot.point_count > 0;
    vfile_printf(f, "%d\n", entries);
    for (const line_slot &slot : lines_db[row])
      if (slot.point_count > 0) lines_write_slot(f, &slot);
  }
  vfile_close(f);
}
