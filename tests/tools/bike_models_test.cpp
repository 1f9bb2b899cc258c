// The bike and rider models and skins of the built "base.vrk", read back through the
// game's own caches without a GL context: every part loads with its distant variant,
// is wound as it is shaded, keeps its reflective coats last (the first pass stops at
// them), and sits where its collision shape does; the rider's skin has the nine bones
// the drawing poses, each vertex following the bones of the limb it lies on; and the
// builder writes the same "base.vrk" again.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "data/model.h"
#include "data/shape.h"
#include "data/texture.h"
#include "test_support.h"

class BikeModels : public testing::Test {
 protected:
  void SetUp() override {
    if (!test_file_exists(TARVEX_DATA_DIR "/base.vrk")) GTEST_SKIP() << "build the gamedata target";
    setenv("QZ_HOME", TARVEX_DATA_DIR, 1);
  }
};

static const char *const stems[] = {"crf250", "kx250f", "rmz250", "yz250f", "cr125",
                                    "kx125",  "rm125",  "yz125",  "125sx"};
// How far a drawn part may reach past the spheres it collides with, ft.
static const float reach_margin = 0.375f;

static float length3(const float *v) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

// Triangles of all the model's meshes: the budget that keeps forty bikes cheap to draw.
static int triangles_of(const model *m) {
  int n = 0;
  for (; m; m = m->next_mesh) n += m->triangle_count;
  return n;
}

// Every triangle's winding agrees with its first vertex's normal; reflective meshes
// come after all the ordinary ones.
static void expect_well_formed(const model *m, const std::string &name) {
  int reflective_seen = 0;
  for (const model *mesh = m; mesh; mesh = mesh->next_mesh) {
    if (mesh->shininess < 0) reflective_seen = 1;
    EXPECT_FALSE(reflective_seen && mesh->shininess >= 0) << name << ": an ordinary mesh after a reflective one";
    int bad = 0;
    for (int32_t t = 0; t < mesh->triangle_count; t++) {
      const int32_t *c = mesh->triangles + 3 * t;
      const float *p0 = mesh->positions + 3 * c[0], *p1 = mesh->positions + 3 * c[1], *p2 = mesh->positions + 3 * c[2];
      float e1[3] = {p1[0] - p0[0], p1[1] - p0[1], p1[2] - p0[2]}, e2[3] = {p2[0] - p0[0], p2[1] - p0[1], p2[2] - p0[2]};
      float face[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0]};
      float n[3] = {0, 0, 0};
      for (int k = 0; k < 3; k++)
        for (int j = 0; j < 3; j++) n[j] += mesh->normals[3 * c[k] + j];
      if (face[0] * n[0] + face[1] * n[1] + face[2] * n[2] < 0) bad++;
    }
    EXPECT_EQ(bad, 0) << name << ": triangles wound against their normals";
  }
}

// The part stays within its shape's reach, and covers every sphere of the shape.
static void expect_fits_shape(const model *m, const char *shape_name, const std::string &name, int covers) {
  shape *s = shape_load(shape_name);
  ASSERT_NE(s, nullptr) << shape_name;
  float lo[3] = {1e9f, 1e9f, 1e9f}, hi[3] = {-1e9f, -1e9f, -1e9f}, farthest = 0;
  for (const model *mesh = m; mesh; mesh = mesh->next_mesh)
    for (int32_t i = 0; i < mesh->vertex_count; i++) {
      const float *p = mesh->positions + 3 * i;
      farthest = std::fmax(farthest, length3(p));
      for (int k = 0; k < 3; k++) {
        lo[k] = std::fmin(lo[k], p[k]);
        hi[k] = std::fmax(hi[k], p[k]);
      }
    }
  EXPECT_LE(farthest, shape_radius(s) + reach_margin) << name << " reaches past " << shape_name;
  if (!covers) return;
  for (int32_t i = 0; i < s->sphere_count; i++)
    for (int k = 0; k < 3; k++) {
      const shape_sphere &b = s->spheres[i];
      EXPECT_GE(b.centre[k], lo[k] - b.radius) << name << " sphere " << i << " axis " << k;
      EXPECT_LE(b.centre[k], hi[k] + b.radius) << name << " sphere " << i << " axis " << k;
    }
}

