// What the world renderer shares with the HUD, the menus and the statue drawing: the
// view's size and extents and the render counters. The translucent-bike opacity lives
// with the bike drawing that applies it.
#include "render/scene.h"

float view_extent_x = 1;
float view_extent_y = 0.75f;
int32_t view_width = 640;
int32_t view_height = 480;
int32_t billboards_drawn;
int32_t texture_changes;
int32_t flat_shading;
