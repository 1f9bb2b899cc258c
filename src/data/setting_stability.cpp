// The "Stability" slider: one value that moves twelve stability settings along a
// table of six presets, from loose (0) to steady (100).
#include "data/config.h"

enum { stability_stages = 6 };

struct stability_row {
  setting_real *setting;            // the setting the row drives
  float stage[stability_stages];    // its value at each preset
};

static const stability_row stability_presets[] = {
    {&setting_leveling, {20, 20, 20, 20, 20, 20}},
    {&setting_roll_damping, {40, 50, 60, 70, 75, 80}},
    {&setting_roll_limit_angle, {90, 45, 45, 40, 35, 35}},
    {&setting_roll_limit_factor, {0, 5, 10, 32, 32, 32}},
    {&setting_steering_damping, {45, 45, 45, 45, 45, 45}},
    {&setting_steering_strength, {75, 75, 75, 75, 75, 75}},
    {&setting_max_steering_force, {400, 400, 400, 400, 400, 400}},
    {&setting_direct_steering, {1, 1, 1, 1, 1, 0}},
    {&setting_slow_damping_speed, {40, 40, 40, 40, 40, 40}},
    {&setting_slow_damping_factor, {1, 1, 1.5f, 2, 2, 2}},
    {&setting_land_damping_falloff, {0, 0.125f, 0.25f, 0.25f, 0.25f, 0.25f}},
    {&setting_land_damping_factor, {1, 1.5f, 2, 2, 2, 2}},
};

int stability_apply_preset(int stability) {
  long double position = (long double)stability * 5 * 0.01;
  if (position < 0) position = 0;
  if (position > stability_stages - 1) position = stability_stages - 1;
  int row = (int)position;
  if (row > stability_stages - 2) row = stability_stages - 2;
  long double fraction = position - row;
  // The presets are set as they are, past the settings' own bounds if need be.
  for (const stability_row &preset : stability_presets) {
    long double low = preset.stage[row], high = preset.stage[row + 1];
    preset.setting->value = (double)(low + fraction * (high - low));
  }
  return row;
}
