// Detail choice: far from the camera a model is drawn by one of its lower-detail
// variants, chosen by a squared distance so no square root is taken per draw.
#include <cmath>

#include "data/model.h"

float model_lod_scale = 1.0f;
float model_lod_bias = 0.0f;

// Variants are walked in digit order; variant n takes over from 2^n feet (scaled and
// biased), and a variant whose threshold the bias has pushed to zero is always taken.
model *model_choose_lod(model *m, const float position[3], const float eye[3]) {
  float dx = position[0] - eye[0], dy = position[1] - eye[1], dz = position[2] - eye[2];
  float distance_squared = (dx * dx + dy * dy + dz * dz) * model_lod_scale * model_lod_scale;
  model *chosen = m;
  for (model *variant = m->next_lod; variant; variant = variant->next_lod) {
    float threshold = std::ldexp(1.0f, variant->lod_index) - model_lod_bias;
    if (threshold > 0 && distance_squared < threshold * threshold) break;
    chosen = variant;
  }
  return chosen;
}