TEST_F(BikeModels, ChassisPartsLoadAndSitInTheirShapes) {
  struct part {
    const char *suffix, *shape;
    int covers;  // 0: the number quads, which cover only their plates
  } parts[] = {
      {"_frame.km", "@generic_frame.shp", 1},           {"_fork_upper.km", "@generic_fork_upper.shp", 1},
      {"_fork_lower.km", "@generic_fork_lower.shp", 1}, {"_swingarm.km", "@generic_swingarm.shp", 1},
      {"_side_plates.km", "@generic_frame.shp", 0},     {"_front_plate.km", "@generic_fork_upper.shp", 0},
  };
  for (const char *stem : stems)
    for (const part &p : parts) {
      std::string name = std::string("@") + stem + p.suffix;
      model *m = model_get(name.c_str());
      ASSERT_NE(m, nullptr) << name;
      EXPECT_EQ(m->weight_count, 0) << name;
      EXPECT_LE(triangles_of(m), 2000) << name;
      expect_well_formed(m, name);
      expect_fits_shape(m, p.shape, name, p.covers);
    }
}

TEST_F(BikeModels, WheelsLoadWithTheirDistantVariants) {
  for (const char *wheel : {"front_wheel", "rear_wheel"}) {
    std::string name = std::string("@") + wheel + ".km", shape_name = std::string("@") + wheel + ".shp";
    model *m = model_get(name.c_str());
    ASSERT_NE(m, nullptr) << name;
    expect_well_formed(m, name);
    expect_fits_shape(m, shape_name.c_str(), name, 1);
    EXPECT_TRUE(model_is_translucent(m)) << name << ": the rim's coat";
    ASSERT_NE(m->next_lod, nullptr) << name;
    EXPECT_EQ(m->next_lod->lod_index, 5);
    EXPECT_LE(triangles_of(m), 2500) << name;
    EXPECT_LT(triangles_of(m->next_lod), triangles_of(m) / 2) << name;
    expect_well_formed(m->next_lod, name + " lod5");
    expect_fits_shape(m->next_lod, shape_name.c_str(), name + " lod5", 1);
  }
}

TEST_F(BikeModels, BaseTexturesLoad) {
  const char *names[] = {"@crf250.png", "@kx250f.png", "@rmz250.png",    "@yz250f.png", "@yz250f_se.png",
                         "@cr125.png",  "@kx125.png",  "@rm125.png",     "@yz125.png",  "@125sx.png",
                         "@wheels.png", "@rider_body.png", "@rider_head.png"};
  for (const char *name : names) EXPECT_NE(texture_get(name), 0u) << name;
}

// The nine rest points of the drawing's bones (rider body frame), and where each bone's
// limb ends: the hands at the grips, the feet at the pegs, the torso at the neck.
static const float rest[9][3] = {{-1.456f, 0.875f, 0.01f}, {1.456f, 0.875f, 0.01f},  {-0.556f, 0.875f, 0.01f},
                                 {0.556f, 0.875f, 0.01f},  {-0.269f, -2.208f, 0.01f}, {0.269f, -2.208f, 0.01f},
                                 {-0.269f, -0.88f, 0.01f}, {0.269f, -0.88f, 0.01f},   {0, -0.88f, 0.01f}};
static const float limb_end[9][3] = {{-2.76f, 0.875f, 0}, {2.76f, 0.875f, 0},  {-1.456f, 0.875f, 0},
                                     {1.456f, 0.875f, 0}, {-0.269f, -3.99f, 0}, {0.269f, -3.99f, 0},
                                     {-0.269f, -2.208f, 0}, {0.269f, -2.208f, 0}, {0, 1.32f, 0}};

static float segment_distance(const float *p, const float *a, const float *b) {
  float ab[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]}, ap[3] = {p[0] - a[0], p[1] - a[1], p[2] - a[2]};
  float t = (ap[0] * ab[0] + ap[1] * ab[1] + ap[2] * ab[2]) / (ab[0] * ab[0] + ab[1] * ab[1] + ab[2] * ab[2]);
  t = t < 0 ? 0 : t > 1 ? 1 : t;
  float d[3] = {ap[0] - t * ab[0], ap[1] - t * ab[1], ap[2] - t * ab[2]};
  return length3(d);
}

// Each vertex lies on the limb of the bone that carries most of it.
static void expect_weighted_to_its_limbs(const model *m, const std::string &name) {
  ASSERT_EQ(m->weight_count, 9) << name;
  int stray = 0;
  for (int32_t i = 0; i < m->vertex_count; i++) {
    const float *w = m->weights + 9 * i, *p = m->positions + 3 * (m->vertex_count + i);
    float sum = 0;
    int most = 0;
    for (int b = 0; b < 9; b++) {
      sum += w[b];
      if (w[b] > w[most]) most = b;
    }
    EXPECT_NEAR(sum, 1, 1e-4) << name << " vertex " << i;
    float limit = most == 8 ? 0.65f : 0.5f;  // the torso is broader than any limb
    if (segment_distance(p, rest[most], limb_end[most]) > limit) stray++;
  }
  EXPECT_EQ(stray, 0) << name << ": vertices away from the limb of their bone";
}

