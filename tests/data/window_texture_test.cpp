// The texture manager with a real GL context (Mesa's software OpenGL on a virtual X
// display): every level uploaded as the mip buffer holds it, detail reduction and
// resampling as the driver sees them, wrapping, filters and border colour, ".seq"
// frames replacing the texture's levels as time goes on, number plates with their
// cleared ring, and a purge deleting the GL texture.
#include <GL/gl.h>
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "data/font.h"
#include "data/image.h"
#include "data/texture.h"
#include "platform/gl_extensions.h"
#include "platform/vemo.h"
#include "texture_fixtures.h"

// The test main clears DISPLAY before any test runs; the virtual server's is kept here.
static const std::string x_display = getenv("DISPLAY") ? getenv("DISPLAY") : "";

// Mesa unloads its software driver when the display closes, and with it the roots of
// the driver's own allocations; kept loaded, the leak check at exit sees only ours.
static void *mesa_driver_keep(void) {
  // The first library that loads wins and the rest are not tried. RTLD_NODELETE leaves it mapped
  // even if its handles are closed later.
  for (const char *path : {"/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so",
                           "/usr/lib64/dri/swrast_dri.so", "/usr/lib/dri/swrast_dri.so"})
    if (void *driver = dlopen(path, RTLD_NOW | RTLD_NODELETE)) return driver;
  return nullptr;
}
// The load happens in this initializer, so the driver is already held before a test opens its
// first display.
static void *const mesa_driver = mesa_driver_keep();

// Each test gets its own window and GL context, so texture ids from one test mean nothing in the
// next. googletest runs TearDown even when SetUp skips or fails, and the close call then receives
// the null that window starts with.
class WindowTexture : public testing::Test {
 protected:
  vemo_window *window = nullptr;
  void SetUp() override {
    if (x_display.empty()) GTEST_SKIP() << "no X display";
    // This has to come before the window is opened, because Xlib reads DISPLAY when it connects.
    // The last argument 1 overwrites a value that is already set.
    setenv("DISPLAY", x_display.c_str(), 1);
    std::string log = test_home + "/log.txt";
    // The log goes to a file so that the assertion below can print its text when the window does
    // not open.
    vemo_log(("VEMO_LOGFILE=" + log).c_str());
    window = vemo_gl_window_open("Tarvex", 64, 64, 24 | VEMO_OPEN_FIXED_SIZE, 0, 16, 0, 0);
    ASSERT_NE(window, nullptr) << test_read_file(log);
    // Extension entry points are looked up in a current context, so this follows the window.
    gl_load_extensions();
    ASSERT_EQ(gl_context_present, 1);
  }
  void TearDown() override { vemo_gl_window_close(window); }
};

// Returns -1 if GL rejects the query and leaves value unwritten. A level without an image reports
// width and height 0, so a missing mip level cannot pass for a 1 x 1 one. The binding goes back to
// 0 so that no test depends on a texture left bound.
static GLint level_parameter(GLuint id, GLint level, GLenum name) {
  GLint value = -1;
  glBindTexture(GL_TEXTURE_2D, id);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, level, name, &value);
  glBindTexture(GL_TEXTURE_2D, 0);
  return value;
}

static GLint parameter(GLuint id, GLenum name) {
  GLint value = -1;
  glBindTexture(GL_TEXTURE_2D, id);
  glGetTexParameteriv(GL_TEXTURE_2D, name, &value);
  glBindTexture(GL_TEXTURE_2D, 0);
  return value;
}

// One level as the driver holds it, packed without row padding.
static std::vector<unsigned char> level_pixels(GLuint id, GLint level, int channels) {
  std::vector<unsigned char> pixels((size_t)level_parameter(id, level, GL_TEXTURE_WIDTH) *
                                    level_parameter(id, level, GL_TEXTURE_HEIGHT) * channels);
  glBindTexture(GL_TEXTURE_2D, id);
  // GL pads packed rows to 4 bytes by default. A row of two RGB texels has 6 bytes and would take
  // 8, which would shift the comparison and write past the end of the vector sized above.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glGetTexImage(GL_TEXTURE_2D, level, channels == 4 ? GL_RGBA : GL_RGB, GL_UNSIGNED_BYTE,
                pixels.data());
  glBindTexture(GL_TEXTURE_2D, 0);
  return pixels;
}

