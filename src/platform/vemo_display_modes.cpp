// The layer's rules for display modes: which modes are listed (five colour depths,
// each size and depth once, the desktop mode first) and which listed mode a
// fullscreen request gets.
#include "platform/vemo.h"
#include "platform/vemo_window.h"

// Builds the list of display modes on offer and picks from it the size for a fullscreen request.
// vemo_display_modes_fill writes the rows and ends them with a zero row, which is where
// vemo_display_mode_choose stops its walk. Modes with an unlisted colour depth are logged and left
// out.
static int depth_listed(int32_t bits) {
  return bits == 8 || bits == 15 || bits == 16 || bits == 24 || bits == 32;
}

static int already_listed(const vemo_display_mode *rows, int32_t listed, const vemo_display_mode_found *mode) {
  for (int32_t i = 0; i < listed; i++)
    if (rows[i].width == mode->width && rows[i].height == mode->height && rows[i].bits == mode->bits) return 1;
  return 0;
}

// The caller provides rows with space for count + 2 entries: the registry mode, the found modes
// and the ending zero row.
int vemo_display_modes_fill(vemo_display_mode *rows, const vemo_display_mode_found *registry,
                            const vemo_display_mode_found *found, int32_t count) {
  int32_t listed = 0;
  if (registry) {
    const vemo_display_mode_found *m = registry;
    if (depth_listed(m->bits)) {
      rows[listed++] = {m->width, m->height, m->bits};
      vemo_log("Registry mode is %dx%dx%d@%dhz\n", m->width, m->height, m->bits, m->hz);
    } else {
      vemo_log("Registry mode is %dx%dx%d@%dhz (ignored)\n", m->width, m->height, m->bits, m->hz);
    }
  }
  for (int32_t i = 0; i < count; i++) {
    const vemo_display_mode_found *m = &found[i];
    if (!depth_listed(m->bits)) {
      vemo_log("Found mode %dx%dx%d@%dhz (ignored)\n", m->width, m->height, m->bits, m->hz);
      continue;
    }
    // The refresh rate isn't compared, so 800x600x16 at 60 and at 75 Hz takes one row.
    if (already_listed(rows, listed, m)) continue;
    rows[listed++] = {m->width, m->height, m->bits};
    vemo_log("Found mode %dx%dx%d@%dhz\n", m->width, m->height, m->bits, m->hz);
  }
  rows[listed] = {0, 0, 0};
  return listed;
}

void vemo_display_mode_choose(const vemo_display_mode *list, int32_t width, int32_t height,
                              int32_t desktop_width, int32_t desktop_height, int32_t *chosen_width,
                              int32_t *chosen_height) {
  // The fitting mode with the smallest width plus height wins, the earlier one on a tie: for
  // 800x600, 1024x768 (1792) beats 1280x720 (2000). A null list or no fit yields the desktop size.
  const vemo_display_mode *best = nullptr;
  for (const vemo_display_mode *m = list; m && m->width != 0; m++)
    if (m->width >= width && m->height >= height &&
        (!best || m->width + m->height < best->width + best->height))
      best = m;
  *chosen_width = best ? best->width : desktop_width;
  *chosen_height = best ? best->height : desktop_height;
}
