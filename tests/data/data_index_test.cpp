// The data folders, the data index with its ".vrk" archives, and the name list.
// Every test is its own process, so each lays out its files before the first
// data_dir or data_index_build call fixes the folders and the index for the run.
#include <gtest/gtest.h>
#include <limits.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "data/data_dirs.h"
#include "data/util.h"
#include "test_support.h"

static std::string home_path(const std::string &name) { return test_xdg_data + "/Tarvex/" + name; }
static std::string qz_path(const std::string &name) { return test_qz_home + "/" + name; }

// One archive member to pack: its name as written in the header line, and its contents.
struct member_bytes {
  std::string name, bytes;
};

// Packs members into the archive layout: a line with size and name for each, a "-" line, then the
// contents back to back in the same order. A member "shared" holding "home a" becomes "6
// shared\n-\nhome a". Names go in unchanged, so a test can pass doubled slashes.
static std::string archive(const std::vector<member_bytes> &members) {
  std::string header, data;
  for (const member_bytes &m : members) {
    header += std::to_string(m.bytes.size()) + " " + m.name + "\n";
    data += m.bytes;
  }
  return header + "-\n" + data;
}

// Copies the null-terminated name list in its own order, so comparing with an expected vector
// checks sorting as well as content. A null list gives an empty vector. The call also builds the
// index if no test step has done so yet.
static std::vector<std::string> names(void) {
  std::vector<std::string> out;
  for (char **name = data_list_names(); name && *name; name++) out.push_back(*name);
  return out;
}

// Scans data_index directly and builds nothing, so data_index_build or names() has to run first.
// Matches keep their index order, which the priority tests depend on. The pointers refer to
// elements inside the array.
static std::vector<const data_index_entry *> entries_named(const std::string &name) {
  std::vector<const data_index_entry *> out;
  for (int32_t i = 0; i < data_index.count; i++) {
    const data_index_entry *e = (const data_index_entry *)growable_array_get(&data_index, i);
    if (e->name == name) out.push_back(e);
  }
  return out;
}

// The bytes an entry stands for, read from its file.
static std::string entry_bytes(const data_index_entry *e) {
  // For an archive member the path is the archive's, so offset and size cut the member out of the
  // whole file.
  return test_read_file(e->path).substr((size_t)e->offset, (size_t)e->size);
}

