// Feeds bytes as a "timing_gates" file: whatever it says, every count stays within
// its table and every lap entry of a track with timing names one of its checkpoints;
// and what the editor's writer makes of it reads back to the same counts and entries.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "data/data_dirs.h"
#include "data/track.h"
#include "data/vfile.h"

// Each input is parsed into first, checked, published through the track globals, saved by
// timing_gates_save and parsed again into again. Two records are needed because the globals point
// into first while the writer runs, and its counts and entries are compared afterwards. Both are
// static, so those pointers stay valid between calls. The parser's result, passed around as
// stands, decides whether lap entries are checked and whether the globals show any timing.
static timing_gates_file first, again;

static int fuzz_setup(std::string *input) {
  const char *home = data_dir(0);
  if (!home) return 0;
  *input = std::string(home) + "fuzz/input";
  path_make_folders(input->c_str());
  track_dir = "fuzz";
  return 1;
}

static int parse_file(const char *name, timing_gates_file *out) {
  vfile *f = vfile_open(name, "rb");
  if (!f) abort();
  int stands = timing_gates_parse(f, out);
  vfile_close(f);
  return stands;
}

static void check_limits(const timing_gates_file *t, int stands) {
  if (t->starting_gate_count < 0 || t->starting_gate_count > starting_gate_max) abort();
  if (t->checkpoint_count < 0 || t->checkpoint_count > checkpoint_max) abort();
  if (t->first_lap_gates < 0 || t->first_lap_gates > lap_entry_max) abort();
  if (t->lap_gates < 0 || t->lap_gates > lap_entry_max) abort();
  if (t->first_lap_sections > t->first_lap_gates || t->lap_sections > t->lap_gates) abort();
  if (!stands) return;
  for (int32_t i = 0; i < t->first_lap_gates + t->lap_gates; i++) {
    int32_t e = t->lap_sequence[i];
    // An entry is a checkpoint index, with lap_entry_no_section added to it or not, so the
    // quotient must be 0 or 1 and the remainder a valid index. With 5 checkpoints, 4 and
    // lap_entry_no_section + 4 pass, and 5 aborts. Negatives are tested first because C++ division
    // truncates toward zero: a small one would give quotient 0 and a negative remainder, and pass.
    if (e < 0 || e / lap_entry_no_section > 1 || e % lap_entry_no_section >= t->checkpoint_count) abort();
  }
}

// The globals as the loader leaves them after reading t.
static void globals_set(timing_gates_file *t, int stands) {
  starting_gate_count = t->starting_gate_count;
  memcpy(starting_gate_pos, t->starting_gate_pos, sizeof starting_gate_pos);
  memcpy(starting_gate_heading, t->starting_gate_heading, sizeof starting_gate_heading);
  // These two pointers borrow t's arrays rather than copy them, so t must outlive their use.
  checkpoints = stands ? t->checkpoints : nullptr;
  lap_sequence = stands ? t->lap_sequence : nullptr;
  checkpoint_count = stands ? t->checkpoint_count : 0;
  first_lap_gates = stands ? t->first_lap_gates : 0;
  lap_gates = stands ? t->lap_gates : 0;
  first_lap_sections = stands ? t->first_lap_sections : 0;
  lap_sections = stands ? t->lap_sections : 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static std::string input;
  if (input.empty() && !fuzz_setup(&input)) return 0;
  FILE *f = fopen(input.c_str(), "wb");
  if (!f) return 0;
  fwrite(data, 1, size, f);
  fclose(f);
  int stands = parse_file("@fuzz/input", &first);
  check_limits(&first, stands);
  globals_set(&first, stands);
  if (!timing_gates_save()) abort();
  // The second parse must agree on stands before the checkpoint and lap counts are worth
  // comparing.
  if (parse_file("@fuzz/timing_gates", &again) != stands) abort();
  if (again.starting_gate_count != first.starting_gate_count) abort();
  if (stands) {
    if (again.checkpoint_count != first.checkpoint_count || again.first_lap_gates != first.first_lap_gates ||
        again.lap_gates != first.lap_gates || again.first_lap_sections != first.first_lap_sections ||
        again.lap_sections != first.lap_sections)
      abort();
    size_t entries = (size_t)(first.first_lap_gates + first.lap_gates);
    if (memcmp(again.lap_sequence, first.lap_sequence, sizeof(int32_t) * entries) != 0) abort();
  }
  // Passing 0 for stands clears the checkpoint and lap pointers and counts, so the next input
  // starts with no timing published.
  globals_set(&again, 0);
  return 0;
}
