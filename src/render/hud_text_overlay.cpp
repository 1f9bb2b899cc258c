// The text overlay's lines under the results board: frame rate, race clock, ping,
// render statistics and the newest console lines.
#include <cstdarg>
#include <cstdio>

#include "data/config.h"
#include "data/console.h"
#include "data/terrain.h"
#include "render/hud.h"
#include "render/model_draw.h"
#include "render/scene.h"
#include "render/shaders.h"
#include "sim/net_race_state.h"
#include "sim/physics_world.h"

// Builds the overlay's lines as plain text, top to bottom, for the drawing code to print. Every
// line goes through line_add, which cuts it to hud_line_size and silently drops it once the list
// is full, so what is added last is lost first. Making the lines also changes shared state: it
// restarts the frame-time extremes and raises the statistics' maxima, so each call starts a new
// measuring interval.
static void line_add(hud_overlay_lines *out, const char *format, ...) {
  if (out->count >= hud_overlay_max_lines) return;
  va_list args;
  va_start(args, format);
  vsnprintf(out->lines[out->count++], hud_line_size, format, args);
  va_end(args);
}

// The slowest frame since the last overlay as a rate; no frame yet reads as 0.
static int32_t frames_per_second(void) {
  return frame_time_max > 0 ? (int32_t)(1.0 / frame_time_max) : 0;
}

// At 128 ticks a second, 64 ticks give 500 ms.
static int32_t milliseconds(int64_t ticks) { return (int32_t)((double)ticks * tick_seconds * 1000); }

static void stat_line_add(hud_overlay_lines *out, const char *label, int32_t index, int32_t value) {
  line_add(out, "%s - %d max=%d", label, value, render_stats_max[index]);
}

static void render_stats_add(hud_overlay_lines *out) {
  // The order must match the render_stat_ indices, because the loop stores maxima by position
  // while the lines below look them up by name. Vertices have a maximum but no line.
  const int32_t current[render_stat_count] = {
      shader_changes,        texture_changes,           billboards_drawn,
      model_stats.vertices,  model_stats.triangles,     track_terrain->ground_quads,
      track_terrain->ground_triangles,
  };
  // Maxima are raised before any line is made, so a printed value never exceeds its max.
  for (int i = 0; i < render_stat_count; i++)
    if (current[i] > render_stats_max[i]) render_stats_max[i] = current[i];
  stat_line_add(out, "Ground polygons", render_stat_ground_triangles, track_terrain->ground_triangles);
  stat_line_add(out, "Model polygons", render_stat_model_triangles, model_stats.triangles);
  stat_line_add(out, "Billboards", render_stat_billboards, billboards_drawn);
  stat_line_add(out, "Decals", render_stat_ground_quads, track_terrain->ground_quads);
  stat_line_add(out, "Texture Changes", render_stat_texture_changes, texture_changes);
  stat_line_add(out, "Shader Changes", render_stat_shader_changes, shader_changes);
}

void hud_overlay_lines_make(hud_overlay_lines *out) {
  out->count = 0;
  // Read before the reset below, which would turn the rate into 0. The reset happens even with
  // draw_fps off, so turning it on shows no old slow frame.
  int32_t fps = frames_per_second();
  frame_time_min = 1.0;
  frame_time_max = 0;
  if (draw_fps) line_add(out, "FPS - %d", fps);
  if (draw_time) {
    int32_t ticks = race_current_tick - race_start_tick;
    char time[32];
    hud_format_tenths(time, sizeof time, (ticks > 0 ? ticks : 0) * (double)tick_seconds);
    line_add(out, "Time - %s ", time);
  }
  if (draw_ping && net_socket != -1 && net_client_slot >= 0 && net_client_slot < race_slot_count)
    line_add(out, "Ping - %dms (%dms offset)", milliseconds(net_slot_ping[net_client_slot]),
             milliseconds((int64_t)net_server_clock - race_current_tick));
  if (render_stats_on) render_stats_add(out);
  // Counts down so the oldest of the overlay_count lines comes first. write_index is one past the
  // newest line; with write_index 2 and i 5 the remainder is -3, and adding console_line_count
  // wraps it to the ring's end.
  for (int32_t i = console_lines.overlay_count; i >= 1; i--) {
    int32_t k = (console_lines.write_index - i) % console_line_count;
    if (k < 0) k += console_line_count;
    line_add(out, "%s", console_lines.lines[k]);
  }
}
