// Bikes drawn under Mesa's software OpenGL: a crf250 built in a physics world over flat
// ground, with small test models (one square per part, each group its own colour),
// seen from its right. Each drawing mode shows its parts, the posed rider and his
// helmet follow the rider body, opacity fades the lit pass but not the reflections,
// the bodies are left exactly as they were, "--super-debug" marks the robot line, the
// shader programs draw what the fixed pipeline draws, and the game's own models (once
// the data holds them) show where their bodies are.
#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "data/console.h"
#include "data/terrain.h"
#include "data/track_objects.h"
#include "gl_window.h"
#include "platform/gl_extensions.h"
#include "render/bike_draw.h"
#include "render/model_draw.h"
#include "render/scene.h"
#include "render/shaders.h"
#include "sim/bike_assembly.h"
#include "sim/bike_physics.h"
#include "sim/lines.h"
#include "sim/physics_world.h"

namespace {

const unsigned background = 0x1a334c;  // view_begin's clear colour
const unsigned red = 0xff0000, green = 0x00ff00, blue = 0x0000ff, yellow = 0xffff00;
const unsigned shine = 0x404040;  // the sky's environment map
const unsigned swingarm_shine = 0xff4040;  // red with the sky added on its reflective mesh
const float place[3] = {100, 0, 100};      // where the bike stands

// A square of half side h facing +x (the eye) at the part's origin, x in front of it.
std::string square(const char *header, float h, float x = 0) {
  char text[512];
  snprintf(text, sizeof text,
           "%s 4 2\n%g %g %g 1 0 0 0 0\n%g %g %g 1 0 0 1 0\n%g %g %g 1 0 0 1 1\n%g %g %g 1 0 0 0 1\n0 1 2\n0 2 3\n",
           header, x, -h, -h, x, -h, h, x, h, h, x, h, -h);
  return text;
}

// A strip along the rest pose's y from y0 to y1, across z by +-0.25, all on one bone.
std::string skinned_strip(int bone, float x, float y0, float y1) {
  std::string weights;
  for (int k = 0; k < rider_bone_count; k++) weights += k == bone ? "1 " : "0 ";
  char text[1024];
  snprintf(text, sizeof text,
           "KM2\n9 rider\n32 1 1 1 1 4 2\n%g %g -0.24 1 0 0 0 0 %s\n%g %g 0.26 1 0 0 1 0 %s\n%g %g 0.26 1 0 0 1 1 "
           "%s\n%g %g -0.24 1 0 0 0 1 %s\n0 1 2\n0 2 3\n",
           x, y0, weights.c_str(), x, y0, weights.c_str(), x, y1, weights.c_str(), x, y1, weights.c_str());
  return text;
}

void write_colour(const std::string &name, unsigned colour) {
  std::string ppm = "P6\n4 4\n255\n";
  for (int i = 0; i < 16; i++) ppm += {(char)(colour >> 16), (char)(colour >> 8 & 255), (char)(colour & 255)};
  test_write_file(test_qz_home + "/" + name, ppm);
}

// The test's parts: one square per rigid part, the torso strip as the rider, the left
// thigh strip as the first-person body. The swingarm's second square is reflective.
void write_data(void) {
  const char *rigid[] = {"crf250_frame.km", "crf250_fork_upper.km", "crf250_fork_lower.km", "front_wheel.km",
                         "rear_wheel.km"};
  for (const char *name : rigid) test_write_file(test_qz_home + "/" + name, "KM1\n" + square("32 1 1 1 1", 0.3f));
  test_write_file(test_qz_home + "/crf250_swingarm.km",
                  "KM1\n" + square("32 1 1 1 1", 0.3f) + square("-1 1 1 1 1", 0.3f, 0.02f));
  test_write_file(test_qz_home + "/rider_head.km", "KM1\n" + square("32 1 1 1 1", 0.25f));
  test_write_file(test_qz_home + "/rider_body.km", skinned_strip(rider_bone_torso, 0, -0.88f, 0.32f));
  test_write_file(test_qz_home + "/rider_body_fp.km", skinned_strip(rider_bone_left_thigh, -0.269f, -0.88f, -2.208f));
  write_colour("graphics.ppm", red);
  write_colour("wheels.ppm", green);
  write_colour("gear.ppm", blue);
  write_colour("helmet.ppm", yellow);
}

// Camera looking along -x, up +y: its right is -z.
struct camera {
  float eye[3];
  float right[3], up[3], back[3];
};
const camera side_view = {{place[0] + 9, 3, place[2] + 3.5f}, {0, 0, -1}, {0, 1, 0}, {1, 0, 0}};
const camera top_view = {{place[0], 15.5f, place[2] - 20}, {1, 0, 0}, {0, 0, -1}, {0, 1, 0}};

struct pixel {
  int x, y;
};

pixel project(const camera &c, const float p[3]) {
  float d[3] = {p[0] - c.eye[0], p[1] - c.eye[1], p[2] - c.eye[2]};
  auto dot = [&](const float *a) { return a[0] * d[0] + a[1] * d[1] + a[2] * d[2]; };
  float depth = -dot(c.back);
  return {(int)std::floor(view_size / 2.0f * (1 + dot(c.right) / depth)),
          (int)std::floor(view_size / 2.0f * (1 + dot(c.up) / depth))};
}

int channel_gap(unsigned a, unsigned b) {
  int gap = 0;
  for (int shift : {0, 8, 16}) gap = std::max(gap, std::abs((int)(a >> shift & 255) - (int)(b >> shift & 255)));
  return gap;
}

// Where each part shows: its centre in the world, from the bodies and the rider's pose.
enum sample_index {
  s_frame, s_fork_upper, s_fork_lower, s_swingarm, s_front, s_rear, s_torso, s_thigh, s_helmet, s_count
};
const char *const sample_names[s_count] = {"frame", "fork upper", "fork lower", "swingarm", "front wheel",
                                           "rear wheel", "torso", "first-person thigh", "helmet"};

class BikeWindow : public GlWindow {
 protected:
  bool game_data = false;  // the game's own models and skins instead of the test's squares
  float ground[9] = {};
  bike *b = nullptr;
  GLuint sky = 0;
  void SetUp() override {
    GlWindow::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    gl_load_extensions();
    ASSERT_EQ(gl_context_present, 1);
    gl_use_shaders = 0;
    immediate_mode = 0;
    log_verbose = 0;
    dInitODE2(0);
    ode_world = dWorldCreate();
    dWorldSetGravity(ode_world, 0, -32, 0);
    contact_group = dJointGroupCreate(0);
    track_terrain->heights = ground;
    track_terrain->grid_size = 3;
    track_terrain->cell_size = 100;
    track_terrain->extent = 200;
    if (game_data) {
      if (!test_file_exists(TARVEX_DATA_DIR "/base.vrk")) GTEST_SKIP() << "no game data";
      setenv("QZ_HOME", TARVEX_DATA_DIR, 1);
      b = bike_create("crf250(2009)", 0, "1", nullptr, nullptr, nullptr, nullptr);
      ASSERT_NE(b, nullptr);
      if (!b->rider_body_model) GTEST_SKIP() << "no rider model in the game data";
    } else {
      write_data();
      b = bike_create("crf250(2009)", 0, "1", "@gear.ppm", "@helmet.ppm", "@graphics.ppm", "@wheels.ppm");
      ASSERT_NE(b, nullptr);
      ASSERT_TRUE(b->frame_model && b->swingarm_model && b->front_wheel_model && b->rider_body_model &&
                  b->rider_body_fp_model && b->rider_head_model);
      ASSERT_NE(b->gear_texture, 0u);
    }
    bike_translate(b, place[0], place[1], place[2]);
    sky = texture_plain(0x40, 0x40, 0x40, 255);
    sky_textures[sky_environment] = sky;
    // Only the scene's ambient light, full white: a lit pixel shows its texture.
    static const float white[4] = {1, 1, 1, 1}, none[4] = {0, 0, 0, 1};
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, white);
    for (GLenum what : {GL_AMBIENT, GL_DIFFUSE, GL_SPECULAR}) glLightfv(GL_LIGHT0, what, none);
    glDisable(GL_LIGHT0);
    // A track's lighting file without fog, as the shader programs read it.
    glFogf(GL_FOG_DENSITY, 0);
  }
  void TearDown() override {
    if (b) bike_free(b);
    if (ode_world) {
      dJointGroupDestroy(contact_group);
      dWorldDestroy(ode_world);
      contact_group = nullptr;
      ode_world = nullptr;
      dCloseODE();
    }
    track_terrain->heights = nullptr;
    if (window) EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
    GlWindow::TearDown();
  }

