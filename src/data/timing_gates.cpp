// The "timing_gates" track file: the starting-gate places with their gate pieces, the
// checkpoints and the lap lists that give a track its timing, and the editor's writer
// of it. Every count stops at its table's size and every lap entry is brought into
// the range of the checkpoints, so what the race reads by index is always there.
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "data/console.h"
#include "data/track.h"
#include "data/track_objects.h"
#include "data/util.h"
#include "data/vfile.h"

checkpoint *checkpoints;
int32_t checkpoint_count;
int32_t *lap_sequence;
int32_t first_lap_gates;
int32_t lap_gates;
int32_t first_lap_sections;
int32_t lap_sections;
int32_t starting_gate_count;
float starting_gate_pos[starting_gate_max][3];
float starting_gate_heading[starting_gate_max];
int32_t starting_gate_statues[starting_gate_max];

enum { keyword_size = 81 };  // " %80s " and its NUL

// The next word; empty at the end of the file.
static void keyword_read(vfile *f, char word[keyword_size]) {
  word[0] = '\0';
  vfile_scanf(f, " %80s ", word);
}

// A number too large for a float reads as infinity; such a record counts as one that
// did not scan.
static void starting_gates_read(vfile *f, timing_gates_file *out) {
  float v[4];
  while (out->starting_gate_count < starting_gate_max &&
         vfile_scanf(f, " [ %f %f %f ] %f ", &v[0], &v[1], &v[2], &v[3]) == 4 && track_finite_count(v, 4) == 4) {
    int32_t k = out->starting_gate_count++;
    memcpy(out->starting_gate_pos[k], v, sizeof out->starting_gate_pos[k]);
    out->starting_gate_heading[k] = v[3];
  }
}

static void checkpoints_read(vfile *f, timing_gates_file *out) {
  float v[7];
  while (out->checkpoint_count < checkpoint_max &&
         vfile_scanf(f, "%f [ %f %f %f ] [ %f %f %f ] ", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6]) == 7 &&
         track_finite_count(v, 7) == 7) {
    checkpoint *c = &out->checkpoints[out->checkpoint_count++];
    c->radius = v[0];
    memcpy(c->centre, v + 1, sizeof c->centre);
    memcpy(c->direction, v + 4, sizeof c->direction);
    c->highlight = 0;
  }
}

// Reads up to 256 entries into entries; the number read. Sections count the entries
// as written, before they are brought into range.
static int32_t lap_entries_read(vfile *f, int32_t *entries, int32_t *sections) {
  int32_t n = 0;
  while (n < lap_entry_max && vfile_scanf(f, "%d", &entries[n]) == 1) {
    if (entries[n] < lap_entry_no_section) (*sections)++;
    n++;
  }
  return n;
}

// A negative entry names gate 0; otherwise the index part is capped at the last gate
// and the no-section flag kept.
static int32_t lap_entry_normalise(int32_t entry, int32_t count) {
  if (entry < 0) return 0;
  int32_t flag = entry >= lap_entry_no_section ? lap_entry_no_section : 0;
  int32_t index = entry % lap_entry_no_section;
  return flag + (index < count - 1 ? index : count - 1);
}

int timing_gates_parse(vfile *f, timing_gates_file *out) {
  memset(out, 0, sizeof *out);
  char word[keyword_size];
  keyword_read(f, word);
  if (strcmp(word, "startinggate:") == 0) {
    starting_gates_read(f, out);
    keyword_read(f, word);
  }
  if (strcmp(word, "checkpoints:") != 0) return 0;
  checkpoints_read(f, out);
  keyword_read(f, word);
  if (strcmp(word, "firstlap:") == 0) {
    out->first_lap_gates = lap_entries_read(f, out->lap_sequence, &out->first_lap_sections);
    keyword_read(f, word);
  }
  if (strcmp(word, "normallap:") == 0)
    out->lap_gates = lap_entries_read(f, out->lap_sequence + out->first_lap_gates, &out->lap_sections);
  if (out->checkpoint_count == 0 || out->first_lap_gates == 0 || out->lap_gates == 0 ||
      out->first_lap_sections == 0 || out->lap_sections == 0)
    return 0;
  for (int32_t i = 0; i < out->first_lap_gates + out->lap_gates; i++)
    out->lap_sequence[i] = lap_entry_normalise(out->lap_sequence[i], out->checkpoint_count);
  return 1;
}

