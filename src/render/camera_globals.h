// The camera of the last drawn view, as the engine sound and the models' level of
// detail read it. camera_eye is declared with the model drawing that measures from it.
#pragma once

#include "render/model_draw.h"

// Row-major 3 x 3: columns are the right (0, 3, 6), up (1, 4, 7) and back (2, 5, 8)
// axes in world coordinates; the camera looks along minus the back axis.
extern float camera_rot[9];
// Camera velocity, ft/s, set by the camera builders for the Doppler shift.
extern float camera_velocity[3];