// A "P6" whose every byte differs from its neighbours.
static std::string ppm_pattern(int width, int height, std::string *pixels) {
  pixels->resize((size_t)width * height * 3);
  // The bytes run 0, 7, 14, 22, 29 and so on, in steps of 7 or 8 modulo 256, so a shifted row or
  // swapped channel shows up. The caller gets the pixels without the header, to compare with what
  // GL returns.
  for (size_t i = 0; i < pixels->size(); i++) (*pixels)[i] = (char)(i * 7 + i / 3);
  return "P6\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n" + *pixels;
}

TEST_F(WindowTexture, EveryLevelArrivesAsTheMipBufferHoldsIt) {
  std::string pixels;
  put_data_file("pattern.ppm", ppm_pattern(4, 4, &pixels));
  GLuint id = texture_get("@pattern.ppm");
  ASSERT_NE(id, 0u);
  // The levels of 2 x 2 and 1 x 1 have rows of 6 and 3 bytes: no row padding may creep in.
  unsigned char *chain = (unsigned char *)malloc(image_mip_bytes(4, 4, 3));
  memcpy(chain, pixels.data(), pixels.size());
  // The smaller levels are appended behind level 0 in the same buffer: 4 * 4 * 3 = 48 bytes, then
  // 2 * 2 * 3 = 12 up to offset 60, then 3 up to 63. The three ranges compared below are these
  // offsets.
  image_build_mipmaps_rgb(chain, 4, 4);
  EXPECT_EQ(level_pixels(id, 0, 3), std::vector<unsigned char>(chain, chain + 48));
  EXPECT_EQ(level_pixels(id, 1, 3), std::vector<unsigned char>(chain + 48, chain + 60));
  EXPECT_EQ(level_pixels(id, 2, 3), std::vector<unsigned char>(chain + 60, chain + 63));
  free(chain);
  EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
}

TEST_F(WindowTexture, DetailAndResamplingAsTheDriverSeesThem) {
  texture_detail = 2;
  // With detail 2 the 1024 texture is expected two halvings smaller, 1024 >> 2 = 256, while "!"
  // keeps the full size and 256 x 128 is left alone. 100 x 50 goes up to the powers of two 128 x
  // 64. last_level is the base 2 logarithm of the longer side, for example 7 for 128.
  const struct {
    const char *name;
    int width, height, uploaded_width, uploaded_height, last_level;
  } cases[] = {
      {"@big.ppm", 1024, 1024, 256, 256, 8},
      {"!@full.ppm", 1024, 1024, 1024, 1024, 10},
      {"@flat.ppm", 256, 128, 256, 128, 8},
      {"@odd.ppm", 100, 50, 128, 64, 7},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    // The file name on disk starts after the "@", or after both characters of "!@".
    put_data_file(c.name + (c.name[0] == '!' ? 2 : 1), ppm_image(c.width, c.height));
    GLuint id = texture_get(c.name);
    ASSERT_NE(id, 0u);
    EXPECT_EQ(level_parameter(id, 0, GL_TEXTURE_WIDTH), c.uploaded_width);
    EXPECT_EQ(level_parameter(id, 0, GL_TEXTURE_HEIGHT), c.uploaded_height);
    // The chain has to reach 1 x 1, since GL treats a texture with a mipmap filter as incomplete
    // when levels are missing.
    EXPECT_EQ(level_parameter(id, c.last_level, GL_TEXTURE_WIDTH), 1);
    EXPECT_EQ(level_parameter(id, c.last_level, GL_TEXTURE_HEIGHT), 1);
  }
  // Nearest neighbour: texel (x, y) of the 8 x 4 texture is pixel (x * 5 / 8, y * 3 / 4).
  std::string pixels;
  put_data_file("five.ppm", ppm_pattern(5, 3, &pixels));
  std::vector<unsigned char> texels = level_pixels(texture_get("@five.ppm"), 0, 3);
  ASSERT_EQ(texels.size(), 8u * 4 * 3);
  // Along x the columns 0 to 7 read source columns 0, 0, 1, 1, 2, 3, 3, 4, and rows 0 to 3 read 0,
  // 0, 1, 2. The size check above keeps these indices inside texels.
  for (int y = 0; y < 4; y++)
    for (int x = 0; x < 8; x++)
      for (int k = 0; k < 3; k++)
        ASSERT_EQ(texels[(y * 8 + x) * 3 + k],
                  (unsigned char)pixels[((y * 3 / 4) * 5 + x * 5 / 8) * 3 + k])
            << x << "," << y;
}