  std::vector<unsigned char> draw(int32_t mode, const camera &c = side_view) {
    view_begin();
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    float m[16] = {c.right[0], c.up[0], c.back[0], 0, c.right[1], c.up[1], c.back[1], 0,
                   c.right[2], c.up[2], c.back[2], 0, 0, 0, 0, 1};
    glLoadMatrixf(m);
    glTranslatef(-c.eye[0], -c.eye[1], -c.eye[2]);
    bike_draw(b, mode, c.eye);
    return view_read();
  }

  void samples(float points[s_count][3]) {
    const int bodies[] = {bike_body_frame,    bike_body_fork_upper,  bike_body_fork_lower,
                          bike_body_swingarm, bike_body_front_wheel, bike_body_rear_wheel};
    for (int i = 0; i < 6; i++) {
      const dReal *p = dBodyGetPosition(b->bodies[bodies[i]]);
      for (int k = 0; k < 3; k++) points[i][k] = (float)p[k];
    }
    body_pose rider;
    rider_tilt_pose(b, &rider);
    rider_bones bones;
    rider_bones_pose(b, &rider, &bones);
    float turn[9];
    rider_head_pose(b, &rider, points[s_helmet], turn);
    for (int k = 0; k < 3; k++) {
      points[s_torso][k] = bones.positions[rider_bone_torso][k] + 0.6f * bones.frames[rider_bone_torso][3 + k];
      points[s_thigh][k] = (bones.positions[rider_bone_left_thigh][k] + bones.positions[rider_bone_left_shin][k]) / 2;
    }
  }

