// The file handle: data names through the folders and the data index, archive
// members, writes into the home folder, numbered backups, line and block reads,
// seeking, comment skipping, path limits and names that try to leave their folder.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <utility>
#include <vector>

#include "data/vfile.h"
#include "test_support.h"

// Drives the file handle through real files in two test folders and checks both the results and
// what is left on disk. Names starting with "@" are looked up in the home folder and in the game
// folder with its archives, and writes to them land in the home folder; other names are used as
// plain paths. The helpers read or write a whole file by name and build archives and paths of a
// chosen length. Refusal tests also check that existing files kept their content, since a null
// handle alone would not show that.
static std::string home(void) { return test_xdg_data + "/Tarvex/"; }

// A ".vrk" archive: "SIZE NAME" lines, the end line "-", then the members' bytes.
static std::string vrk(const std::vector<std::pair<std::string, std::string>> &members) {
  // The size lines come before any data, so a member's offset follows from the sizes ahead of it.
  // Members "one" = "abc" and "two" = "defgh" give "3 one", "5 two", "-" on lines of their own,
  // then "abcdefgh".
  std::string header, data;
  for (const auto &[name, bytes] : members) {
    header += std::to_string(bytes.size()) + " " + name + "\n";
    data += bytes;
  }
  return header + "-\n" + data;
}

static std::string read_rest(vfile *f) {
  std::string out;
  for (int c; (c = vfile_getc(f)) >= 0;) out += (char)c;
  return out;
}

static std::string read_name(const std::string &name) {
  vfile *f = vfile_open(name.c_str(), "rb");
  // The marker tells a name that cannot be opened from an empty file, which reads as "".
  if (!f) return "<none>";
  std::string out = read_rest(f);
  vfile_close(f);
  return out;
}

static bool write_name(const std::string &name, const std::string &bytes, const char *mode = "wb") {
  vfile *f = vfile_open(name.c_str(), mode);
  if (!f) return false;
  // A short write counts as failure. The handle is closed either way, before the caller looks at
  // the file on disk.
  bool ok = vfile_write(f, bytes.data(), bytes.size()) == bytes.size();
  vfile_close(f);
  return ok;
}

TEST(VfileDataNames, HomeFolderComesBeforeAnArchive) {
  test_write_file(home() + "config", "from home");
  test_write_file(test_qz_home + "/a.vrk", vrk({{"config", "from archive"}}));
  EXPECT_EQ(read_name("@config"), "from home");
}

TEST(VfileDataNames, ArchiveMemberEndsAtItsSize) {
  test_write_file(test_qz_home + "/a.vrk", vrk({{"one", "abc"}, {"two", "defgh"}}));
  vfile *f = vfile_open("@ONE", "rb");  // found ignoring case
  ASSERT_NE(f, nullptr);
  char buffer[100];
  EXPECT_EQ(vfile_read(f, buffer, sizeof buffer), 3u);
  EXPECT_EQ(std::string(buffer, 3), "abc");
  // The bytes of "two" follow directly, so a read past the member's size would return 'd' here.
  EXPECT_EQ(vfile_getc(f), -1);
  EXPECT_EQ(vfile_gets(f, buffer, sizeof buffer), nullptr);
  vfile_close(f);
  EXPECT_EQ(read_name("@two"), "defgh");
}

TEST(VfileDataNames, MemberWithNegativeSizeIsNotRead) {
  // Written by hand because vrk takes sizes from real strings and cannot produce a negative one.
  test_write_file(test_qz_home + "/a.vrk", "-5 neg\n3 ok\n-\nabcdefgh");
  EXPECT_EQ(vfile_open("@neg", "rb"), nullptr);
}

TEST(VfileDataNames, AFolderIsNotAFile) {
  test_write_file(test_qz_home + "/tracks/x/desc", "X");
  EXPECT_EQ(vfile_open("@tracks/x", "rb"), nullptr);
  EXPECT_EQ(read_name("@tracks//x\\desc"), "X");  // runs of '/' and '\' count as one '/'
}

