// ".shp" files: what loads, what is refused as a whole, the cache and the instances.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "data/shape.h"
#include "test_support.h"

// Writes small shape files into the test data folder and loads them by "@" name, either as the
// cached shape from shape_load or as a separate copy from shape_instance_new. A file starts with a
// sphere count, followed by seven numbers for each sphere. Since the cache goes by name and
// outlives a test, each test uses file names of its own.
static void write_data(const std::string &name, const std::string &bytes) {
  test_write_file(test_qz_home + "/" + name, bytes);
}

TEST(ShapeLoad, ReadsSpheresAndBoundingRadius) {
  // Each sphere is a centre, radius, friction, spring and damping. The mix of spaces, tabs and
  // newlines shows that any of them may separate the numbers.
  write_data("two.shp", "2\n 3 4 0 1 0.5 1000 20\n\t0 0 -2  0.25 0.75 500 10\n");
  shape *s = shape_load("@two.shp");
  ASSERT_NE(s, nullptr);
  EXPECT_STREQ(shape_name(s), "@two.shp");
  ASSERT_EQ(s->sphere_count, 2);
  // A null master marks the cached shape itself; instances point back to it.
  EXPECT_EQ(s->master, nullptr);
  const shape_sphere &a = s->spheres[0], &b = s->spheres[1];
  EXPECT_FLOAT_EQ(a.centre[0], 3);
  EXPECT_FLOAT_EQ(a.centre[1], 4);
  EXPECT_FLOAT_EQ(a.centre[2], 0);
  EXPECT_FLOAT_EQ(a.radius, 1);
  EXPECT_FLOAT_EQ(a.friction, 0.5f);
  EXPECT_FLOAT_EQ(a.spring, 1000);
  EXPECT_FLOAT_EQ(a.damping, 20);
  EXPECT_FLOAT_EQ(b.centre[2], -2);
  EXPECT_FLOAT_EQ(b.damping, 10);
  EXPECT_FLOAT_EQ(shape_radius(s), 6);  // |(3, 4, 0)| + 1 beats 2 + 0.25
}

TEST(ShapeLoad, RefusesMalformedFilesAsAWhole) {
  const struct {
    // Numbers such as 1e999 and 1e400 overflow to infinity when read, so they are refused although
    // they are well-formed text. One bad value refuses the entire file, not just its sphere.
    const char *what, *bytes;
  } cases[] = {
      {"no count", ""},
      {"count not a number", "two 0 0 0 1 1 1 1"},
      {"negative count", "-1\n"},
      {"fewer spheres than counted", "2\n0 0 0 1 1 1 1\n"},
      {"a sphere cut short", "1\n0 0 0 1 1 1\n"},
      {"a centre that is not a number", "1\n0 x 0 1 1 1 1\n"},
      {"an infinite centre", "1\n1e999 0 0 1 1 1 1\n"},
      {"an infinite radius", "1\n0 0 0 -1e999 1 1 1\n"},
      {"an infinite damping", "1\n0 0 0 1 1 1 1e400\n"},
  };
  int n = 0;
  for (const auto &c : cases) {
    // A separate name for each case, bad0.shp, bad1.shp and so on, keeps one case from affecting
    // the next.
    std::string name = "bad" + std::to_string(n++) + ".shp";
    write_data(name, c.bytes);
    EXPECT_EQ(shape_load(("@" + name).c_str()), nullptr) << c.what;
    EXPECT_EQ(shape_instance_new(("@" + name).c_str()), nullptr) << c.what;
  }
  EXPECT_EQ(shape_load("@missing.shp"), nullptr);
}

TEST(ShapeLoad, CountZeroHasNoSpheresAndNoRadius) {
  write_data("empty.shp", "0\n");
  shape *s = shape_load("@empty.shp");
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->sphere_count, 0);
  EXPECT_EQ(shape_radius(s), 0);
}

TEST(ShapeLoad, AFailedLoadIsTriedAgain) {
  // The file must not exist yet: this failure has to leave nothing in the cache that would hide
  // the file written next.
  EXPECT_EQ(shape_load("@later.shp"), nullptr);
  write_data("later.shp", "1 0 0 0 2 1 1 1");
  EXPECT_NE(shape_load("@later.shp"), nullptr);
}

TEST(ShapeLoad, InstancesShareTheCachedShapeButNotItsSpheres) {
  write_data("gate.shp", "1\n1 2 3 0.5 1 2 3\n");
  shape *master = shape_load("@gate.shp");
  // The same pointer comes back, not just an equal shape.
  EXPECT_EQ(shape_load("@gate.shp"), master);
  shape *a = shape_instance_new("@gate.shp"), *b = shape_instance_new("@gate.shp");
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_NE(a, b);
  EXPECT_EQ(a->master, master);
  EXPECT_EQ(b->master, master);
  EXPECT_STREQ(shape_name(a), "@gate.shp");
  // The names read the same but are stored apart, so an instance does not borrow the master's
  // text.
  EXPECT_NE(shape_name(a), shape_name(master));
  EXPECT_FLOAT_EQ(shape_radius(a), shape_radius(master));
  // The collision code writes world centres into an instance; the master keeps its own.
  a->spheres[0].centre[0] = 100;
  // The other instance and the master still hold the 1 from the file, so each has spheres of its
  // own.
  EXPECT_FLOAT_EQ(b->spheres[0].centre[0], 1);
  EXPECT_FLOAT_EQ(master->spheres[0].centre[0], 1);
  // Only the instances are freed here; the master stays with the cache, which may hand it out
  // again.
  free(a);
  free(b);
}