  unsigned colour_at(const std::vector<unsigned char> &pixels, const float p[3], const camera &c = side_view) {
    pixel at = project(c, p);
    if (at.x < 0 || at.y < 0 || at.x >= view_size || at.y >= view_size) return ~0u;  // out of the view
    return pixel_at(pixels, at.x, at.y);
  }
};

TEST_F(BikeWindow, EachModeShowsItsParts) {
  const unsigned B = background;
  struct {
    const char *what;
    int32_t mode, crash_timer;
    unsigned expected[s_count];
    int32_t binds;  // one per texture group shown, and the sky's
  } cases[] = {
      {"someone else's bike", 0, 0, {red, red, red, swingarm_shine, green, green, blue, B, yellow}, 5},
      {"own, rider hidden", 1, 0, {red, red, B, B, B, B, B, B, B}, 2},
      {"own, rider hidden, crashed", 1, 1, {red, red, red, swingarm_shine, green, green, B, B, B}, 3},
      {"own with first-person body", 2, 0, {red, red, B, B, B, B, B, blue, B}, 3},
      {"own with first-person body, crashed", 2, 1, {red, red, red, swingarm_shine, green, green, B, blue, B}, 4},
  };
  for (const auto &c : cases) {
    // A crashed rider's loose feet start where his feet were.
    b->crash_timer = 0;
    rider_pose_targets(b, b->limb_points[0].position, nullptr, b->limb_points[1].position, nullptr);
    b->crash_timer = c.crash_timer;
    float points[s_count][3];
    samples(points);
    texture_changes = 0;
    std::vector<unsigned char> pixels = draw(c.mode);
    EXPECT_EQ(texture_changes, c.binds) << c.what;
    for (int i = 0; i < s_count; i++)
      EXPECT_LE(channel_gap(colour_at(pixels, points[i]), c.expected[i]), 1)
          << c.what << ": " << sample_names[i] << " " << std::hex << colour_at(pixels, points[i]);
  }
  // Above the rider there is nothing.
  std::vector<unsigned char> pixels = draw(0);
  const float sky_point[3] = {place[0], 9, place[2] + 3.5f};
  EXPECT_EQ(colour_at(pixels, sky_point), background);
}