TEST(VfileDataNames, WriteCreatesFoldersInTheHomeFolder) {
  vfile *f = vfile_open("@x/y/z.txt", "wb");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(vfile_putc(f, 'A'), 1);
  EXPECT_GE(vfile_puts(f, "bc"), 0);
  EXPECT_EQ(vfile_write(f, "\0d", 2), 2u);
  EXPECT_EQ(vfile_printf(f, "%03d", 7), 3);
  EXPECT_EQ(vfile_flush(f), 0);
  vfile_close(f);
  // The explicit length 8 keeps the NUL that vfile_write put in the middle: "Abc", NUL, "d", then
  // "007" from the padded print.
  EXPECT_EQ(test_read_file(home() + "x/y/z.txt"), std::string("Abc\0d007", 8));
  EXPECT_FALSE(test_file_exists(test_qz_home + "/x"));
}

TEST(VfileDataNames, NamesLeavingTheirFolderAreRefused) {
  // Targets that a ".." would reach from the home folder $XDG_DATA_HOME/Tarvex/.
  test_write_file(test_xdg_data + "/out.txt", "outside");
  // This gives the names through "a" a real folder and "@\a/keep" a real file, so their refusal
  // cannot come from something merely being absent.
  test_write_file(home() + "a/keep", "");
  const char *refused[] = {"@../out.txt",   "@a/../../out.txt", "@..\\out.txt", "@a\\..\\..\\out.txt",
                           "@/../out.txt", "@\\a/keep",         "@..",          "@a/.."};
  for (const char *name : refused) {
    EXPECT_EQ(vfile_open(name, "rb"), nullptr) << name;
    // Reading, writing and renaming are tried separately, so a check present in just one of them
    // is not enough.
    EXPECT_EQ(vfile_open(name, "wb"), nullptr) << name;
    EXPECT_EQ(home_rename(name, "@moved"), 0) << name;
  }
  EXPECT_EQ(test_read_file(test_xdg_data + "/out.txt"), "outside");
  EXPECT_FALSE(test_file_exists(test_xdg_data + "/out.txt.gz"));
  // Dots that are not a ".." part stay allowed.
  EXPECT_TRUE(write_name("@a..b/..c", "ok"));
  EXPECT_EQ(test_read_file(home() + "a..b/..c"), "ok");
}

// A path of exactly length characters below test_qz_home, in folders of 100.
static std::string path_of_length(size_t length, const std::string &last) {
  std::string path = test_qz_home;
  while (length - path.size() > 101 + last.size()) path += "/" + std::string(99, 'd');
  // The loop adds 100 characters a turn and stops while there is still room for all of last, so
  // resize pads it and never cuts it. With a base of 30 characters, length 1024 and last "w", nine
  // folders give 930, and "/" plus a 93-character name makes 1024.
  std::string final_part = last;
  final_part.resize(length - path.size() - 1, 'e');
  return path + "/" + final_part;
}

// A data name whose path in the home folder passes 511 characters.
static std::string long_data_name(void) {
  std::string name;
  // Four folders of 100 characters with their slashes and a last part of 200 make 604, past 511
  // before the home folder is even added.
  for (int i = 0; i < 4; i++) name += std::string(100, 'n') + "/";
  return name + std::string(200, 'n');
}

TEST(VfilePaths, TooLongPathsFailInsteadOfOpeningAShorterName) {
  // The first 511 characters of the joined path name a file that must stay unread.
  std::string name = long_data_name();
  std::string joined = home() + name;
  ASSERT_GT(joined.size(), 511u);
  test_write_file(joined.substr(0, 511), "truncated");
  EXPECT_EQ(vfile_open(("@" + name).c_str(), "rb"), nullptr);
  EXPECT_EQ(vfile_open(("@" + name).c_str(), "wb"), nullptr);
  // Opening for writing would have emptied a file reached by the shortened path, so unchanged
  // content shows it was not touched.
  EXPECT_EQ(test_read_file(joined.substr(0, 511)), "truncated");

  // Writing a path of 1024 characters, even where its folders exist.
  std::string long_write = path_of_length(1024, "w");
  test_write_file(long_write, "old");
  EXPECT_EQ(vfile_open(long_write.c_str(), "wb"), nullptr);
  EXPECT_EQ(test_read_file(long_write), "old");
  // The longest path accepted for writing is 1023 characters, one less than the refused one.
  std::string write_ok = path_of_length(1023, "w");
  EXPECT_TRUE(write_name(write_ok, "new"));

  // A backup for a path of 1001 characters.
  std::string long_backup = path_of_length(1001, "b");
  test_write_file(long_backup, "old");
  // When the backup name does not fit, the open must fail as a whole; going on without a backup
  // would lose the old content.
  EXPECT_EQ(vfile_open(long_backup.c_str(), "~wb"), nullptr);
  EXPECT_EQ(test_read_file(long_backup), "old");
  std::string backup_ok = path_of_length(1000, "b");
  test_write_file(backup_ok, "old");
  EXPECT_TRUE(write_name(backup_ok, "new", "~wb"));
  EXPECT_EQ(test_read_file(backup_ok + ".~1~"), "old");

  // The ".gz" fallback of a path of 1020 characters.
  for (size_t length : {1019u, 1020u}) {
    std::string path = path_of_length(length, "g" + std::to_string(length));
    // The compressed file exists for both lengths and the plain one for neither, so only the
    // fallback can answer: 1019 is inflated, 1020 finds nothing.
    test_write_file(path + ".gz", test_gzip("inflated"));
    EXPECT_EQ(read_name(path), length == 1019 ? "inflated" : "<none>") << length;
  }
}

