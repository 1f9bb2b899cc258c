// The five GLSL programs that bike, statue and terrain drawing select per part, and
// the one switch between them and the fixed-function pipeline. The programs read the
// fixed-function state (light 0, the front material, fog), so a part is drawn the same
// way whichever pipeline is on. Texture units 1 and 2 carry the normal and specular
// maps; they belong to this module, which empties them when the fixed pipeline returns.
#pragma once

#include "platform/gl_extensions.h"

// Program slots; slot 0 is the fixed-function pipeline.
#define SHADER_FIXED 0
#define SHADER_LIT 1            // "lit": lit textured parts without a normal map
#define SHADER_ENV 2            // "env": environment (reflection) pass without a normal map
#define SHADER_NORM_LIT 3       // "norm_lit": lit parts with a normal map
#define SHADER_NORM_ENV 4       // "norm_env": environment pass with a normal map
#define SHADER_NORM_SPEC_LIT 5  // "norm_spec_lit": lit parts with normal and specular maps
#define SHADER_SLOTS 6

struct shader_program {
  GLhandleARB program;    // the linked program; 0 = none (always 0 in slot 0)
  GLhandleARB vertex;     // its vertex shader object
  GLhandleARB fragment;   // its fragment shader object
  GLint envmat_location;  // "envmat" in the environment programs; -1 until looked up
};

// GLSL text of one program, in pieces compiled together as one source per stage.
struct shader_program_source {
  const char *name;         // "lit", "env", ... for the log
  const char *vertex[5];    // null-ended pieces
  const char *fragment[5];  // null-ended pieces
};

extern shader_program shader_programs[SHADER_SLOTS];
extern const shader_program_source shader_program_sources[SHADER_SLOTS];  // slot 0 empty
extern int shader_current_slot;  // the slot bound now
extern int shader_changes;       // program switches, for the render statistics

// Builds the five programs when both shader flags are on; 1 on success. On a failure
// every program is released and the shader flags are cleared, so drawing stays on the
// fixed-function pipeline.
int shaders_init(void);
// Builds one program into slot; 1 on success, else every slot is released and 0.
int shader_program_build(int slot, const char *const *vertex_pieces,
                         const char *const *fragment_pieces, const char *name);
// Detaches and deletes every slot's objects, after returning to the fixed pipeline.
void shaders_free(void);

// Binds slot 0..5; other slots and the current one bind nothing. Slot 0 always
// empties and disables the map units, so the fixed pipeline never draws with a map.
void shader_use(int slot);
// Uploads the camera rotation (row-major, its columns the camera's right, up and back
// axes in the world) to "envmat" of the two environment programs; ends on slot 0.
void shader_set_envmat(const float *rot);
// The program handle of slot 1..5, else 0.
GLhandleARB shader_program_handle(int slot);

// The lit program for the maps of a part: normal and specular maps 5, a normal map 3,
// else 1. A specular map without a normal map is drawn as no map at all, since slot 5
// would light it with the empty normal-map unit.
int shader_slot_lit(int has_normal_map, int has_specular_map);
// The environment program: 4 with a normal map, else 2.
int shader_slot_env(int has_normal_map);
// With shader programs on: binds a part's maps for the lit pass (normal map on unit 1,
// specular map on unit 2 only with a normal map and enough units), leaves unit 0
// active and selects the lit program for what is bound. Binds only on change; returns
// the binds made. Without shader programs it does nothing.
int shader_maps_use_lit(GLuint normal_map, GLuint specular_map);
// The same for the environment pass: the normal map on unit 1, unit 2 emptied, and
// the environment program for it.
int shader_maps_use_env(GLuint normal_map);
