// A definition's suspension and gearing in the units the setup menus show.
#include <cmath>

#include "sim/bike.h"

static float bike_info_between(const float range[2], float x) {
  x = std::isnan(x) ? 0 : x < 0 ? 0 : x > 1 ? 1 : x;
  return range[0] + x * (range[1] - range[0]);
}

// lbf/ft of both legs to kgf/mm of one leg.
float bike_info_fork_spring_kgmm(const bike_info *info, float x) {
  return static_cast<float>(bike_info_between(info->fork_spring, x) * 0.0007440819724087572);
}

float bike_info_fork_preload_mm(const bike_info *info, float x) {
  return static_cast<float>(bike_info_between(info->fork_preload, x) * 304.8);
}

float bike_info_fork_oil_mm(const bike_info *info, float x) {
  return static_cast<float>(bike_info_between(info->fork_oil, x) * 304.8);
}

// lbf/ft to kgf/mm.
float bike_info_shock_spring_kgmm(const bike_info *info, float x) {
  return static_cast<float>(bike_info_between(info->shock_spring, x) * 0.0014881639448175144);
}

float bike_info_shock_preload_mm(const bike_info *info, float x) {
  return static_cast<float>(bike_info_between(info->shock_preload, x) * 304.8);
}

float bike_info_front_sprocket(const bike_info *info) { return info->countershaft_teeth; }

float bike_info_rear_sprocket(const bike_info *info) { return info->rear_sprocket_teeth; }