TEST_F(BikeModels, RiderBodiesCarryTheNineBones) {
  for (const char *name : {"@rider_body.km", "@rider_body_fp.km", "@rider_plate.km"}) {
    model *m = model_get(name);
    ASSERT_NE(m, nullptr) << name;
    expect_well_formed(m, name);
    expect_weighted_to_its_limbs(m, name);
  }
  model *body = model_get("@rider_body.km");
  ASSERT_NE(body->next_lod, nullptr);
  expect_weighted_to_its_limbs(body->next_lod, "rider_body lod5");
  // The first-person body keeps clear of the camera at the neck.
  model *fp = model_get("@rider_body_fp.km");
  const float neck[3] = {0, 1.24f, 0.01f};
  for (int32_t i = 0; i < fp->vertex_count; i++) {
    const float *p = fp->positions + 3 * (fp->vertex_count + i);
    float d[3] = {p[0] - neck[0], p[1] - neck[1], p[2] - neck[2]};
    ASSERT_GT(length3(d), 0.45f) << "first-person vertex " << i;
  }
  // The back number rides wholly on the torso.
  model *plate = model_get("@rider_plate.km");
  for (int32_t i = 0; i < plate->vertex_count; i++) EXPECT_FLOAT_EQ(plate->weights[9 * i + 8], 1) << i;
}

// The torso bone leaned forward as the bike definitions seat the rider (hip centre to
// shoulder centre), every bone moved the same way: the body and the helmet at the neck
// point stay within the rider's collision shape.
TEST_F(BikeModels, SeatedRiderFitsTheRiderShape) {
  model *body = model_get("@rider_body.km"), *head = model_get("@rider_head.km");
  shape *s = shape_load("@generic_rider.shp");
  ASSERT_TRUE(body && head && s);
  const float hip[3] = {0, -0.5708867f, 0.6706067f}, spine[3] = {0, 0.5803751f - hip[1], -0.6545141f - hip[2]};
  float up = length3(spine), y[3] = {0, spine[1] / up, spine[2] / up}, z[3] = {0, -y[2], y[1]};
  EXPECT_NEAR(up, 0.875f + 0.88f, 1e-3) << "the bind pose's spine is the seated one";
  float bind[27], now[27], turns[81];
  for (int b = 0; b < 9; b++) {
    float d[3] = {rest[b][0] - rest[8][0], rest[b][1] - rest[8][1], rest[b][2] - rest[8][2]};
    const float frame[9] = {1, 0, 0, y[0], y[1], y[2], z[0], z[1], z[2]};
    for (int k = 0; k < 3; k++) {
      bind[3 * b + k] = rest[b][k];
      now[3 * b + k] = hip[k] + d[0] * frame[k] + d[1] * frame[3 + k] + d[2] * frame[6 + k];
    }
    for (int k = 0; k < 9; k++) turns[9 * b + k] = frame[k];
  }
  model_skin(body, bind, now, turns, 9);
  for (int32_t i = 0; i < body->vertex_count; i++) {
    if (body->weights[9 * i + 8] < 0.999f) continue;
    ASSERT_LE(length3(body->positions + 3 * i), shape_radius(s) + reach_margin) << "torso vertex " << i;
  }
  const float neck[3] = {0, 0.808383f, -0.9433694f};
  expect_well_formed(head, "rider_head");
  EXPECT_TRUE(model_is_translucent(head));
  for (const model *mesh = head; mesh; mesh = mesh->next_mesh)
    for (int32_t i = 0; i < mesh->vertex_count; i++) {
      const float *p = mesh->positions + 3 * i;
      float at[3] = {p[0] + neck[0], p[1] + neck[1], p[2] + neck[2]};
      ASSERT_LE(length3(at), shape_radius(s) + reach_margin) << "helmet vertex " << i;
    }
}

TEST_F(BikeModels, TheBuilderWritesTheSameBaseArchiveAgain) {
  std::string folder = test_home + "/again", program = TARVEX_BIN_DIR "/databuild";
  char *argv[] = {program.data(), folder.data(), nullptr};
  char *envp[] = {(char *)"TZ=UTC", (char *)"LC_ALL=C", nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  pid_t pid;
  int status = -1;
  ASSERT_EQ(posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, envp), 0);
  posix_spawn_file_actions_destroy(&actions);
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_TRUE(test_read_file(folder + "/base.vrk") == test_read_file(TARVEX_DATA_DIR "/base.vrk"));
}