TEST_F(WindowTexture, WrappingFiltersAndBorderColour) {
  const unsigned char red[4] = {255, 0, 0, 255};
  // The ending of the name before the extension selects the wrapping: both axes, s alone, t alone,
  // or clamping on both. The border is expected in sevenths: grey 128 gives 3/7, about 0.429, and
  // not 128/255, about 0.502, which the tolerance of 1e-6 tells apart.
  const struct {
    const char *name;
    std::string bytes;
    GLint wrap_s, wrap_t;
    float border[4];
  } cases[] = {
      {"dirt-repeat.ppm", ppm_image(4, 4, 255), GL_REPEAT, GL_REPEAT, {1, 1, 1, 0}},
      {"fence-hrepeat.ppm", ppm_image(4, 4, 0), GL_REPEAT, GL_CLAMP_TO_EDGE, {0, 0, 0, 0}},
      {"pole-vrepeat.ppm",
       ppm_image(4, 4, 128),
       GL_CLAMP_TO_EDGE,
       GL_REPEAT,
       {3.0f / 7, 3.0f / 7, 3.0f / 7, 0}},
      {"decal.k7", pred_image(4, 4, red), GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE, {0, 0, 0, 0}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    put_data_file(c.name, c.bytes);
    GLuint id = texture_get((std::string("@") + c.name).c_str());
    ASSERT_NE(id, 0u);
    EXPECT_EQ(parameter(id, GL_TEXTURE_WRAP_S), c.wrap_s);
    EXPECT_EQ(parameter(id, GL_TEXTURE_WRAP_T), c.wrap_t);
    EXPECT_EQ(parameter(id, GL_TEXTURE_MIN_FILTER), GL_LINEAR_MIPMAP_NEAREST);
    EXPECT_EQ(parameter(id, GL_TEXTURE_MAG_FILTER), GL_LINEAR);
    // The -1 values cannot match an expected border, so a query that writes nothing fails the
    // test.
    float border[4] = {-1, -1, -1, -1};
    glBindTexture(GL_TEXTURE_2D, id);
    glGetTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, border);
    glBindTexture(GL_TEXTURE_2D, 0);
    for (int k = 0; k < 4; k++) EXPECT_NEAR(border[k], c.border[k], 1e-6) << k;
  }
}