TEST(VfilePaths, NumberedBackupsKeepEveryOldVersion) {
  std::string path = test_qz_home + "/save.txt";
  test_write_file(path, "v1");
  ASSERT_TRUE(write_name(path, "v2", "~wb"));
  EXPECT_EQ(test_read_file(path + ".~1~"), "v1");
  // With number 2 occupied, the next backup must move on to 3 and leave the file already there
  // alone.
  test_write_file(path + ".~2~", "taken");
  ASSERT_TRUE(write_name(path, "v3", "~wb"));
  EXPECT_EQ(test_read_file(path + ".~2~"), "taken");
  EXPECT_EQ(test_read_file(path + ".~3~"), "v2");
  EXPECT_EQ(test_read_file(path), "v3");

  // No file yet: no backup; a data name keeps its backup in the home folder.
  ASSERT_TRUE(write_name("@fresh.txt", "a", "~wb"));
  EXPECT_FALSE(test_file_exists(home() + "fresh.txt.~1~"));
  ASSERT_TRUE(write_name("@fresh.txt", "b", "~wb"));
  EXPECT_EQ(test_read_file(home() + "fresh.txt.~1~"), "a");
  EXPECT_EQ(test_read_file(home() + "fresh.txt"), "b");
}

TEST(VfileReads, GetsReturnsAnUnendedLastLineThenNull) {
  std::string path = test_qz_home + "/lines";
  test_write_file(path, "one\ntwo");
  vfile *f = vfile_open(path.c_str(), "rb");
  ASSERT_NE(f, nullptr);
  char buffer[16];
  EXPECT_STREQ(vfile_gets(f, buffer, sizeof buffer), "one\n");
  EXPECT_STREQ(vfile_gets(f, buffer, sizeof buffer), "two");
  EXPECT_EQ(vfile_gets(f, buffer, sizeof buffer), nullptr);
  vfile_close(f);

  test_write_file(path, "abcd");
  f = vfile_open(path.c_str(), "rb");
  // A size of 3 holds two characters and the terminator, so "abcd" comes in two pieces without a
  // newline.
  EXPECT_STREQ(vfile_gets(f, buffer, 3), "ab");
  EXPECT_STREQ(vfile_gets(f, buffer, 3), "cd");
  EXPECT_EQ(vfile_gets(f, buffer, 3), nullptr);
  vfile_close(f);
}

TEST(VfileReads, PeekAndReadIntLeaveTheStoppingByte) {
  std::string path = test_qz_home + "/ints";
  test_write_file(path, "abc -42x");
  vfile *f = vfile_open(path.c_str(), "rb");
  ASSERT_NE(f, nullptr);
  // Without digits the result is INT32_MIN and the 'a' stays unread, as the peeks that follow
  // show.
  EXPECT_EQ(vfile_read_int(f), INT32_MIN);
  EXPECT_EQ(vfile_peekc(f), 'a');
  EXPECT_EQ(vfile_peekc(f), 'a');
  EXPECT_EQ(f->position, 1u);  // a looked-ahead byte counts as taken
  char buffer[4];
  EXPECT_EQ(vfile_read(f, buffer, 3), 3u);  // the pushback comes first
  EXPECT_EQ(std::string(buffer, 3), "abc");
  EXPECT_EQ(vfile_read_int(f), -42);
  EXPECT_EQ(vfile_getc(f), 'x');
  EXPECT_EQ(vfile_getc(f), -1);
  vfile_close(f);
}

