// Reads what the current OpenGL context offers and fetches the extension entry points
// through SDL. SDL's lookup answers even for names the driver lacks, so an entry point
// is fetched only when its extension is listed.
#include "platform/gl_extensions.h"

#include <SDL.h>

#include <cstring>

#include "platform/vemo.h"

// Holds the OpenGL capabilities as globals and fills them in one pass. gl_load_extensions looks
// for a current context, takes the driver's strings, turns the extension list into flags by
// whole-word search, and uses those flags to choose which tables of entry points to fetch. Each
// table pairs a name with its place in gl_ext_procs, so one loop serves them all. It has to run
// again after a context change, because every value describes the context that was current at the
// call.
int gl_context_present;
int gl_has_multitexture;
int gl_use_vertex_shader;
int gl_use_shaders;
int gl_use_generate_mipmap;
int gl_use_fbo;
int gl_texture_units = 1;
gl_driver_strings gl_strings = {"NULL", "NULL", "NULL", "NULL"};
gl_ext_proc_table gl_ext_procs;

struct proc_entry {
  const char *name;  // the standard name
  void **slot;       // its place in gl_ext_procs
};

// Makes the lookup name and the destination from one identifier, so the two cannot drift apart.
#define PROC(f) {#f, (void **)&gl_ext_procs.f}
static const proc_entry multitexture_procs[] = {
    PROC(glActiveTextureARB), PROC(glClientActiveTextureARB), PROC(glMultiTexCoord3fvARB)};
static const proc_entry framebuffer_procs[] = {
    PROC(glGenFramebuffersEXT),        PROC(glBindFramebufferEXT),    PROC(glFramebufferTexture2DEXT),
    PROC(glCheckFramebufferStatusEXT), PROC(glDeleteFramebuffersEXT), PROC(glGenerateMipmapEXT)};
static const proc_entry shader_procs[] = {
    PROC(glCreateShaderObjectARB), PROC(glShaderSourceARB),        PROC(glCompileShaderARB),
    PROC(glCreateProgramObjectARB), PROC(glAttachObjectARB),       PROC(glLinkProgramARB),
    PROC(glGetObjectParameterivARB), PROC(glGetInfoLogARB),        PROC(glDetachObjectARB),
    PROC(glDeleteObjectARB),       PROC(glUseProgramObjectARB),    PROC(glGetUniformLocationARB),
    PROC(glUniform1iARB),          PROC(glUniformMatrix3fvARB)};
#undef PROC

// The array size is deduced, so a table can grow without a count to update.
template <size_t n> static void procs_fetch(const proc_entry (&procs)[n]) {
  for (const proc_entry &proc : procs) *proc.slot = SDL_GL_GetProcAddress(proc.name);
}

int gl_extension_present(const char *extensions, const char *name) {
  size_t length = strlen(name);
  // An empty name would match everywhere and never move the search forward.
  if (!extensions || length == 0) return 0;
  // A name that is only the beginning or the end of a longer word is skipped.
  for (const char *at = strstr(extensions, name); at; at = strstr(at + length, name)) {
    // The test for the list's start comes first, so at[-1] is never read before the string.
    // Searching "GL_EXT_texture3D GL_EXT_texture" for "GL_EXT_texture" skips the first hit, which
    // is followed by "3", and accepts the second.
    int starts_word = at == extensions || at[-1] == ' ';
    int ends_word = at[length] == '\0' || at[length] == ' ';
    if (starts_word && ends_word) return 1;
  }
  return 0;
}

static const char *driver_string(GLenum name) {
  const char *text = (const char *)glGetString(name);
  return text ? text : "NULL";
}

void gl_load_extensions(void) {
  // Drops pointers fetched for an earlier context, which the new one may not refill.
  gl_ext_procs = {};
  gl_context_present = SDL_GL_GetCurrentContext() != nullptr;
  const char *extensions = nullptr;
  if (gl_context_present) {
    gl_strings = {driver_string(GL_VENDOR), driver_string(GL_RENDERER), driver_string(GL_VERSION),
                  driver_string(GL_EXTENSIONS)};
    // Kept apart from gl_strings, where a missing list has become the text "NULL"; here it stays
    // null and every flag below comes out 0.
    extensions = (const char *)glGetString(GL_EXTENSIONS);
  } else {
    gl_strings = {"NULL", "NULL", "NULL", "NULL"};
  }
  gl_use_generate_mipmap = gl_extension_present(extensions, "GL_SGIS_generate_mipmap");
  gl_use_fbo = gl_extension_present(extensions, "GL_EXT_framebuffer_object");
  gl_has_multitexture = gl_extension_present(extensions, "GL_ARB_multitexture");
  gl_use_shaders = gl_extension_present(extensions, "GL_ARB_fragment_shader");
  gl_use_vertex_shader = gl_extension_present(extensions, "GL_ARB_vertex_shader");

  gl_texture_units = 1;
  if (gl_has_multitexture) {
    // Starts at 1 so that a query that writes nothing still leaves a usable count.
    GLint units = 1;
    glGetIntegerv(GL_MAX_TEXTURE_UNITS_ARB, &units);
    gl_texture_units = units;
    vemo_log("%d texture units\n", gl_texture_units);
    procs_fetch(multitexture_procs);
  }
  if (gl_use_fbo) procs_fetch(framebuffer_procs);
  // The shader entry points serve both shader kinds, so one extension alone fetches none of them.
  if (gl_use_shaders && gl_use_vertex_shader) procs_fetch(shader_procs);
}
