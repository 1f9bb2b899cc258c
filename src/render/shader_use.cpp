// Switching between the programs and the fixed pipeline, the environment matrix, and
// the map units. Units 1 and 2 are bound only through the map binders below, which
// remember what they hold, so returning to the fixed pipeline can empty them: a map
// left enabled there would tint everything drawn afterwards.
#include <initializer_list>

#include "render/shaders.h"

int shader_current_slot;
int shader_changes;

static GLuint unit_maps[3];  // the map on units 1 and 2 (0: empty and disabled)

// Puts a map on unit 1 or 2 with texturing enabled, or empties and disables the unit
// for 0, leaving that unit active; 1 when it changed.
static int unit_bind(int unit, GLuint texture) {
  if (unit_maps[unit] == texture) return 0;
  gl_ext_procs.glActiveTextureARB(GL_TEXTURE0_ARB + unit);
  if (texture)
    glEnable(GL_TEXTURE_2D);
  else
    glDisable(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, texture);
  unit_maps[unit] = texture;
  return 1;
}

static int units_bind(GLuint normal_map, GLuint specular_map) {
  int binds = unit_bind(2, specular_map) + unit_bind(1, normal_map);
  if (binds) gl_ext_procs.glActiveTextureARB(GL_TEXTURE0_ARB);
  return binds;
}

void shader_use(int slot) {
  if (slot < SHADER_FIXED || slot >= SHADER_SLOTS) return;
  if (slot == SHADER_FIXED) units_bind(0, 0);
  if (slot == shader_current_slot) return;
  GLhandleARB bound = shader_programs[shader_current_slot].program;
  GLhandleARB program = shader_programs[slot].program;
  shader_current_slot = slot;
  // Without programs (none built, or no context) program 0 is bound already.
  if (bound || program) gl_ext_procs.glUseProgramObjectARB(program);
  shader_changes++;
}

void shader_set_envmat(const float *rot) {
  float columns[9];
  for (int row = 0; row < 3; row++)
    for (int column = 0; column < 3; column++) columns[column * 3 + row] = rot[row * 3 + column];
  for (int slot : {SHADER_ENV, SHADER_NORM_ENV}) {
    shader_program *p = &shader_programs[slot];
    if (!p->program) continue;
    shader_use(slot);
    if (p->envmat_location == -1)
      p->envmat_location = gl_ext_procs.glGetUniformLocationARB(p->program, "envmat");
    if (p->envmat_location != -1) gl_ext_procs.glUniformMatrix3fvARB(p->envmat_location, 1, GL_FALSE, columns);
  }
  shader_use(SHADER_FIXED);
}

GLhandleARB shader_program_handle(int slot) {
  return slot > SHADER_FIXED && slot < SHADER_SLOTS ? shader_programs[slot].program : 0;
}

int shader_slot_lit(int has_normal_map, int has_specular_map) {
  if (has_normal_map && has_specular_map) return SHADER_NORM_SPEC_LIT;
  return has_normal_map ? SHADER_NORM_LIT : SHADER_LIT;
}

int shader_slot_env(int has_normal_map) { return has_normal_map ? SHADER_NORM_ENV : SHADER_ENV; }

int shader_maps_use_lit(GLuint normal_map, GLuint specular_map) {
  if (!gl_use_shaders) return 0;
  GLuint normal = gl_texture_units > 1 ? normal_map : 0;
  GLuint specular = normal && gl_texture_units > 2 ? specular_map : 0;
  int binds = units_bind(normal, specular);
  shader_use(shader_slot_lit(normal != 0, specular != 0));
  return binds;
}

int shader_maps_use_env(GLuint normal_map) {
  if (!gl_use_shaders) return 0;
  GLuint normal = gl_texture_units > 1 ? normal_map : 0;
  int binds = units_bind(normal, 0);
  shader_use(shader_slot_env(normal != 0));
  return binds;
}