TEST(VfileReads, SeekRules) {
  test_write_file(test_qz_home + "/a.vrk", vrk({{"first", "0123"}, {"member", "abcdef"}, {"g.gz", test_gzip("zz")}}));
  test_write_file(test_qz_home + "/plain", "xyz");
  vfile *member = vfile_open("@member", "rb");
  vfile *plain = vfile_open((test_qz_home + "/plain").c_str(), "rb");
  vfile *gzip = vfile_open("@g", "rb");
  ASSERT_TRUE(member && plain && gzip);
  // The peek leaves a byte pushed back. The first seek must drop it, or the next read would give
  // 'a' instead of 'e'.
  EXPECT_EQ(vfile_peekc(member), 'a');
  const struct {
    vfile *f;
    uint32_t position;
    int result, next;
  } cases[] = {
      {member, 4, 1, 'e'},  {member, 0, 1, 'a'}, {member, 5, 1, 'f'},  {member, 6, 0, -1},
      {member, 7, 0, -1},   {plain, 2, 1, 'z'},  {plain, 100, 1, -1}, {gzip, 0, 0, 'z'},
  };
  // The rows run in order on shared handles. After the seek to 5 and the read of 'f', the member
  // stands at its end, so the refused seeks to 6 and 7 leave nothing to read. The plain file
  // accepts 100 although it holds 3 bytes, and the gzip handle refuses even 0 but still yields its
  // first byte.
  for (const auto &c : cases) {
    EXPECT_EQ(vfile_seek(c.f, c.position), c.result) << c.position;
    if (c.result) {
      EXPECT_EQ(c.f->position, c.position);
    }
    EXPECT_EQ(vfile_getc(c.f), c.next) << c.position;
  }
  vfile_close(member);
  vfile_close(plain);
  vfile_close(gzip);
}

TEST(VfileReads, SkipCommentsEndsOnBareHashesAndAtTheEnd) {
  const struct {
    const char *input;
    int next_int;
  } cases[] = {
      {"# one\n#\n# two\n12", 12}, {"#\n#\n7", 7},       {"  \n\t# c\n  5", 5}, {"9 # not skipped", 9},
      {"#", INT32_MIN},            {"", INT32_MIN},       {"#\n", INT32_MIN},    {"#x\n\n#y\n", INT32_MIN},
      {"#\r\n#a\r\n-3", -3},
  };
  std::string path = test_qz_home + "/comments";
  for (const auto &c : cases) {
    test_write_file(path, c.input);
    vfile *f = vfile_open(path.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(vfile_skip_comments(f), 0);
    // INT32_MIN stands for no number left, so it is the expected value where the input ends after
    // the comments. For "9 # not skipped" the number comes first and nothing may be skipped.
    EXPECT_EQ(vfile_read_int(f), c.next_int) << c.input;
    vfile_close(f);
  }
}

TEST(HomeRename, NeverReplacesAnExistingFile) {
  test_write_file(home() + "a.txt", "A");
  test_write_file(home() + "b.txt", "B");
  // A taken target makes the rename return 0, and both files must keep their own content.
  EXPECT_EQ(home_rename("@a.txt", "@b.txt"), 0);
  EXPECT_EQ(test_read_file(home() + "a.txt"), "A");
  EXPECT_EQ(test_read_file(home() + "b.txt"), "B");

  EXPECT_EQ(home_rename("@a.txt", "@c.txt"), 1);
  EXPECT_FALSE(test_file_exists(home() + "a.txt"));
  EXPECT_EQ(test_read_file(home() + "c.txt"), "A");
  EXPECT_EQ(home_rename("@a.txt", "@d.txt"), 0);  // gone already

  std::string real = test_qz_home + "/real";
  test_write_file(real, "R");
  // The source may be a plain path outside the home folder, while the target is a data name.
  EXPECT_EQ(home_rename(real.c_str(), "@r.txt"), 1);
  EXPECT_EQ(test_read_file(home() + "r.txt"), "R");

  std::string truncated = (home() + long_data_name()).substr(0, 511);
  // The sibling creates the folders that a shortened target would need, so the rename cannot fail
  // just because they are absent.
  test_write_file(truncated + "-sibling", "");
  EXPECT_EQ(home_rename("@r.txt", ("@" + long_data_name()).c_str()), 0);
  EXPECT_TRUE(test_file_exists(home() + "r.txt"));
  EXPECT_FALSE(test_file_exists(truncated));
}
