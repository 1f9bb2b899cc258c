// The track digest against an independent RIPEMD-160 (the openssl program) over the
// track's files joined in digest order: which files count, each shape file once in
// the order of first use, and gzip-compressed copies counting as their plain bytes.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <vector>

#include "data/track.h"
#include "terrain_fixture.h"

extern char **environ;

// The 40 hexadecimal digits openssl gives for bytes, or "" when it could not be run.
static std::string openssl_ripemd160(const std::string &bytes) {
  std::string input = test_home + "/digest_input";
  test_write_file(input, bytes);
  int out[2];
  if (pipe(out) != 0) return "";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  std::vector<std::string> args = {"openssl", "dgst", "-ripemd160", "-r", input};
  std::vector<char *> argv;
  for (std::string &a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid;
  int spawned = posix_spawnp(&pid, "openssl", &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);
  std::string text;
  char chunk[256];
  ssize_t n;
  while (spawned == 0 && (n = read(out[0], chunk, sizeof chunk)) > 0) text.append(chunk, (size_t)n);
  close(out[0]);
  int status = 0;
  if (spawned != 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return "";
  return text.substr(0, 40);  // "-r" prints the digits first
}

static std::string digest_hex(void) {
  static const char digits[] = "0123456789abcdef";
  std::string hex;
  for (unsigned char b : track_digest) {
    hex += digits[b >> 4];
    hex += digits[b & 15];
  }
  return hex;
}

static const std::string shape_a = "1\n0 1 0 2 0.8 1000 10\n";
static const std::string shape_b = "2\n0 0 0 1 1 2000 20\n1 0 0 1 1 2000 20\n";
static const std::string gate_shape = "1\n0 0.5 0 1.5 0.5 500 5\n";

class TrackDigest : public testing::Test {
 protected:
  void TearDown() override {
    track_unload();
    track_dir = nullptr;
  }
  // Every file that counts, in digest order, for a track using the statue shapes.
  static std::vector<std::pair<std::string, std::string>> full_track(const std::string &track) {
    write_track(track);
    std::string file = test_read_file(track_path(track, "terrain.hf"));
    return {
        {track_path(track, "terrain.hf"), file},
        // Not read for an inline height field, but counted all the same.
        {track_path(track, "terrain.png"), "not an image"},
        {track_path(track, "texturelist"), test_read_file(track_path(track, "texturelist"))},
        {track_path(track, "tilemap"), test_read_file(track_path(track, "tilemap"))},
        {track_path(track, "tileinfo"), "texture @dirt.png\naddtile\ntexture @grass.png\naddtile\n"},
        {track_path(track, "timing_gates"),
         "startinggate:\n[ 100 0 200 ] 0\n[ 120 0 200 ] 0\n"
         "checkpoints:\n5 [ 10 0 20 ] [ 0 0 5 ]\nfirstlap: 0\nnormallap: 0\n"},
        {track_path(track, "statues"),
         "[ 10 0 10 ] 0 NULL @t.ppm @b.shp\n[ 20 0 20 ] 0 NULL @t.ppm @a.shp\n"
         "[ 30 0 30 ] 0 NULL @t.ppm null\n[ 40 0 40 ] 0 NULL @t.ppm @b.shp\n"},
        // The gate pieces are the first statues, so their shape comes first.
        {test_qz_home + "/startgate.shp", gate_shape},
        {test_qz_home + "/b.shp", shape_b},
        {test_qz_home + "/a.shp", shape_a},
    };
  }
  static std::string joined(const std::vector<std::pair<std::string, std::string>> &files) {
    std::string all;
    for (const auto &f : files) all += f.second;
    return all;
  }
};

TEST_F(TrackDigest, MatchesOpensslOverTheCountedFiles) {
  auto files = full_track("full");
  for (const auto &f : files) test_write_file(f.first, f.second);
  // Files that never count.
  test_write_file(track_path("full", "billboards"), "[ 1 0 2 ] 3 1 @t.ppm\n");
  test_write_file(track_path("full", "lighting"), "fog [ 1 1 1 ] 0.01\n");
  test_write_file(track_path("full", "decals"), "[ 1 2 ] 0 1 1 @t.ppm\n");
  test_write_file(track_path("full", "lines_novice"), "ct03 2\n0\n0\n");
  track_dir = "full";
  ASSERT_EQ(track_load(), 1);
  std::string expected = openssl_ripemd160(joined(files));
  ASSERT_EQ(expected.size(), 40u) << "openssl did not run";
  EXPECT_EQ(digest_hex(), expected);
}

TEST_F(TrackDigest, BareTrackCountsItsTerrainFilesOnly) {
  write_track("bare");
  track_dir = "bare";
  ASSERT_EQ(track_load(), 1);
  std::string all;
  for (const char *name : {"terrain.hf", "texturelist", "tilemap"}) all += test_read_file(track_path("bare", name));
  EXPECT_EQ(digest_hex(), openssl_ripemd160(all));
}

TEST_F(TrackDigest, GzipCopiesGiveThePlainDigest) {
  auto files = full_track("packed");
  for (const auto &f : files) test_write_file(f.first, f.second);
  track_dir = "packed";
  ASSERT_EQ(track_load(), 1);
  std::string plain = digest_hex();
  track_unload();
  for (const auto &f : files) {
    ASSERT_EQ(unlink(f.first.c_str()), 0);
    test_write_file(f.first + ".gz", test_gzip(f.second));
  }
  memset(track_digest, 0, sizeof track_digest);
  track_dir = "packed";
  ASSERT_EQ(track_load(), 1);
  EXPECT_EQ(digest_hex(), plain);
  EXPECT_EQ(digest_hex(), openssl_ripemd160(joined(files)));
}

TEST_F(TrackDigest, FailedLoadKeepsTheLastDigest) {
  write_track("good");
  track_dir = "good";
  ASSERT_EQ(track_load(), 1);
  std::string kept = digest_hex();
  track_unload();
  track_dir = "missing";
  EXPECT_EQ(track_load(), 0);
  EXPECT_EQ(digest_hex(), kept);
}
