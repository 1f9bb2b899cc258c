// Helpers shared by the tests: the per-test temporary folders and small file tools.
#pragma once

#include <string>

// Set up by the test main before any test runs: each is a fresh empty folder.
extern std::string test_home;      // HOME
extern std::string test_xdg_data;  // XDG_DATA_HOME; the game's home folder is test_xdg_data + "/Tarvex/"
extern std::string test_qz_home;   // QZ_HOME, the game-data folder
// DISPLAY as the test program found it (the test main clears the variable), or "".
extern std::string test_x_display;

// Writes bytes to path, creating its folders.
void test_write_file(const std::string &path, const std::string &bytes);
// The whole file, or "" when it cannot be read.
std::string test_read_file(const std::string &path);
bool test_file_exists(const std::string &path);
// Gzip-compresses bytes with the given header flags and optional fields (zlib's deflate).
std::string test_gzip(const std::string &bytes, int flags = 0, const std::string &extra = "",
                      const std::string &fname = "", const std::string &comment = "");