// Each place's gate piece stands 3 feet ahead of the place, facing along its heading.
static void starting_gates_place(const timing_gates_file *file) {
  starting_gate_count = file->starting_gate_count;
  for (int32_t k = 0; k < starting_gate_count; k++) {
    const float *p = file->starting_gate_pos[k];
    float heading = file->starting_gate_heading[k];
    memcpy(starting_gate_pos[k], p, sizeof starting_gate_pos[k]);
    starting_gate_heading[k] = heading;
    starting_gate_statues[k] = statue_add((float)(p[0] - 3 * sin(heading)), p[1], (float)(p[2] - 3 * cos(heading)),
                                          heading, "@startgate.km", "@startgate.ppm", "@startgate.shp");
  }
}

static void timing_take(const timing_gates_file *file) {
  checkpoint_count = file->checkpoint_count;
  checkpoints = (checkpoint *)xmalloc(sizeof(checkpoint) * (size_t)checkpoint_count);
  memcpy(checkpoints, file->checkpoints, sizeof(checkpoint) * (size_t)checkpoint_count);
  first_lap_gates = file->first_lap_gates;
  lap_gates = file->lap_gates;
  first_lap_sections = file->first_lap_sections;
  lap_sections = file->lap_sections;
  size_t entries = (size_t)(first_lap_gates + lap_gates);
  lap_sequence = (int32_t *)xmalloc(sizeof(int32_t) * entries);
  memcpy(lap_sequence, file->lap_sequence, sizeof(int32_t) * entries);
}

int timing_gates_load(const char *file_name) {
  free(checkpoints);
  free(lap_sequence);
  checkpoints = nullptr;
  lap_sequence = nullptr;
  checkpoint_count = first_lap_gates = lap_gates = first_lap_sections = lap_sections = 0;
  starting_gate_count = 0;
  vfile *f = vfile_open(file_name, "rb");
  if (!f) return 0;
  timing_gates_file *file = (timing_gates_file *)xmalloc(sizeof *file);
  int stands = timing_gates_parse(f, file);
  vfile_close(f);
  starting_gates_place(file);
  if (stands) timing_take(file);
  free(file);
  return stands;
}

int timing_gates_save(void) {
  char *path = track_file_path("timing_gates");
  vfile *f = path ? vfile_open(path, "wb") : nullptr;
  free(path);
  if (!f) {
    console_print("Can't open 'timing_gates'\n");
    return 0;
  }
  if (starting_gate_count > 0) {
    vfile_printf(f, "startinggate:\n");
    for (int32_t k = 0; k < starting_gate_count; k++) {
      const float *p = starting_gate_pos[k];
      vfile_printf(f, "[%f %f %f] %f\n", p[0], p[1], p[2], starting_gate_heading[k]);
    }
  }
  if (checkpoint_count > 0) {
    vfile_printf(f, "checkpoints:\n");
    for (int32_t i = 0; i < checkpoint_count; i++) {
      const checkpoint *c = &checkpoints[i];
      vfile_printf(f, "%f [%f %f %f] [%f %f %f]\n", c->radius, c->centre[0], c->centre[1], c->centre[2],
                   c->direction[0], c->direction[1], c->direction[2]);
    }
  }
  if (first_lap_gates > 0) {
    vfile_printf(f, "firstlap:\n");
    for (int32_t i = 0; i < first_lap_gates; i++) vfile_printf(f, "%d ", lap_sequence[i]);
    vfile_printf(f, "\n");
  }
  if (lap_gates > 0) {
    vfile_printf(f, "normallap:\n");
    for (int32_t i = 0; i < lap_gates; i++) vfile_printf(f, "%d ", lap_sequence[first_lap_gates + i]);
    vfile_printf(f, "\n");
  }
  vfile_close(f);
  return 1;
}
