// The terrain files of a track: the height-field header with its samples inline or
// beside it in "terrain.png", the shading map in either of its two scales, the tile
// map, the tile types ("tileinfo" or the older "texturelist") and the decals.
#include <cstdio>
#include <string>

#include "track_files.h"

enum {
  tile_types_max = 256,  // tile types a tile map byte can name
  tile_points_max = 8,   // friction or rolling-resistance points per type
  tile_roost_max = 4,    // roost lines per type
};

static int ground_sound(const track_ground *g) {
  size_t p = (size_t)track_ground_grid(g), s = (size_t)track_ground_side(g);
  return g->size_bits >= 1 && g->size_bits <= 14 && g->samples.size() == p * p && g->tiles.size() == s * s &&
         g->cell_size > 0;
}

int terrain_hf_write(const track_ground *g, int inline_samples, byte_buffer *out) {
  if (!ground_sound(g)) return 0;
  out->clear();
  text_printf(out, "%d %f %f %f\n", g->size_bits, (double)g->cell_size, (double)g->height_min,
              (double)g->height_max);
  if (!inline_samples) return 1;
  out->push_back(':');
  for (uint16_t v : g->samples) {
    out->push_back((unsigned char)(v & 0xff));
    out->push_back((unsigned char)(v >> 8));
  }
  return 1;
}

int terrain_png_write(const track_ground *g, byte_buffer *out) {
  int p = track_ground_grid(g);
  return ground_sound(g) && png_write_gray16(g->samples.data(), p, p, out);
}

int shading_write(const track_ground *g, int doubled, byte_buffer *out) {
  int p = track_ground_grid(g);
  if (!ground_sound(g) || g->shading.size() != (size_t)p * p * 3) return 0;
  if (doubled) return pnm_write_ppm(g->shading.data(), p, p, out);
  byte_buffer full(g->shading.size());
  for (size_t k = 0; k < full.size(); k++)
    full[k] = (unsigned char)(g->shading[k] >= 128 ? 255 : 2 * g->shading[k]);
  return pnm_write_ppm(full.data(), p, p, out);
}

int tilemap_write(const track_ground *g, byte_buffer *out) {
  if (!ground_sound(g)) return 0;
  out->assign(g->tiles.begin(), g->tiles.end());
  return 1;
}

// A line the reader's 1023-character buffer holds whole, with nothing that would end
// it early or cut the argument short.
static int line_ok(const std::string &line) {
  if (line.size() > 1000) return 0;
  for (char c : line)
    if (c == '\n' || c == '\r' || c == 0) return 0;
  return 1;
}

int tileinfo_write(const std::vector<tile_spec> &types, byte_buffer *out) {
  if (types.empty() || types.size() > tile_types_max) return 0;
  out->clear();
  for (const tile_spec &type : types) {
    if (type.friction.size() > tile_points_max || type.rolling.size() > tile_points_max ||
        type.roost.size() > tile_roost_max || !line_ok(type.texture) || type.texture.empty())
      return 0;
    text_put(out, "texture " + type.texture + "\n");
    for (const tile_friction &f : type.friction)
      text_printf(out, "friction %f %f\n", (double)f.coefficient, (double)f.speed);
    for (const tile_rolling &r : type.rolling)
      text_printf(out, "roll_resist %f %f %f\n", (double)r.first, (double)r.second, (double)r.speed);
    for (const std::string &roost : type.roost) {
      if (!line_ok(roost)) return 0;
      text_put(out, "roost " + roost + "\n");
    }
    text_put(out, "addtile\n");
  }
  return 1;
}

int texturelist_write(const std::vector<tile_spec> &types, byte_buffer *out) {
  if (types.empty() || types.size() > tile_types_max) return 0;
  out->clear();
  for (const tile_spec &type : types) {
    // The reader keeps one point of each table and prefixes the name with "@".
    if (type.friction.size() != 1 || type.rolling.size() != 1 || type.texture.size() < 2 ||
        type.texture[0] != '@' || !line_ok(type.texture))
      return 0;
    text_printf(out, "%f %f %f %s\n", (double)type.friction[0].coefficient, (double)type.rolling[0].first,
                (double)type.rolling[0].second, type.texture.c_str() + 1);
  }
  return 1;
}

int decals_write(const std::vector<track_decal> &decals, byte_buffer *out) {
  out->clear();
  for (const track_decal &d : decals) {
    // The reader takes the name as one word.
    if (d.texture.empty() || d.texture.find_first_of(" \t\n\r\f\v") != std::string::npos) return 0;
    text_printf(out, "[%f %f] %f %f %f %s\n", (double)d.x, (double)d.z, (double)d.angle, (double)d.size,
                (double)d.aspect, d.texture.c_str());
  }
  return 1;
}
