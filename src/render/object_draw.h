// Drawing the track's statues (the starting-gate pieces among them) in the two passes
// the bikes use: a lit textured pass with the optional normal and specular maps, then
// an additive environment pass for the models with reflective meshes. The billboards
// are drawn by the scene renderer's sorted billboard pass.
#pragma once

#include "data/track_objects.h"

// 1 when the statue is near enough to the eye to be drawn at detail m (0..100): with m
// 10 or less, within 20 m^2 feet; above 10 at any distance.
int statue_within_detail(const statue *s, const float eye[3], float detail);
// 1 when the statue takes part in the pass: it has a model and, for the environment
// pass, the model has reflective meshes.
int statue_in_pass(const statue *s, int environment);

// One statue at its place and orientation, its model at the level of detail the eye
// calls for; environment selects the reflective meshes.
void statue_draw(const statue *s, const float eye[3], int environment);
// Every statue, both passes, in array order; binds only on change, counting them in
// texture_changes. Leaves blending and lighting off and the fixed pipeline on.
void statues_draw(const float eye[3]);
