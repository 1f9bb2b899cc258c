// Extension names are matched as whole words of the driver's list, and without a GL
// context everything reads as absent.
#include <gtest/gtest.h>

#include "platform/gl_extensions.h"

// Checks a pure text search first, then the global state that gl_load_extensions fills in. The
// search takes the driver's list and a name, and a hit counts when it is bounded by spaces or the
// ends of the list; an empty or null list has no hits. The second test needs a thread with no
// current GL context.
TEST(GlExtensions, NamesMatchOnlyAsWholeWords) {
  struct {
    const char *extensions;
    int present;
  } cases[] = {
      {"GL_ARB_multitexture", 1},
      {"GL_ARB_multitexture GL_EXT_fog_coord", 1},
      {"GL_EXT_fog_coord GL_ARB_multitexture", 1},
      {"GL_EXT_fog_coord GL_ARB_multitexture GL_EXT_bgra", 1},
      {"GL_ARB_multitexture_foo", 0},
      {"GL_ARB_multitexture_foo GL_EXT_bgra", 0},
      {"XGL_ARB_multitexture", 0},
      {"GL_EXT_bgra XGL_ARB_multitexture", 0},
      {"GL_ARB_multitexture_foo GL_ARB_multitexture", 1},  // the search goes on past a partial one
      {"GL_ARB_multitexturefoo GL_ARB_multitexture_foo", 0},
      {"GL_ARB_multi GL_ARB_texture", 0},
      {"", 0},
      {nullptr, 0},
  };
  for (const auto &c : cases)
    EXPECT_EQ(gl_extension_present(c.extensions, "GL_ARB_multitexture"), c.present)
        << (c.extensions ? c.extensions : "(null)");
}

TEST(GlExtensions, WithoutAContextNothingIsPresent) {
  gl_load_extensions();
  EXPECT_EQ(gl_context_present, 0);
  EXPECT_EQ(gl_has_multitexture, 0);
  EXPECT_EQ(gl_use_vertex_shader, 0);
  EXPECT_EQ(gl_use_shaders, 0);
  EXPECT_EQ(gl_use_generate_mipmap, 0);
  EXPECT_EQ(gl_use_fbo, 0);
  // One texture unit is the fallback, not zero, even though multitexture is absent.
  EXPECT_EQ(gl_texture_units, 1);
  // The strings hold the text "NULL" rather than null pointers, so they can be printed or searched
  // without a check.
  for (const char *text : {gl_strings.vendor, gl_strings.renderer, gl_strings.version, gl_strings.extensions})
    EXPECT_STREQ(text, "NULL");
  EXPECT_EQ(gl_ext_procs.glActiveTextureARB, nullptr);
  EXPECT_EQ(gl_ext_procs.glUseProgramObjectARB, nullptr);
  EXPECT_EQ(gl_ext_procs.glGenFramebuffersEXT, nullptr);
}
