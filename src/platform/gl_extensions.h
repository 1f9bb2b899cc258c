// What the OpenGL driver offers: the capability flags and driver facts that every
// drawing module asks instead of the driver, and the extension entry points they call.
// Read once per context by gl_load_extensions; before that, or when no context is
// current, everything says "none" and the resource caches work without uploading.
#pragma once

#include <GL/gl.h>

// Capability flags, 0 = no. The "use" flags may be cleared afterwards by the graphics
// settings, and gl_use_shaders also when the shader programs fail to build.
extern int gl_context_present;      // a GL context was current when the extensions were read
extern int gl_has_multitexture;     // "GL_ARB_multitexture"
extern int gl_use_vertex_shader;    // "GL_ARB_vertex_shader"
extern int gl_use_shaders;          // "GL_ARB_fragment_shader": drawing uses the shader programs
extern int gl_use_generate_mipmap;  // "GL_SGIS_generate_mipmap"
extern int gl_use_fbo;              // "GL_EXT_framebuffer_object"
extern int gl_texture_units;        // GL_MAX_TEXTURE_UNITS_ARB with multitexture, else 1

// The driver's own strings, each "NULL" when the driver gives none.
struct gl_driver_strings {
  const char *vendor;
  const char *renderer;
  const char *version;
  const char *extensions;
};
extern gl_driver_strings gl_strings;

// The extension entry points the renderer calls, by their standard names. Each group
// is fetched only when its extension is present, so a missing one is null; callers
// still test the flags above, never the pointers.
struct gl_ext_proc_table {
  // GL_ARB_multitexture
  PFNGLACTIVETEXTUREARBPROC glActiveTextureARB;
  PFNGLCLIENTACTIVETEXTUREARBPROC glClientActiveTextureARB;
  PFNGLMULTITEXCOORD3FVARBPROC glMultiTexCoord3fvARB;
  // GL_EXT_framebuffer_object
  PFNGLGENFRAMEBUFFERSEXTPROC glGenFramebuffersEXT;
  PFNGLBINDFRAMEBUFFEREXTPROC glBindFramebufferEXT;
  PFNGLFRAMEBUFFERTEXTURE2DEXTPROC glFramebufferTexture2DEXT;
  PFNGLCHECKFRAMEBUFFERSTATUSEXTPROC glCheckFramebufferStatusEXT;
  PFNGLDELETEFRAMEBUFFERSEXTPROC glDeleteFramebuffersEXT;
  PFNGLGENERATEMIPMAPEXTPROC glGenerateMipmapEXT;
  // GL_ARB_shader_objects, fetched with the two shader extensions
  PFNGLCREATESHADEROBJECTARBPROC glCreateShaderObjectARB;
  PFNGLSHADERSOURCEARBPROC glShaderSourceARB;
  PFNGLCOMPILESHADERARBPROC glCompileShaderARB;
  PFNGLCREATEPROGRAMOBJECTARBPROC glCreateProgramObjectARB;
  PFNGLATTACHOBJECTARBPROC glAttachObjectARB;
  PFNGLLINKPROGRAMARBPROC glLinkProgramARB;
  PFNGLGETOBJECTPARAMETERIVARBPROC glGetObjectParameterivARB;
  PFNGLGETINFOLOGARBPROC glGetInfoLogARB;
  PFNGLDETACHOBJECTARBPROC glDetachObjectARB;
  PFNGLDELETEOBJECTARBPROC glDeleteObjectARB;
  PFNGLUSEPROGRAMOBJECTARBPROC glUseProgramObjectARB;
  PFNGLGETUNIFORMLOCATIONARBPROC glGetUniformLocationARB;
  PFNGLUNIFORM1IARBPROC glUniform1iARB;
  PFNGLUNIFORMMATRIX3FVARBPROC glUniformMatrix3fvARB;
};
extern gl_ext_proc_table gl_ext_procs;

// Fills the flags, strings, texture units and entry points from the current context;
// with none current, sets them all to "none" and gl_context_present to 0. Logs
// "%d texture units\n" when multitexture is present.
void gl_load_extensions(void);
// 1 when name occurs in the space-separated extensions list as a whole word; a null
// list holds none.
int gl_extension_present(const char *extensions, const char *name);
