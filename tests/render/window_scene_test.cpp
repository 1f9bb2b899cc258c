// The default track's race drawn under Mesa's software OpenGL: a race started the way
// the game starts one, with the loading screen as the loaders' hook, then one frame
// from a chase camera behind the watched bike: sky over the horizon, ground under it,
// the bikes in front, and the ride camera in the rider's body; the sun's flare, the
// camera straight down and flat shading; the loading screen's texts. The chase frame
// and the loading screen are left in the build tree as "ostvane_chase_view.png" and
// "loading_screen.png"; the time one frame takes is printed.
#include <GL/gl.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "data/image.h"
#include "data/terrain.h"
#include "data/track.h"
#include "data/track_objects.h"
#include "platform/gl_extensions.h"
#include "render/bike_draw.h"
#include "render/ground_textures.h"
#include "render/hud.h"
#include "render/scene.h"
#include "render/text_draw.h"
#include "sim/bike.h"
#include "sim/lines.h"
#include "sim/physics_world.h"
#include "sim/race.h"
#include "sim/race_globals.h"
#include "sim/series.h"
#include "gl_window.h"

namespace {

enum { frame_width = 320, frame_height = 240, ring_settle_frames = 400 };

const char *const folders[] = {"ostvane"};

std::vector<unsigned char> frame_read(void) {
  std::vector<unsigned char> rgb((size_t)frame_width * frame_height * 3);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, frame_width, frame_height, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
  return rgb;
}

const unsigned char *pixel(const std::vector<unsigned char> &rgb, int x, int y) {
  return &rgb[((size_t)y * frame_width + x) * 3];
}

class OstvaneRace : public testing::Test {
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
    window = vemo_gl_window_open("Tarvex", frame_width, frame_height, 24 | VEMO_OPEN_FIXED_SIZE, 0, 16, 0, 0);
    ASSERT_NE(window, nullptr) << test_read_file(log);
    gl_load_extensions();
    ASSERT_EQ(gl_context_present, 1);
    font_load_all();
    hud_textures_load();
    view_width = frame_width;
    view_height = frame_height;
    dInitODE2(0);
    ode_world = dWorldCreate();
    dWorldSetGravity(ode_world, 0, -32, 0);
    contact_group = dJointGroupCreate(0);
  }
  void TearDown() override {
    if (!window) return;
    track_hooks.loading_screen = nullptr;
    for (int32_t slot = 0; slot < race_slot_count; slot++) race_free_slot(slot);
    if (track_dir && track_terrain->heights) track_unload();
    track_dir = nullptr;
    if (ode_world) {
      dJointGroupDestroy(contact_group);
      dWorldDestroy(ode_world);
      dCloseODE();
    }
    vemo_gl_window_close(window);
  }
  // A race of a human and a robot at the gate, its loading texts on the window.
  void race_begin(void) {
    loading_screen_install_track_hooks(window);
    lines_install_track_hooks();
    track_folders = (const char **)folders;
    track_folder_count = 1;
    setting_track.current = 0;
    int32_t codes[race_slot_count] = {rider_slot_human, rider_slot_robot};
    race_start(codes, 0, 0, 0, 2, 0);
  }
};

// Whether every ring slot the frame uses shows its tile and none waits to be redone.
int ring_settled(const terrain *t) {
  for (int32_t level = ground_texture_first_level; level < terrain_ring_levels; level++)
    for (int32_t l = 0; l < terrain_ring_side; l++)
      for (int32_t m = 0; m < terrain_ring_side; m++)
        if (!t->ring_ready[level][l][m] || t->ring_stamps[level][l][m]) return 0;
  return 1;
}

// 12 ft behind the watched bike and 5 ft up, looking at it.
void chase_camera(float eye[3], float target[3]) {
  dBodyID body = bike_main_body(bike_table[watched_slot]);
  const dReal *p = dBodyGetPosition(body), *r = dBodyGetRotation(body);
  for (int i = 0; i < 3; i++) {
    target[i] = (float)p[i] + (i == 1 ? 1.0f : 0.0f);
    eye[i] = (float)(p[i] + 12 * r[i * 4 + 2]) + (i == 1 ? 5.0f : 0.0f);
  }
}

