// The start-up archive the build makes: its first MiB has the digest the start-up
// data check expects, and the builder makes the same bytes on every run, whatever
// the folder, clock zone or locale it runs with.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "data/data_dirs.h"
#include "data/rmd160.h"
#include "test_support.h"

static const std::string built_archive = TARVEX_DATA_DIR "/zzzz.vrk";

// Runs the builder into folder with exactly the given environment; its exit status,
// or -1 when it could not be started or did not exit.
static int run_databuild(const std::string &folder, std::vector<std::string> environment) {
  std::string program = TARVEX_BIN_DIR "/databuild";
  std::vector<char *> argv = {program.data(), (char *)folder.c_str(), nullptr};
  std::vector<char *> envp;
  for (std::string &entry : environment) envp.push_back(entry.data());
  envp.push_back(nullptr);
  pid_t pid;
  if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), envp.data()) != 0)
    return -1;
  int status;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

TEST(StartupDigest, BuiltArchiveHasTheExpectedDigest) {
  std::string archive = test_read_file(built_archive);
  ASSERT_FALSE(archive.empty()) << built_archive << " is missing: build the gamedata target";
  rmd160_ctx ctx;
  rmd160_init(&ctx);
  rmd160_update(&ctx, archive.data(), archive.size() < 1048576 ? archive.size() : 1048576);
  rmd160_final(&ctx);
  EXPECT_EQ(digest_equals_hex(startup_data_digest, ctx.digest), 1)
      << "the builder's output changed: put the digest it prints into src/data/startup_digest.cpp";
}

TEST(StartupDigest, TheStartupCheckFindsTheBuiltData) {
  setenv("QZ_HOME", TARVEX_DATA_DIR, 1);
  EXPECT_EQ(startup_check_data(), 1);
}

TEST(StartupDigest, TheBuilderMakesTheSameBytesEveryRun) {
  const struct {
    std::string folder;
    std::vector<std::string> environment;
  } runs[] = {
      {test_home + "/first", {"PATH=/usr/bin:/bin", "TZ=UTC", "LC_ALL=C"}},
      {test_home + "/second/not/yet/made",
       {"TZ=Pacific/Kiritimati", "LC_ALL=de_DE.UTF-8", "LANG=tr_TR.UTF-8",
        "ASAN_OPTIONS=detect_leaks=1"}},
  };
  std::string built = test_read_file(built_archive);
  for (const auto &run : runs) {
    ASSERT_EQ(run_databuild(run.folder, run.environment), 0) << run.folder;
    EXPECT_EQ(test_read_file(run.folder + "/zzzz.vrk"), built) << run.folder;
    EXPECT_FALSE(test_file_exists(run.folder + "/zzzz.vrk.partial")) << run.folder;
  }
}
