// Small tracks for the terrain tests, written into QZ_HOME: the smallest terrain the
// game takes (N = 7, 257 x 257 samples) with inline heights, a shading map, one tile
// type and a tile map, each file replaceable by a test.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "data/console.h"
#include "data/terrain.h"
#include "test_support.h"

inline int fixture_grid(int n) { return (2 << n) + 1; }

inline std::string track_path(const std::string &track, const std::string &file) {
  return test_qz_home + "/" + track + "/" + file;
}

// A hilly but exactly known pattern of 16-bit samples.
inline std::vector<uint16_t> fixture_samples(int n) {
  int p = fixture_grid(n);
  std::vector<uint16_t> v((size_t)p * p);
  for (int j = 0; j < p; j++)
    for (int i = 0; i < p; i++) v[(size_t)j * p + i] = (uint16_t)((i * 977 + j * 331 + i * j * 13) % 65536);
  return v;
}

inline std::string hf_header(int n, float cell, float low, float high) {
  char text[128];
  snprintf(text, sizeof text, "%d %f %f %f\n", n, cell, low, high);
  return text;
}

inline std::string le_samples(const std::vector<uint16_t> &v) {
  std::string out;
  for (uint16_t s : v) {
    out += (char)(s & 255);
    out += (char)(s >> 8);
  }
  return out;
}

inline std::string ppm_bytes(int w, int h, const std::string &pixels) {
  return "P6\n" + std::to_string(w) + " " + std::to_string(h) + "\n255\n" + pixels;
}

inline std::string pgm_bytes(int w, int h, const std::string &pixels) {
  return "P5\n" + std::to_string(w) + " " + std::to_string(h) + "\n255\n" + pixels;
}

// Shading whose bytes tell the sample and channel apart.
inline std::string fixture_shading(int n) {
  int p = fixture_grid(n);
  std::string s((size_t)p * p * 3, '\0');
  for (size_t k = 0; k < s.size(); k++) s[k] = (char)((k * 7 + k / 3) % 256);
  return s;
}

inline void write_track(const std::string &track, int n = 7, float cell = 2.0f, float low = -10.0f,
                        float high = 90.0f) {
  int p = fixture_grid(n);
  int side = 1 << n;
  test_write_file(track_path(track, "terrain.hf"), hf_header(n, cell, low, high) + ":" + le_samples(fixture_samples(n)));
  test_write_file(track_path(track, "shadingx2.ppm"), ppm_bytes(p, p, fixture_shading(n)));
  test_write_file(track_path(track, "texturelist"), "dirt.png\ngrass.png\n");
  std::string tiles((size_t)side * side, '\0');
  for (size_t k = 0; k < tiles.size(); k++) tiles[k] = (char)(k % 2);
  test_write_file(track_path(track, "tilemap"), tiles);
}

// A 2 x 2 texture any decal or tile can use.
inline void write_texture(const std::string &file) {
  test_write_file(test_qz_home + "/" + file, ppm_bytes(2, 2, std::string(12, '\x80')));
}

inline bool console_has(const std::string &text) {
  for (const auto &line : console_lines.lines)
    if (strstr(line, text.c_str())) return true;
  return false;
}

// The record is large (its image scratch alone is 1 MiB), so tests keep it on the heap.
struct terrain_holder {
  terrain *t = (terrain *)calloc(1, sizeof(terrain));
  terrain_holder() { terrain_reset(t); }
  ~terrain_holder() {
    terrain_free(t);
    free(t);
  }
  terrain *operator->() { return t; }
};