TEST_F(OstvaneRace, TheChaseViewShowsSkyGroundAndBikes) {
  race_begin();
  ASSERT_NE(track_dir, nullptr) << test_read_file(log);
  ASSERT_NE(bike_table[0], nullptr);
  ASSERT_NE(bike_table[1], nullptr);
  std::string texts = test_read_file(log);
  EXPECT_NE(texts.find("Loading track...\n"), std::string::npos) << texts;
  EXPECT_NE(texts.find("Loading bikes...\n"), std::string::npos) << texts;

  float eye[3], target[3];
  chase_camera(eye, target);
  terrain *t = track_terrain;
  for (int i = 0; i < 3; i++) t->eye[i] = eye[i];
  terrain_refine_all(t);
  terrain_refresh_lowdetail_textures(t, 0);
  int frames = 0;
  do terrain_update_ground_textures(t);
  while (!ring_settled(t) && ++frames < ring_settle_frames);

  glClearColor(1, 0, 1, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  auto start = std::chrono::steady_clock::now();
  const int timed = 5;
  for (int i = 0; i < timed; i++) render_scene_look_at(eye, target);
  glFinish();
  double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() / timed;
  printf("one %d x %d frame of ostvane: %.1f ms\n", frame_width, frame_height, ms);
  EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
  std::vector<unsigned char> with_bikes = frame_read();
  std::string png = (std::filesystem::path(TARVEX_BIN_DIR).parent_path() / "ostvane_chase_view.png").string();
  EXPECT_EQ(pngfile_write_rgb(png.c_str(), with_bikes.data(), frame_width, frame_height), 1) << png;

  // The camera publishes itself and stands still.
  for (int i = 0; i < 3; i++) EXPECT_EQ(camera_eye[i], eye[i]);
  for (float v : camera_velocity) EXPECT_EQ(v, 0);
  EXPECT_GT(t->ground_triangles, 0);
  EXPECT_GT(billboards_drawn, 0);
  EXPECT_GT(texture_changes, 0);

  // Sky along the top: bright and blue, never the clear colour.
  for (int x = 0; x < frame_width; x += 16) {
    const unsigned char *p = pixel(with_bikes, x, frame_height - 1);
    EXPECT_FALSE(p[0] == 255 && p[1] == 0 && p[2] == 255) << x;
    EXPECT_GT(p[2], p[0]) << "sky at " << x;
  }
  // Ground along the bottom: not sky-blue.
  int ground = 0;
  for (int x = 0; x < frame_width; x += 16) {
    const unsigned char *top = pixel(with_bikes, x, frame_height - 1), *p = pixel(with_bikes, x, 0);
    ground += abs(p[0] - top[0]) + abs(p[1] - top[1]) + abs(p[2] - top[2]) > 60;
  }
  EXPECT_GE(ground, frame_width / 16 * 3 / 4);

  // The bikes: the same view without them differs around the middle of the frame.
  bike_draw_part parts[bike_draw_parts_max];
  int has_models = bike_draw_parts(bike_table[watched_slot], bike_draw_other, parts) > 0;
  if (has_models) {
    bike *kept[2] = {bike_table[0], bike_table[1]};
    bike_table[0] = bike_table[1] = nullptr;
    render_scene_look_at(eye, target);
    std::vector<unsigned char> without = frame_read();
    bike_table[0] = kept[0], bike_table[1] = kept[1];
    int changed = 0, outside = 0;
    for (int y = 0; y < frame_height; y++)
      for (int x = 0; x < frame_width; x++) {
        const unsigned char *a = pixel(with_bikes, x, y), *b = pixel(without, x, y);
        if (abs(a[0] - b[0]) + abs(a[1] - b[1]) + abs(a[2] - b[2]) <= 24) continue;
        bool middle = x > frame_width / 5 && x < frame_width * 4 / 5 && y < frame_height * 4 / 5;
        (middle ? changed : outside)++;
      }
    EXPECT_GT(changed, 200) << "bike pixels";
    EXPECT_LT(outside, changed / 4) << "pixels changed away from the bikes";
  }

  // The ride camera sits in the rider's body and moves with it.
  setting_first_person_height.value = 0;
  dBodyID rider = bike_rider_body(bike_table[0]);
  dBodySetLinearVel(rider, 3, 0, -4);
  render_scene_from_bike(rider, 0);
  dVector3 seat;
  dBodyGetRelPointPos(rider, 0, 0.5, -0.4, seat);
  for (int i = 0; i < 3; i++) EXPECT_NEAR(camera_eye[i], seat[i], 1e-4);
  EXPECT_EQ(camera_velocity[0], 3);
  EXPECT_EQ(camera_velocity[2], -4);
  EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);

  if (!has_models) GTEST_SKIP() << "the built data has no bike models to draw";
}