TEST_F(BikeWindow, RiderAndHelmetFollowTheRiderBody) {
  float before[s_count][3];
  samples(before);
  std::vector<unsigned char> first = draw(0);
  ASSERT_EQ(colour_at(first, before[s_torso]), blue);
  ASSERT_EQ(colour_at(first, before[s_helmet]), yellow);
  // The rider stands up in the pegs and leans forward.
  dBodyID rider = b->bodies[bike_body_rider];
  const dReal *p = dBodyGetPosition(rider);
  dBodySetPosition(rider, p[0], p[1] + 1.5f, p[2] - 0.5f);
  dMatrix3 lean;
  dRFromAxisAndAngle(lean, 1, 0, 0, -0.3);
  dBodySetRotation(rider, lean);
  float after[s_count][3];
  samples(after);
  EXPECT_GT(after[s_torso][1], before[s_torso][1] + 1);
  std::vector<unsigned char> second = draw(0);
  EXPECT_EQ(colour_at(second, after[s_torso]), blue);
  EXPECT_EQ(colour_at(second, after[s_helmet]), yellow);
  EXPECT_EQ(colour_at(second, before[s_torso]), background);
  EXPECT_EQ(colour_at(second, before[s_helmet]), background);
  // The bike's own parts stay.
  EXPECT_EQ(colour_at(second, after[s_frame]), red);
}

TEST_F(BikeWindow, BodiesAreLeftExactlyAsTheyWere) {
  struct body_state {
    dReal position[3], rotation[12], quaternion[4], velocity[3], spin[3];
  };
  auto state = [&](body_state out[bike_body_count]) {
    for (int i = 0; i < bike_body_count; i++) {
      dBodyID body = b->bodies[i];
      memcpy(out[i].position, dBodyGetPosition(body), sizeof out[i].position);
      memcpy(out[i].rotation, dBodyGetRotation(body), sizeof out[i].rotation);
      memcpy(out[i].quaternion, dBodyGetQuaternion(body), sizeof out[i].quaternion);
      memcpy(out[i].velocity, dBodyGetLinearVel(body), sizeof out[i].velocity);
      memcpy(out[i].spin, dBodyGetAngularVel(body), sizeof out[i].spin);
    }
  };
  // Some ticks of falling and settling give the bodies everyday, unrounded poses.
  for (int tick = 0; tick < 20; tick++) dWorldStep(ode_world, tick_seconds);
  body_pose drawn;
  ASSERT_EQ(rider_tilt_pose(b, &drawn), 1);  // the rider is drawn leaning
  body_state before[bike_body_count], after[bike_body_count];
  state(before);
  for (int32_t mode : {0, 1, 2}) draw(mode);
  state(after);
  EXPECT_EQ(memcmp(before, after, sizeof before), 0);
}

TEST_F(BikeWindow, OpacityFadesTheLitPassButNotTheReflections) {
  float points[s_count][3];
  samples(points);
  for (float alpha : {1.0f, 0.5f, 0.0f}) {
    bike_draw_alpha = alpha;
    std::vector<unsigned char> pixels = draw(0);
    bike_draw_alpha = 1;
    unsigned lit = 0;
    for (int shift : {0, 8, 16}) {
      float mixed = alpha * (float)(red >> shift & 255) + (1 - alpha) * (float)(background >> shift & 255);
      lit |= (unsigned)std::lround(mixed) << shift;
    }
    EXPECT_LE(channel_gap(colour_at(pixels, points[s_frame]), lit), 2) << alpha;
    unsigned shone = 0;
    for (int shift : {0, 8, 16}) shone |= std::min(255u, (lit >> shift & 255) + (shine >> shift & 255)) << shift;
    EXPECT_LE(channel_gap(colour_at(pixels, points[s_swingarm]), shone), 2) << alpha;
  }
}

