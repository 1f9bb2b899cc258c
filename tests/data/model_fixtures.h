// Small ".km" fixtures for the model tests: files placed in the game-data folder
// and read back by their data names.
#pragma once

#include <string>

#include "data/console.h"
#include "test_support.h"

// Writes text as the data file name (without '@') in the game-data folder.
inline void km_fixture(const std::string &name, const std::string &text) {
  test_write_file(test_qz_home + "/" + name, text);
}

// One mesh of a KM file: the header and then the given vertex and triangle lines.
inline std::string km_mesh(const char *header, const std::string &vertices, const std::string &triangles) {
  return std::string(header) + "\n" + vertices + triangles;
}

// A unit right triangle in the xy plane facing +z, u along x and v along y.
inline const char *km_triangle_vertices(void) {
  return "0 0 0  0 0 1  0 0\n"
         "1 0 0  0 0 1  1 0\n"
         "0 1 0  0 0 1  0 1\n";
}

// The newest line of the console ring.
inline std::string console_last_line(void) {
  int last = (console_lines.write_index + console_line_count - 1) % console_line_count;
  return console_lines.lines[last];
}