static std::string program_path(void) {
  char exe[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
  // readlink adds no terminating NUL, so the string is built from the returned length. A failure
  // gives an empty string.
  return n > 0 ? std::string(exe, (size_t)n) : "";
}

TEST(DataFolders, QzHomeReplacesTheProgramFolder) {
  EXPECT_STREQ(data_dir(0), (test_xdg_data + "/Tarvex/").c_str());
  EXPECT_STREQ(data_dir(1), (test_qz_home + "/").c_str());
  // Null marks the end of the folders. There are two, numbered 0 and 1, which is why archive
  // ordinals start at 2.
  EXPECT_EQ(data_dir(2), nullptr);
  std::string program = program_path();
  std::string program_name = program.substr(program.rfind('/') + 1);
  // The test program lies in its own folder, so its name would be listed if that folder were still
  // searched.
  for (const std::string &name : names()) EXPECT_NE(name, program_name);
}

TEST(DataFolders, TheProgramFolderIsDataWithoutQzHome) {
  // This has to come before the first data_dir call, which settles the folders for the rest of the
  // process.
  unsetenv("QZ_HOME");
  std::string program = program_path();
  size_t slash = program.rfind('/');
  // The slash is kept because data_dir returns folders with a trailing one.
  EXPECT_EQ(data_dir(1), program.substr(0, slash + 1));
  std::vector<std::string> all = names();
  EXPECT_NE(std::find(all.begin(), all.end(), program.substr(slash + 1)), all.end());
}

// A loose file has its folder's number as priority, 0 or 1, while members have their archive's
// ordinal, from 2 up. So the loose "tracks/x/desc" with 1 comes before the member with 3, and
// "shared" is found at 2, 3 and 4.
TEST(DataIndex, LowerPriorityFirstAmongEqualNames) {
  test_write_file(home_path("config"), "home");
  test_write_file(qz_path("config"), "data");
  test_write_file(qz_path("tracks/x/desc"), "loose");
  // Archives take ordinals in index order, by name then folder: home a.vrk, data a.vrk, b.vrk.
  test_write_file(home_path("a.vrk"), archive({{"shared", "home a"}}));
  test_write_file(qz_path("a.vrk"), archive({{"tracks/x/desc", "member"}, {"shared", "data a"}}));
  test_write_file(qz_path("b.vrk"), archive({{"shared", "data b"}}));
  ASSERT_EQ(data_index_build(), 1);

  struct expected_entry {
    std::string path;
    int32_t priority;
    std::string bytes;
  };
  const struct {
    const char *name;
    std::vector<expected_entry> entries;
  } cases[] = {
      {"config", {{home_path("config"), 0, "home"}, {qz_path("config"), 1, "data"}}},
      {"tracks/x/desc", {{qz_path("tracks/x/desc"), 1, "loose"}, {qz_path("a.vrk"), 3, "member"}}},
      {"shared",
       {{home_path("a.vrk"), 2, "home a"},
        {qz_path("a.vrk"), 3, "data a"},
        {qz_path("b.vrk"), 4, "data b"}}},
  };
  for (const auto &c : cases) {
    std::vector<const data_index_entry *> found = entries_named(c.name);
    // A wrong count has to stop the test here, since the loop below indexes the expected entries
    // by the found ones.
    ASSERT_EQ(found.size(), c.entries.size()) << c.name;
    for (size_t i = 0; i < found.size(); i++) {
      EXPECT_EQ(found[i]->path, c.entries[i].path) << c.name << " " << i;
      EXPECT_EQ(found[i]->priority, c.entries[i].priority) << c.name << " " << i;
      EXPECT_EQ(entry_bytes(found[i]), c.entries[i].bytes) << c.name << " " << i;
    }
  }
}

TEST(DataIndex, DamagedArchiveAddsNoMemberYetUsesItsOrdinal) {
  test_write_file(qz_path("a.vrk"), "3 first\n4 second");  // last line lacks its line feed
  test_write_file(qz_path("b.vrk"), "3 lost\nabc");        // no end line
  test_write_file(qz_path("c.vrk"), archive({{"good", "abc"}}));
  std::vector<std::string> expected = {"a.vrk", "b.vrk", "c.vrk", "good"};
  EXPECT_EQ(names(), expected);
  ASSERT_EQ(entries_named("good").size(), 1u);
  // Two folders plus the two damaged archives before it: a.vrk takes 2, b.vrk takes 3, c.vrk gets
  // 4.
  EXPECT_EQ(entries_named("good")[0]->priority, 2 + 2);
}

// A member named "inner.vrk" is listed but not opened, so "deep" stays out. A bare ".vrk" and the
// upper-case ending are listed as ordinary files, without "dot" or "upper".
TEST(DataIndex, OnlyLooseLowerCaseVrkFilesAreArchives) {
  test_write_file(qz_path("outer.vrk"), archive({{"inner.vrk", archive({{"deep", "x"}})}}));
  test_write_file(qz_path(".vrk"), archive({{"dot", "x"}}));
  test_write_file(qz_path("UP.VRK"), archive({{"upper", "x"}}));
  std::vector<std::string> expected = {".vrk", "UP.VRK", "inner.vrk", "outer.vrk"};
  EXPECT_EQ(names(), expected);
}

TEST(DataIndex, NameListHoldsEveryNameOnce) {
  test_write_file(home_path("config"), "x");
  test_write_file(home_path("demos/a.qzdemo"), "x");
  test_write_file(qz_path("desc"), "x");
  test_write_file(qz_path("pack.vrk"),
                  archive({{"desc", "y"}, {"config", "y"}, {"tracks//x/desc", "y"}}));
  std::vector<std::string> expected = {"config", "demos/a.qzdemo", "desc", "pack.vrk",
                                       "tracks/x/desc"};
  EXPECT_EQ(names(), expected);
  // Built once per run: a file made later is not listed.
  char **first = data_list_names();
  test_write_file(qz_path("later"), "x");
  EXPECT_EQ(data_index_build(), 1);
  // Comparing the pointers shows that the second build call left the same list in place rather
  // than making an equal one.
  EXPECT_EQ(data_list_names(), first);
  EXPECT_EQ(names(), expected);
}

// The byte \xe9 is 233 unsigned and sorts after "z" at 122; as a signed char it would be negative
// and sort first. Priority counts only between equal names, so "A" with 5 still precedes "a" with
// 0.
TEST(DataIndex, CompareOrdersNamesByUnsignedBytesThenPriority) {
  const struct {
    const char *a;
    int32_t pa;
    const char *b;
    int32_t pb;
    int sign;
  } cases[] = {
      {"a", 0, "b", 0, -1}, {"\xe9", 0, "z", 0, 1}, {"A", 5, "a", 0, -1},
      {"ab", 0, "a", 9, 1}, {"a", 1, "a", 0, 1},    {"a", 2, "a", 2, 0},
  };
  for (const auto &c : cases) {
    data_index_entry x = {nullptr, (char *)c.a, 0, 0, c.pa}, y = {nullptr, (char *)c.b, 0, 0, c.pb};
    int result = data_index_compare(&x, &y);
    // Only the sign is compared, since a comparison function may return any positive or negative
    // number.
    EXPECT_EQ((result > 0) - (result < 0), c.sign)
        << c.a << "/" << c.pa << " vs " << c.b << "/" << c.pb;
  }
}

// "loop/up" leads back to the data folder and "loop/self" to "loop" itself, so following either
// would never end. "other" points to a folder that is not one of its own parents, so the same file
// is listed again as "other/f". The dangling link has no file to list.
TEST(DataIndex, SymbolicLinkLoopsAreNotFollowed) {
  test_write_file(qz_path("loop/f"), "x");
  ASSERT_EQ(symlink("..", qz_path("loop/up").c_str()), 0);
  ASSERT_EQ(symlink(".", qz_path("loop/self").c_str()), 0);
  ASSERT_EQ(symlink(qz_path("loop").c_str(), qz_path("other").c_str()), 0);  // no loop: walked
  ASSERT_EQ(symlink("missing", qz_path("dangling").c_str()), 0);
  std::vector<std::string> expected = {"loop/f", "other/f"};
  EXPECT_EQ(names(), expected);
}

TEST(DataIndex, FilesOfTwoGibibytesOrMoreAreLeftOut) {
  test_write_file(qz_path("big"), "");
  test_write_file(qz_path("edge"), "");
  // 1 << 31 is 2147483648, one more than INT32_MAX. The cast comes before the shift because the
  // value does not fit an int.
  ASSERT_EQ(truncate(qz_path("big").c_str(), (off_t)1 << 31), 0);  // sparse
  ASSERT_EQ(truncate(qz_path("edge").c_str(), INT32_MAX), 0);
  std::vector<std::string> expected = {"edge"};
  EXPECT_EQ(names(), expected);
  EXPECT_EQ(entries_named("edge")[0]->size, INT32_MAX);
}

// The entry expected from a header; offset counts from the archive's first byte, not from the end
// of the header. In "3 a\n5 b/c\n-\n" the header takes 4 + 6 + 2 = 12 bytes, so "a" starts at 12
// and "b/c" at 15.
struct member {
  std::string name;
  int32_t offset, size;
};

TEST(VrkHeader, MembersOrTheWholeArchiveDropped) {
  const std::string long_name(1020, 'n');  // "1 " + name + "\n" is 1023 bytes
  const struct {
    const char *what;
    std::string bytes;
    std::vector<member> members;  // empty with whole = false: dropped
    bool whole;
    // Lets a few bytes of text pass for an archive of up to 2 GiB, so the limits can be tested
    // without such a file. For "offset past 32 bits" the header is 22 bytes, and 22 + 2147483000 +
    // 1000 exceeds INT32_MAX.
    int32_t claimed_size = 0;  // the archive's size when not bytes.size()
  } cases[] = {
      {"runs of slashes", "12 tracks//x/desc\n-\n123456789012", {{"tracks/x/desc", 20, 12}}, true},
      {"offsets follow sizes", "3 a\n5 b/c\n-\nAAABBBBB", {{"a", 12, 3}, {"b/c", 15, 5}}, true},
      {"no members", "-\n", {}, true},
      {"empty member at the end", "0 empty\n-\n", {{"empty", 10, 0}}, true},
      {"blank, sign, any separator", "  +3xname\n-\nabc", {{"name", 12, 3}}, true},
      {"line of 1023 bytes", "1 " + long_name + "\n-\nz", {{long_name, 1025, 1}}, true},
      {"last byte at the 2 GiB edge",
       "2147483630 a\n-\n",
       {{"a", 15, 2147483630}},
       true,
       INT32_MAX},
      {"end line missing", "3 a\nabc", {}, false},
      {"file ends in the header", "3 a\n", {}, false},
      {"end line without line feed", "3 a\n-", {}, false},
      {"line of 1024 bytes", "1 " + long_name + "n\n-\nz", {}, false},
      {"not a number", "3 a\nx b\n-\nabc", {}, false},
      {"end line with a blank", "3 a\n -\nabc", {}, false},
      {"NUL in a name", std::string("3 a\0b\n-\nabc", 11), {}, false},
      {"negative size", "-1 a\n-\n", {}, false},
      {"size past 32 bits", "2147483648 a\n-\n", {}, false, INT32_MAX},
      {"endless digits", "99999999999999999999999 a\n-\n", {}, false, INT32_MAX},
      {"member past the end", "4 a\n-\nabc", {}, false},
      {"offset past 32 bits", "2147483000 a\n1000 b\n-\n", {}, false, INT32_MAX},
      {"header plus size past 32 bits", "2147483647 a\n-\n", {}, false, INT32_MAX},
  };
  static char path[] = "test.vrk";
  for (const auto &c : cases) {
    growable_array index;
    growable_array_init(&index, sizeof(data_index_entry));
    static char before_name[] = "before";
    data_index_entry before = {path, before_name, 0, 0, 0};
    // An entry already in the index shows that dropping an archive removes just that archive's
    // members and leaves earlier ones alone.
    vemo_array_append(&index, &before);
    FILE *file = fmemopen((void *)c.bytes.data(), c.bytes.size(), "rb");
    ASSERT_NE(file, nullptr) << c.what;
    int32_t size = c.claimed_size ? c.claimed_size : (int32_t)c.bytes.size();
    EXPECT_EQ(vrk_read_header(file, size, path, 7, &index), c.whole ? 1 : 0) << c.what;
    fclose(file);
    ASSERT_EQ(index.count, (int32_t)(1 + c.members.size())) << c.what;
    EXPECT_STREQ(((data_index_entry *)growable_array_get(&index, 0))->name, "before") << c.what;
    for (size_t i = 0; i < c.members.size(); i++) {
      data_index_entry *e = (data_index_entry *)growable_array_get(&index, (int32_t)i + 1);
      EXPECT_EQ(e->name, c.members[i].name) << c.what;
      EXPECT_EQ(e->offset, c.members[i].offset) << c.what;
      EXPECT_EQ(e->size, c.members[i].size) << c.what;
      // This compares pointers, not text: the members share the path string passed in, so it must
      // outlive the index.
      EXPECT_EQ(e->path, path) << c.what;
      EXPECT_EQ(e->priority, 7) << c.what;
      // Each member's name is its own heap string and is freed before the array that holds the
      // pointer. The loop skips entry 0, whose name is a static array.
      free(e->name);
    }
    growable_array_free(&index);
  }
}
