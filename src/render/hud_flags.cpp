// What the HUD reads of other modules that keep it elsewhere: the frame loop sets the
// frame-time extremes (and the console the statistics toggle), the network client
// the pings and the server's clock. draw_fps, draw_time, draw_ping and "Lean
// Indicator" are settings of "@config".
#include "render/hud.h"

double frame_time_min = 1.0;
double frame_time_max;
int32_t render_stats_on;
int32_t render_stats_max[render_stat_count];
int32_t net_slot_ping[race_slot_count];
int32_t net_server_clock;