TEST_F(WindowTexture, SeqFramesReplaceTheLevelsAsTimeGoesOn) {
  const unsigned char colours[3][4] = {{250, 0, 0, 255}, {0, 250, 0, 128}, {0, 0, 250, 0}};
  std::string frames;
  for (const auto &colour : colours) frames += pred_image(2, 2, colour);
  // The second line is the playing order of the three frames, and each entry lasts 16 time units,
  // so a round takes 4 * 16 = 64. Time 40 falls in entry 40 / 16 = 2, which is frame 1; time 64
  // starts over with frame 2.
  put_data_file("lamp.seq", "ANIM1 4 3 16 1\n2 0 1 0\n" + frames);
  GLuint id = texture_get("@lamp.seq");
  ASSERT_NE(id, 0u);
  const struct {
    int32_t time;
    int frame;
  } steps[] = {{0, 2}, {16, 0}, {40, 1}, {63, 0}, {64, 2}, {80, 0}};
  for (const auto &step : steps) {
    textures_animate(step.time);
    // A 2 x 2 texture has just these two levels, and both must change under the id obtained before
    // the loop. Each frame has one colour, so its first texel is enough.
    for (GLint level : {0, 1}) {
      std::vector<unsigned char> texels = level_pixels(id, level, 4);
      EXPECT_EQ(std::vector<unsigned char>(texels.begin(), texels.begin() + 4),
                std::vector<unsigned char>(colours[step.frame], colours[step.frame] + 4))
          << "time " << step.time << " level " << level;
    }
  }
  EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
}

TEST_F(WindowTexture, NumberPlatesFadeOutAtTheirRing) {
  // Digits of 40 x 50 cells of solid opaque black; markers in magenta.
  int width = 401, height = 50;
  std::string sheet((size_t)width * height * 4, '\0');
  for (size_t i = 3; i < sheet.size(); i += 4) sheet[i] = '\xff';
  // Eleven markers at x = 0, 40 up to 400 bound ten cells, which is why the sheet is 401 wide. The
  // literal contains a zero byte, so it is copied by length.
  for (int x = 0; x <= 400; x += 40) memcpy(&sheet[(size_t)x * 4], "\xff\0\xff\xff", 4);
  put_data_file("numbers.png", png_file(width, height, 4, sheet));
  font_numbers_load();
  GLuint id = texture_from_number("00000", 128, 128);  // 200 texels wide: clipped at both sides
  ASSERT_NE(id, 0u);
  EXPECT_EQ(texture_name(id), nullptr);
  EXPECT_EQ(parameter(id, GL_TEXTURE_WRAP_S), GL_CLAMP_TO_EDGE);
  EXPECT_EQ(parameter(id, GL_TEXTURE_WRAP_T), GL_CLAMP_TO_EDGE);
  for (GLint level = 0; level <= 7; level++) {
    int side = 128 >> level;
    std::vector<unsigned char> texels = level_pixels(id, level, 4);
    for (int y = 0; y < side; y++)
      for (int x = 0; x < side; x++) {
        const unsigned char *t = &texels[((size_t)y * side + x) * 4];
        bool ring = x == 0 || y == 0 || x == side - 1 || y == side - 1;
        // The 50 rows are centred, (128 - 50) / 2 = 39, so they cover 39 to 88; row 39 is left out
        // because the sheet's first row carries the markers. The shifts bind tighter than the
        // comparisons. Below level 0 digit texels are blended with their surroundings, so their
        // alpha is not checked there.
        bool digit = y > 39 >> level && y < (39 + 50) >> level;
        if (ring)
          ASSERT_EQ(std::vector<unsigned char>(t, t + 4),
                    (std::vector<unsigned char>{255, 255, 255, 0}))
              << level << ": " << x << "," << y;
        else if (digit && level == 0)
          ASSERT_EQ(t[3], 255) << x << "," << y;
      }
  }
  texture_delete(id);
  EXPECT_FALSE(glIsTexture(id));
}

TEST_F(WindowTexture, PurgeDeletesTheGlTexture) {
  put_data_file("font.ppm", ppm_image(2, 2));
  put_data_file("track.ppm", ppm_image(2, 2));
  GLuint font = texture_get("@font.ppm");
  texture_generation = 1;
  GLuint track = texture_get("@track.ppm");
  // Without this check a texture that was never created would also pass the test after the purge.
  // The font was fetched before the generation was set to 1, and it has to survive the change to 2
  // that removes the track texture.
  ASSERT_TRUE(glIsTexture(track));
  texture_generation = 2;
  textures_purge();
  EXPECT_FALSE(glIsTexture(track));
  EXPECT_TRUE(glIsTexture(font));
}
