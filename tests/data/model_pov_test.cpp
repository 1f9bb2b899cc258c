// The POV-Ray "mesh2" text of a model's first mesh, against a hand-checked file.
#include <gtest/gtest.h>

#include <string>

#include "data/model.h"
#include "data/vfile.h"
#include "model_fixtures.h"

static std::string golden(const char *name) {
  std::string here = __FILE__;
  return test_read_file(here.substr(0, here.rfind('/')) + "/golden/" + name);
}

TEST(ModelPov, FirstMeshAsMesh2) {
  // The file's v of 0.25 is kept as 0.75 and written so; the second mesh is not written.
  km_fixture("post.km",
             "KM1\n"
             "32 1 1 1 1 3 1\n"
             "-1.5 0 2.25  0 1 0  0 0\n"
             "1 0.125 -3  0 0 -1  1 0.25\n"
             "0 10 0  1 0 0  0.5 1\n"
             "2 0 1\n"
             "32 1 1 1 1 1 0\n"
             "9 9 9  0 1 0  0 0\n");
  model *m = km_load("@post.km");
  ASSERT_NE(m, nullptr);
  vfile *f = vfile_open("@post.pov", "wb");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(model_write_pov_mesh2(m, f), 1);
  vfile_close(f);
  model_free_meshes(m);
  std::string want = golden("model_pov_mesh2.txt");
  ASSERT_FALSE(want.empty());
  EXPECT_EQ(test_read_file(test_xdg_data + "/Tarvex/post.pov"), want);
}
