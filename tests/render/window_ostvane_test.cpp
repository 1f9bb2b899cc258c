// The default track's ground drawn from straight above under Mesa's software OpenGL,
// with the level of detail and every ground texture brought up to date first: the
// whole 2048-foot square is covered (no hole or crack shows the clear colour through
// it) and nothing is drawn outside it. The view is left in the build tree as
// "ostvane_top_view.png" to be looked at.
#include <GL/gl.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "data/image.h"
#include "data/terrain.h"
#include "data/track.h"
#include "platform/gl_extensions.h"
#include "render/ground_textures.h"
#include "render/terrain_lod.h"
#include "gl_window.h"

enum {
  top_view_side = 512,   // pixels of the square view
  top_view_margin = 16,  // pixels of clear colour on each side of the terrain
  ring_settle_frames = 400,
};

static const unsigned char clear_rgb[3] = {255, 0, 255};

class OstvaneTopView : public testing::Test {
 protected:
  vemo_window *window = nullptr;
  std::string log;
  void SetUp() override {
    if (x_display.empty()) GTEST_SKIP() << "no X display";
    if (!test_file_exists(TARVEX_DATA_DIR "/tracks.vrk")) GTEST_SKIP() << "build the gamedata target";
    setenv("QZ_HOME", TARVEX_DATA_DIR, 1);
    setenv("DISPLAY", x_display.c_str(), 1);
    log = test_home + "/log.txt";
    vemo_log(("VEMO_LOGFILE=" + log).c_str());
    window = vemo_gl_window_open("Tarvex", top_view_side, top_view_side, 24 | VEMO_OPEN_FIXED_SIZE, 0, 16, 0, 0);
    ASSERT_NE(window, nullptr) << test_read_file(log);
    gl_load_extensions();
    ASSERT_EQ(gl_context_present, 1);
  }
  void TearDown() override {
    if (track_dir) track_unload();
    track_dir = nullptr;
    if (window) vemo_gl_window_close(window);
  }
};

// Whether every ring slot the frame uses shows its tile and none waits to be redone.
static int ring_settled(const terrain *t) {
  for (int32_t level = ground_texture_first_level; level < terrain_ring_levels; level++)
    for (int32_t l = 0; l < terrain_ring_side; l++)
      for (int32_t m = 0; m < terrain_ring_side; m++)
        if (!t->ring_ready[level][l][m] || t->ring_stamps[level][l][m]) return 0;
  return 1;
}

// Straight down from high over the middle, orthographic, the terrain filling the view
// but for the margin; world x to the right, world z down the picture.
static void top_view_draw(terrain *t) {
  float half = t->extent * 0.5f, span = half * (float)top_view_side / (float)(top_view_side - 2 * top_view_margin);
  float height = t->height_max + 1000;
  glViewport(0, 0, top_view_side, top_view_side);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(-span, span, -span, span, 1, height - t->height_min + 1000);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glRotatef(90, 1, 0, 0);
  glTranslatef(-half, -height, -half);
  glClearColor(clear_rgb[0] / 255.0f, clear_rgb[1] / 255.0f, clear_rgb[2] / 255.0f, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  t->eye[0] = half, t->eye[1] = height, t->eye[2] = half;
  t->view_dir[0] = 0, t->view_dir[1] = -1, t->view_dir[2] = 0;
  terrain_draw(t);
}

// Loads the track, brings the level of detail and the ground textures up to date for
// the eye over the middle, draws the view and reads it back, RGB, bottom row first.
static std::vector<unsigned char> top_view(void) {
  std::vector<unsigned char> rgb((size_t)top_view_side * top_view_side * 3);
  track_dir = "ostvane";
  if (!track_load()) return {};
  terrain *t = track_terrain;
  t->eye[0] = t->eye[2] = t->extent * 0.5f;
  terrain_refine_all(t);
  terrain_refresh_lowdetail_textures(t, 0);
  int frames = 0;
  do terrain_update_ground_textures(t);
  while (!ring_settled(t) && ++frames < ring_settle_frames);
  EXPECT_TRUE(ring_settled(t)) << frames << " frames";
  top_view_draw(t);
  EXPECT_GT(t->ground_triangles, 0);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, top_view_side, top_view_side, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
  EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
  track_unload();
  track_dir = nullptr;
  return rgb;
}

// Ground textures rendered through a framebuffer object and copied from the back
// buffer alike; the first is the picture kept.
TEST_F(OstvaneTopView, GroundCoversTheWholeSquare) {
  std::vector<int> modes = {gl_use_fbo};
  if (gl_use_fbo) modes.push_back(0);
  for (int fbo : modes) {
    SCOPED_TRACE(fbo ? "framebuffer object" : "back buffer");
    gl_use_fbo = fbo;
    std::vector<unsigned char> rgb = top_view();
    ASSERT_FALSE(rgb.empty()) << test_read_file(log);
    if (fbo == modes[0]) {
      std::string png = (std::filesystem::path(TARVEX_BIN_DIR).parent_path() / "ostvane_top_view.png").string();
      EXPECT_EQ(pngfile_write_rgb(png.c_str(), rgb.data(), top_view_side, top_view_side), 1) << png;
    }
    // The terrain's edges fall on pixel borders; the pixels either side of them are left out.
    int holes = 0, spills = 0;
    for (int y = 0; y < top_view_side; y++)
      for (int x = 0; x < top_view_side; x++) {
        int edge = top_view_side - top_view_margin;
        bool inside = x > top_view_margin && x < edge - 1 && y > top_view_margin && y < edge - 1;
        bool outside = x < top_view_margin - 1 || x > edge || y < top_view_margin - 1 || y > edge;
        bool clear = !memcmp(&rgb[((size_t)y * top_view_side + x) * 3], clear_rgb, 3);
        if (inside && clear && holes++ < 5) ADD_FAILURE() << "hole at pixel (" << x << ", " << y << ")";
        if (outside && !clear && spills++ < 5) ADD_FAILURE() << "ground at pixel (" << x << ", " << y << ")";
      }
    EXPECT_EQ(holes, 0);
    EXPECT_EQ(spills, 0);
  }
}