TEST_F(BikeWindow, SuperDebugMarksTheRobotLine) {
  // Three points ahead of the bike: grounded, the robot's current one, airborne.
  line_point line[3] = {{{place[0] - 5, 0.5f, place[2] - 20}, 10, 0},
                        {{place[0], 0.5f, place[2] - 20}, 10, 0},
                        {{place[0] + 5, 0.5f, place[2] - 20}, -10, 0}};
  for (const line_point &p : line) vemo_array_append(&b->robot_line, &p);
  b->robot_point = 1;
  const unsigned expected[3] = {0x808080, 0xffffff, 0x8080ff};
  for (int verbose : {0, 2}) {
    log_verbose = verbose;
    std::vector<unsigned char> pixels = draw(0, top_view);
    for (int i = 0; i < 3; i++) {
      const float *p = line[i].position;
      float pad[3] = {p[0] + 1.25f, p[1], p[2]};
      if (verbose) {
        EXPECT_LE(channel_gap(colour_at(pixels, p, top_view), expected[i]), 1) << i;
        EXPECT_EQ(colour_at(pixels, pad, top_view), 0u) << i;
      } else {
        EXPECT_EQ(colour_at(pixels, p, top_view), background) << i;
      }
    }
  }
  log_verbose = 0;
}

TEST_F(BikeWindow, ShaderProgramsDrawTheSamePicture) {
  std::vector<unsigned char> fixed = draw(0);
  gl_load_extensions();
  if (!gl_use_shaders || gl_texture_units < 3) GTEST_SKIP() << "no shader programs";
  ASSERT_EQ(shaders_init(), 1) << test_read_file(log);
  float points[s_count][3];
  samples(points);
  std::vector<unsigned char> shaded = draw(0);
  for (int i = 0; i < s_count; i++)
    EXPECT_LE(channel_gap(colour_at(shaded, points[i]), colour_at(fixed, points[i])), 3)
        << sample_names[i] << std::hex << " " << colour_at(shaded, points[i]) << " " << colour_at(fixed, points[i]);
  // The fixed pipeline is back with the map units empty.
  EXPECT_EQ(shader_current_slot, SHADER_FIXED);
  for (GLenum unit : {GL_TEXTURE1_ARB, GL_TEXTURE2_ARB}) {
    gl_ext_procs.glActiveTextureARB(unit);
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
  }
  gl_ext_procs.glActiveTextureARB(GL_TEXTURE0_ARB);
  shaders_free();
  gl_use_shaders = 0;
}

// The game's own models, once the data builder makes them: every group shows where
// its parts are, in each pass, without a GL error.
class GameBikeWindow : public BikeWindow {
 protected:
  GameBikeWindow() { game_data = true; }
};

// Whether any pixel within r of p differs from the background.
bool drawn_near(const std::vector<unsigned char> &pixels, pixel p, int r) {
  for (int y = std::max(0, p.y - r); y <= std::min(view_size - 1, p.y + r); y++)
    for (int x = std::max(0, p.x - r); x <= std::min(view_size - 1, p.x + r); x++)
      if (pixel_at(pixels, x, y) != background) return true;
  return false;
}

TEST_F(GameBikeWindow, TheGameModelsDrawWhereTheirBodiesAre) {
  float points[s_count][3];
  samples(points);
  for (int32_t mode : {0, 2}) {
    std::vector<unsigned char> pixels = draw(mode);
    for (int i : {s_frame, s_front, s_rear, s_torso, s_helmet}) {
      if (mode == 2 && i != s_frame) continue;  // seen from the saddle
      EXPECT_TRUE(drawn_near(pixels, project(side_view, points[i]), 2)) << sample_names[i] << " mode " << mode;
    }
    const float sky_point[3] = {place[0], 9, place[2] + 3.5f};
    EXPECT_EQ(colour_at(pixels, sky_point), background);
  }
}

}  // namespace