// Looking into the sun the flare shows; straight down no billboard is drawn; with flat
// shading there is no sky.
TEST_F(OstvaneRace, TheSunFlaresNoBillboardFacesDownAndFlatShadingHasNoSky) {
  track_dir = "ostvane";
  ASSERT_EQ(track_load(), 1) << test_read_file(log);
  ASSERT_EQ(lens_flares.count, 1);
  lens_flare *flare = (lens_flare *)lens_flares.data;
  ASSERT_EQ(flare->kind, lens_flare_vector);
  const float half = track_terrain->extent / 2, *sun = flare->anchor;
  const float eye[3] = {half, terrain_height_at(track_terrain, half, half) + 30, half};
  struct Case {
    const char *what;
    float target[3];
    bool shows;
  } cases[] = {
      {"into the sun",
       {eye[0] + 100 * sun[0], eye[1] + 100 * sun[1], eye[2] + 100 * sun[2]},
       true},
      {"away from it", {eye[0] - 100 * sun[0], eye[1], eye[2] - 100 * sun[2]}, false},
  };
  for (const Case &c : cases) {
    render_scene_look_at(eye, c.target);
    EXPECT_EQ(flare->visibility > 0, c.shows) << c.what << ": " << flare->visibility;
  }
  const float below[3] = {eye[0], eye[1] - 20, eye[2]};
  render_scene_look_at(eye, below);
  EXPECT_EQ(billboards_drawn, 0);
  // "--fugly": the frame is cleared to the clear colour instead of showing the sky.
  flat_shading = 1;
  glClearColor(1, 0, 1, 1);
  render_scene_look_at(eye, cases[0].target);
  flat_shading = 0;
  std::vector<unsigned char> rgb = frame_read();
  const unsigned char *sky = pixel(rgb, frame_width / 2, frame_height - 1);
  EXPECT_EQ(sky[0] << 16 | sky[1] << 8 | sky[2], 0xff00ff);
  EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
}

TEST_F(OstvaneRace, TheLoadingScreenShowsItsTextOnBlack) {
  view_set_projection(frame_width, frame_height);
  glClearColor(1, 0, 1, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  draw_loading_screen("Loading track...");
  std::vector<unsigned char> rgb = frame_read();
  std::string png = (std::filesystem::path(TARVEX_BIN_DIR).parent_path() / "loading_screen.png").string();
  EXPECT_EQ(pngfile_write_rgb(png.c_str(), rgb.data(), frame_width, frame_height), 1) << png;
  EXPECT_NE(test_read_file(log).find("Loading track...\n"), std::string::npos);
  // Black at the left and right edges half-way up, where neither the splash nor a text lies.
  for (int x : {2, frame_width - 3}) {
    const unsigned char *p = pixel(rgb, x, frame_height / 2);
    EXPECT_EQ(p[0] + p[1] + p[2], 0) << x;
  }
  // The message along the top from the left edge, the version along the bottom to the
  // right edge; lit pixels of each band counted by quarter of the width.
  auto lit = [&](int y0, int y1, int x0, int x1) {
    int n = 0;
    for (int y = y0; y < y1; y++)
      for (int x = x0; x < x1; x++) n += pixel(rgb, x, y)[0] > 96;
    return n;
  };
  int top = frame_height - ((int)(0.08f * frame_height / 2) + 2), bottom = frame_height / 16 + 1;
  EXPECT_GT(lit(top, frame_height, 0, frame_width / 4), 30) << "message";
  EXPECT_EQ(lit(top, frame_height, frame_width * 3 / 4, frame_width), 0);
  EXPECT_GT(lit(0, bottom, frame_width * 3 / 4, frame_width), 30) << "version";
  EXPECT_EQ(lit(0, bottom, 0, frame_width / 4), 0);
  // The splash: a square of side ey about the middle, not black.
  const unsigned char *middle = pixel(rgb, frame_width / 2, frame_height / 2);
  EXPECT_GT(middle[0] + middle[1] + middle[2], 0);
  EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
}

}  // namespace
