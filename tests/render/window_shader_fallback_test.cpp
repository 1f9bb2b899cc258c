// A driver without the shader extensions: the flags stay off, nothing is built or
// bound, and the parts are drawn by the fixed pipeline.
#include "render/shaders.h"
#include "gl_window.h"

// Mesa reads the list of hidden extensions when the context is made; without them it
// reports OpenGL 1.5, which the window must still accept.
static const int extensions_hidden =
    setenv("MESA_EXTENSION_OVERRIDE", "-GL_ARB_vertex_shader -GL_ARB_fragment_shader", 1);

TEST_F(GlWindow, WithoutShaderExtensionsTheFixedPipelineDraws) {
  gl_load_extensions();
  EXPECT_EQ(gl_context_present, 1);
  EXPECT_EQ(gl_has_multitexture, 1);
  EXPECT_EQ(gl_use_shaders, 0);
  EXPECT_EQ(gl_use_vertex_shader, 0);
  EXPECT_EQ(gl_ext_procs.glUseProgramObjectARB, nullptr);
  EXPECT_NE(gl_ext_procs.glActiveTextureARB, nullptr);
  EXPECT_EQ(shaders_init(), 0);
  for (int slot = 0; slot < SHADER_SLOTS; slot++) EXPECT_EQ(shader_program_handle(slot), 0u) << slot;

  GLuint white = texture_plain(255, 255, 255, 255), dark = texture_plain(20, 20, 20, 255);
  view_begin();
  glEnable(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, white);
  EXPECT_EQ(shader_maps_use_lit(dark, dark), 0);
  EXPECT_EQ(shader_current_slot, SHADER_FIXED);
  glColor3f(0.5f, 0.25f, 1);
  glBegin(GL_QUADS);
  glTexCoord2f(0, 0);
  glVertex3f(-4, -4, -10);
  glTexCoord2f(1, 0);
  glVertex3f(4, -4, -10);
  glTexCoord2f(1, 1);
  glVertex3f(4, 4, -10);
  glTexCoord2f(0, 1);
  glVertex3f(-4, 4, -10);
  glEnd();
  shader_use(SHADER_FIXED);
  EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
  unsigned drawn = pixel_at(view_read(), view_size / 2, view_size / 2);
  EXPECT_NEAR((int)(drawn >> 16), 128, 1);
  EXPECT_NEAR((int)(drawn >> 8 & 0xff), 64, 1);
  EXPECT_NEAR((int)(drawn & 0xff), 255, 1);
  (void)extensions_hidden;
}
