// Compiles and links the five GLSL programs at start-up, logging what the driver says
// about each. One program that fails releases them all and turns the shader flags
// off, so every part is then drawn by the fixed-function pipeline.
#include <initializer_list>
#include <string>

#include "platform/vemo.h"
#include "render/shaders.h"

// Slot SHADER_FIXED keeps zero handles, since shader_program_build refuses it. The -1 marks an
// envmat location not yet looked up; shader_set_envmat queries it on first use.
shader_program shader_programs[SHADER_SLOTS] = {
    {0, 0, 0, -1}, {0, 0, 0, -1}, {0, 0, 0, -1}, {0, 0, 0, -1}, {0, 0, 0, -1}, {0, 0, 0, -1}};

// Safe to repeat: zero handles are skipped, so a half-built or empty slot can be released too.
// Resetting the location matters because it belongs to one linked program.
static void slot_release(shader_program *p) {
  if (p->program && p->vertex) gl_ext_procs.glDetachObjectARB(p->program, p->vertex);
  if (p->program && p->fragment) gl_ext_procs.glDetachObjectARB(p->program, p->fragment);
  for (GLhandleARB object : {p->vertex, p->fragment, p->program})
    if (object) gl_ext_procs.glDeleteObjectARB(object);
  *p = {0, 0, 0, -1};
}

// The piece list must end in a null pointer; the lit vertex stage, for example, has three pieces
// before it and gives 3.
static int pieces_count(const char *const *pieces) {
  int count = 0;
  while (pieces[count]) count++;
  return count;
}

// Logs the object's info log when the driver wrote one; returns its status.
static int object_status(GLhandleARB object, GLenum status_name, const char *what, const char *name) {
  GLint length = 0;
  gl_ext_procs.glGetObjectParameterivARB(object, GL_OBJECT_INFO_LOG_LENGTH_ARB, &length);
  // The length includes the terminating null, so a length of 1 is an empty log; the test of
  // text[0] keeps it out of the output.
  if (length > 0) {
    std::string text((size_t)length, '\0');
    gl_ext_procs.glGetInfoLogARB(object, length, nullptr, text.data());
    if (text[0]) vemo_log("%s for %s:\n%s\n", what, name, text.c_str());
  }
  GLint status = 0;
  gl_ext_procs.glGetObjectParameterivARB(object, status_name, &status);
  return status != 0;
}

static int shader_compile(GLhandleARB shader, const char *what, const char *name) {
  gl_ext_procs.glCompileShaderARB(shader);
  return object_status(shader, GL_OBJECT_COMPILE_STATUS_ARB, what, name);
}

// Returns 1 once the slot holds a linked program. The fragment shader is not compiled if the
// vertex shader fails, so only the first failure is logged.
int shader_program_build(int slot, const char *const *vertex_pieces,
                         const char *const *fragment_pieces, const char *name) {
  if (slot <= SHADER_FIXED || slot >= SHADER_SLOTS) return 0;
  shader_program *p = &shader_programs[slot];
  slot_release(p);
  p->vertex = gl_ext_procs.glCreateShaderObjectARB(GL_VERTEX_SHADER_ARB);
  p->fragment = gl_ext_procs.glCreateShaderObjectARB(GL_FRAGMENT_SHADER_ARB);
  gl_ext_procs.glShaderSourceARB(p->vertex, pieces_count(vertex_pieces),
                                 (const GLcharARB **)vertex_pieces, nullptr);
  gl_ext_procs.glShaderSourceARB(p->fragment, pieces_count(fragment_pieces),
                                 (const GLcharARB **)fragment_pieces, nullptr);
  int built = shader_compile(p->vertex, "vertex shader status", name) &&
              shader_compile(p->fragment, "fragment shader status", name);
  if (built) {
    p->program = gl_ext_procs.glCreateProgramObjectARB();
    gl_ext_procs.glAttachObjectARB(p->program, p->vertex);
    gl_ext_procs.glAttachObjectARB(p->program, p->fragment);
    gl_ext_procs.glLinkProgramARB(p->program);
    built = object_status(p->program, GL_OBJECT_LINK_STATUS_ARB, "link status", name);
  }
  // This empties every slot, including programs built earlier, not just this one.
  if (!built) shaders_free();
  return built;
}

// glUniform1iARB acts on the program in use, so the slot is bound first. The value stays with the
// program, so setting it once after linking is enough.
static void sampler_set(int slot, const char *name, int unit) {
  shader_use(slot);
  GLint location = gl_ext_procs.glGetUniformLocationARB(shader_programs[slot].program, name);
  if (location != -1) gl_ext_procs.glUniform1iARB(location, unit);
  shader_use(SHADER_FIXED);
}

int shaders_init(void) {
  if (!gl_use_shaders || !gl_use_vertex_shader) return 0;
  shaders_free();
  for (int slot = SHADER_LIT; slot < SHADER_SLOTS; slot++) {
    const shader_program_source *source = &shader_program_sources[slot];
    if (!shader_program_build(slot, source->vertex, source->fragment, source->name)) {
      gl_use_shaders = 0;
      gl_use_vertex_shader = 0;
      return 0;
    }
  }
  // These units must match those shader_use.cpp binds: normal map on 1, specular map on 2. The
  // base sampler keeps its default, unit 0.
  sampler_set(SHADER_NORM_LIT, "nmap", 1);
  sampler_set(SHADER_NORM_ENV, "nmap", 1);
  sampler_set(SHADER_NORM_SPEC_LIT, "nmap", 1);
  sampler_set(SHADER_NORM_SPEC_LIT, "smap", 2);
  return 1;
}

void shaders_free(void) {
  // Must precede the release: shader_use reads the current slot's handle to decide whether to
  // unbind, and a handle already zeroed would make it skip the call.
  shader_use(SHADER_FIXED);
  for (shader_program &p : shader_programs) slot_release(&p);
}
