// The published camera of the last drawn view.
#include "render/camera_globals.h"

float camera_eye[3];
float camera_rot[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
float camera_velocity[3];
