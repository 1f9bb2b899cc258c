// Feeds bytes as a track's lines file of three rows: whatever it says, every row
// keeps at most its 45 slots, a slot holds points exactly when its count says so,
// the counters stay within their ceilings, what is saved reads back the same, and
// thinning and eviction stay inside the rows.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "data/data_dirs.h"
#include "data/track.h"
#include "sim/lines.h"

enum { fuzz_rows = 3 };

static void check_limits(void) {
  for (int32_t r = 0; r < lines_db_rows; r++)
    for (const line_slot &slot : lines_db[r]) {
      if ((slot.point_count > 0) != (slot.points != nullptr)) abort();
      if (slot.point_count < 0) abort();
      if (slot.uses < 0 || slot.uses > lines_counter_max || slot.failures < 0 || slot.failures > lines_counter_max)
        abort();
      if (slot.section_sum > lines_sum_max || slot.two_section_sum > lines_sum_max) abort();
      if (slot.point_count > 0 && (slot.line_id <= 0 || slot.line_id > line_id_counter)) abort();
    }
}

static int all_finite(void) {
  for (int32_t r = 0; r < lines_db_rows; r++)
    for (const line_slot &slot : lines_db[r])
      for (int32_t i = 0; i < slot.point_count; i++) {
        const line_point &p = slot.points[i];
        if (!std::isfinite(p.position[0]) || !std::isfinite(p.position[1]) || !std::isfinite(p.position[2]) ||
            !std::isfinite(p.speed) || !std::isfinite(p.lean))
          return 0;
      }
  return 1;
}

// The nine counters of every slot in use, row by row.
static std::vector<int32_t> counters(void) {
  std::vector<int32_t> out;
  for (int32_t r = 0; r < lines_db_rows; r++) {
    out.push_back(-1);
    for (const line_slot &slot : lines_db[r])
      if (slot.point_count > 0)
        out.insert(out.end(), {slot.point_count, slot.section_ticks, slot.two_section_ticks, slot.uses,
                               slot.best_section_ticks, slot.best_two_section_ticks, slot.section_sum,
                               slot.two_section_sum, slot.failures});
  }
  return out;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static std::string path;
  if (path.empty()) {
    const char *home = data_dir(0);
    if (!home) return 0;
    path_make_folders((std::string(home) + "fuzz/").c_str());
    path = std::string(home) + "fuzz/lines_novice";
    track_dir = "fuzz";
  }
  FILE *f = fopen(path.c_str(), "wb");
  if (!f) return 0;
  fwrite(data, 1, size, f);
  fclose(f);
  first_lap_sections = 1;
  lap_sections = fuzz_rows - 1;
  lines_create(fuzz_rows);
  lines_load(0);
  check_limits();
  if (all_finite()) {
    std::vector<int32_t> loaded = counters();
    lines_save("lines_amateur");
    lines_db_empty();
    lines_load(1);
    if (counters() != loaded) abort();
  }
  lines_prune();
  check_limits();
  for (int32_t r = 0; r < fuzz_rows; r++) {
    int32_t evict = lines_pick_evict_slot(r);
    if (evict < -1 || evict >= lines_row_slots) abort();
  }
  lines_free();
  return 0;
}
