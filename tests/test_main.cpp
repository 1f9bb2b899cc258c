// Points HOME, XDG_DATA_HOME and QZ_HOME at fresh temporary folders before any test
// runs, so no test ever reads or writes the real home folder, and removes them after.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "test_support.h"

static std::string make_temp_folder(const char *label) {
  const char *tmp = getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/tarvex-" + label + "-XXXXXX";
  if (!mkdtemp(pattern.data())) abort();
  return pattern;
}

int main(int argc, char **argv) {
  testing::InitGoogleTest(&argc, argv);
  std::string root = make_temp_folder("test");
  test_home = root + "/home";
  test_xdg_data = root + "/xdg";
  test_qz_home = root + "/data";
  std::filesystem::create_directories(test_home);
  std::filesystem::create_directories(test_xdg_data);
  std::filesystem::create_directories(test_qz_home);
  setenv("HOME", test_home.c_str(), 1);
  setenv("XDG_DATA_HOME", test_xdg_data.c_str(), 1);
  setenv("QZ_HOME", test_qz_home.c_str(), 1);
  unsetenv("VEMO_LOGFILE");
  unsetenv("VEMO_OPTIONS");
  // Display tests run under their own X server: they put this back themselves.
  const char *display = getenv("DISPLAY");
  test_x_display = display ? display : "";
  unsetenv("DISPLAY");
  int rc = RUN_ALL_TESTS();
  std::error_code ignored;
  std::filesystem::remove_all(root, ignored);
  return rc;
}
