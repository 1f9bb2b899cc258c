// Ground textures and terrain drawing under Mesa's software OpenGL: a ring tile, a far
// block and a decal render to the tile colours times the shading, through a
// framebuffer object and through the back buffer alike; the shading of a piece ending
// on a low-detail texture's edge comes from that texture, not from the first column of
// the terrain; and vertex arrays and immediate mode draw the same ground.
#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "data/terrain.h"
#include "data/texture.h"
#include "platform/gl_extensions.h"
#include "render/ground_textures.h"
#include "render/model_draw.h"
#include "render/terrain_lod.h"
#include "gl_window.h"

enum { n_bits = 8, grid = (2 << n_bits) + 1, tiles = 1 << n_bits, texels = 64, dark_columns = 64 };

// Tile colours, and the decal's; shading 128 doubles to 1.0 on the way in.
static const unsigned char tile_rgb[2][3] = {{200, 40, 20}, {30, 60, 180}};
static const unsigned char decal_rgb[3] = {20, 220, 90};

static std::string ppm(int w, int h, const unsigned char *rgb) {
  std::string pixels;
  for (int i = 0; i < w * h; i++) pixels.append((const char *)rgb, 3);
  return "P6\n" + std::to_string(w) + " " + std::to_string(h) + "\n255\n" + pixels;
}

// Tile types alternate in blocks of 16 x 16 tile cells.
static int tile_type(int x, int z) { return ((x >> 4) + (z >> 4)) & 1; }

// A flat terrain whose shading is black over the first 64 grid columns and 1.0 elsewhere.
static void write_ground(void) {
  std::string dir = test_qz_home + "/ground/";
  std::string hf = std::to_string(n_bits) + " 2 0 10\n:" + std::string((size_t)grid * grid * 2, '\0');
  test_write_file(dir + "terrain.hf", hf);
  std::string shading;
  for (int j = 0; j < grid; j++)
    for (int i = 0; i < grid; i++) shading.append(3, (char)(i < dark_columns ? 0 : 128));
  std::string side = std::to_string(grid);
  test_write_file(dir + "shadingx2.ppm", "P6\n" + side + " " + side + "\n255\n" + shading);
  test_write_file(dir + "texturelist", "tile_a.ppm\ntile_b.ppm\n");
  test_write_file(test_qz_home + "/tile_a.ppm", ppm(4, 4, tile_rgb[0]));
  test_write_file(test_qz_home + "/tile_b.ppm", ppm(4, 4, tile_rgb[1]));
  test_write_file(test_qz_home + "/green.ppm", ppm(4, 4, decal_rgb));
  std::string half = "P6\n4 4\n255\n";
  for (int i = 0; i < 16; i++) half += i % 4 < 2 ? std::string("\x14\xdc\x5a", 3) : std::string("\xdc\x14\xdc", 3);
  test_write_file(test_qz_home + "/half.ppm", half);
  std::string map;
  for (int z = 0; z < tiles; z++)
    for (int x = 0; x < tiles; x++) map += (char)tile_type(x, z);
  test_write_file(dir + "tilemap", map);
  // 2 feet wide (x) and 4 long (z) around (164, 164): tile cells 40..41 are feet 160..168.
  test_write_file(dir + "decals", "[ 164 164 ] 0 4 0.5 @green.ppm\n");
}

// A colour as a number 0xRRGGBB, times the shading 128 (2 x 128 / 255).
static unsigned shaded(const unsigned char *rgb) {
  unsigned out = 0;
  for (int k = 0; k < 3; k++) out = out << 8 | (unsigned)((rgb[k] * 256 + 127) / 255);
  return out;
}

static bool near_colour(unsigned a, unsigned b) {
  for (int shift = 0; shift < 24; shift += 8)
    if (abs((int)(a >> shift & 255) - (int)(b >> shift & 255)) > 2) return false;
  return true;
}

static std::vector<unsigned char> texture_read(uint32_t id) {
  std::vector<unsigned char> rgb((size_t)texels * texels * 3);
  glBindTexture(GL_TEXTURE_2D, id);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glGetTexImage(GL_TEXTURE_2D, 0, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
  glBindTexture(GL_TEXTURE_2D, 0);
  return rgb;
}

static unsigned texel(const std::vector<unsigned char> &rgb, int column, int row) {
  const unsigned char *p = &rgb[((size_t)row * texels + column) * 3];
  return (unsigned)p[0] << 16 | (unsigned)p[1] << 8 | p[2];
}

class TerrainWindow : public GlWindow {
 protected:
  terrain *t = (terrain *)calloc(1, sizeof(terrain));
  void SetUp() override {
    GlWindow::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    gl_load_extensions();
    ASSERT_EQ(gl_context_present, 1);
    ground_texture_size = texels;
    write_ground();
    terrain_reset(t);
  }
  void TearDown() override {
    terrain_free(t);
    free(t);
    GlWindow::TearDown();
  }
  // Loads the ground with or without framebuffer objects.
  void load(int fbo) {
    gl_use_fbo = fbo;
    terrain_free(t);
    ASSERT_EQ(terrain_load(t, "@ground"), 1);
    ASSERT_EQ(t->ring_texture_size, texels);
    ASSERT_EQ(t->framebuffer != 0, fbo != 0);
  }
  // Each texel of a square of tile cells holds its tile's colour, the dark columns black.
  void expect_square(const char *path, uint32_t texture, int x, int z, int size) {
    std::vector<unsigned char> rgb = texture_read(texture);
    int per_cell = texels / size;
    int wrong = 0;
    for (int row = 0; row < texels; row++)
      for (int column = 0; column < texels; column++) {
        int gx = 2 * x + (2 * column + 1) * size / texels;  // grid column under the texel
        if (abs(gx - dark_columns) <= 2) continue;        // where the shading fades
        int cx = x + column / per_cell, cz = z + row / per_cell;
        unsigned want = gx < dark_columns ? 0 : shaded(tile_rgb[tile_type(cx, cz)]);
        unsigned got = texel(rgb, column, row);
        if (!near_colour(got, want) && wrong++ < 3)
          ADD_FAILURE() << path << " square (" << x << ", " << z << ") texel (" << column << ", " << row << "): "
                        << std::hex << got << " not " << want;
      }
    EXPECT_EQ(wrong, 0) << path;
  }
};

TEST_F(TerrainWindow, RingTileAndFarBlockShowTheirTiles) {
  if (!gl_use_fbo) GTEST_SKIP() << "no framebuffer objects";
  for (int fbo : {1, 0}) {
    const char *path = fbo ? "framebuffer object" : "back buffer";
    load(fbo);
    // A level-5 ring tile: 32 x 32 tile cells, 2 x 2 texels each.
    terrain_render_ground_tile(t, t->ring_textures[5][0][0], 64, 96, 32);
    expect_square(path, t->ring_textures[5][0][0], 64, 96, 32);
    // Far block (3, 0) covers grid columns 384..512: its shading pieces end at 448 and
    // 512, the first the last column of low-detail texture 0, the second of texture 1.
    terrain_render_ground_tile(t, t->far_textures[3], 192, 0, 64);
    expect_square(path, t->far_textures[3], 192, 0, 64);
    // Far block (0, 1) has the dark columns.
    terrain_render_ground_tile(t, t->far_textures[4], 0, 64, 64);
    expect_square(path, t->far_textures[4], 0, 64, 64);
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR) << path;
  }
}

TEST_F(TerrainWindow, DecalLiesWhereItsFileSays) {
  load(gl_use_fbo);
  ASSERT_EQ(t->decals.count, 1);
  // Tile cells 40..41: feet 160..168 both ways, 8 texels per foot.
  uint32_t id = t->ring_textures[1][0][0];
  terrain_render_ground_tile(t, id, 40, 40, 2);
  std::vector<unsigned char> rgb = texture_read(id);
  unsigned decal = shaded(decal_rgb), tile = shaded(tile_rgb[tile_type(40, 40)]);
  EXPECT_TRUE(near_colour(texel(rgb, 32, 32), decal)) << std::hex << texel(rgb, 32, 32);
  EXPECT_TRUE(near_colour(texel(rgb, 32, 20), decal)) << std::hex << texel(rgb, 32, 20);  // 4 long along z
  EXPECT_TRUE(near_colour(texel(rgb, 20, 32), tile)) << std::hex << texel(rgb, 20, 32);   // 2 wide along x
  EXPECT_TRUE(near_colour(texel(rgb, 4, 4), tile)) << std::hex << texel(rgb, 4, 4);
  EXPECT_EQ(t->ground_quads, 4 + 1);
}

// The one renderer that needs it draws a decal over 256 feet long as a grid of
// pieces; the pieces make the same picture as the whole quad.
TEST_F(TerrainWindow, LargeDecalInPiecesLooksTheSame) {
  load(gl_use_fbo);
  decal d = {texture_get("@half.ppm"), 400, 380, 0.3f, 600, 0.25f, sinf(0.3f), cosf(0.3f)};
  ASSERT_NE(d.texture, 0u);
  vemo_array_append(&t->decals, &d);
  terrain_decal_link(t, t->decals.count - 1);
  std::vector<unsigned char> pictures[2];
  int32_t saved = ground_ati_workaround;
  for (int pieces : {0, 1}) {
    ground_ati_workaround = pieces;
    terrain_render_ground_tile(t, t->far_textures[5], 64, 64, 64);  // feet 256..512
    pictures[pieces] = texture_read(t->far_textures[5]);
  }
  ground_ati_workaround = saved;
  int worst = 0, decal_texels = 0;
  for (size_t i = 0; i < pictures[0].size(); i++) worst = std::max(worst, abs(pictures[0][i] - pictures[1][i]));
  for (int row = 0; row < texels; row++)
    for (int column = 0; column < texels; column++)
      decal_texels += texel(pictures[0], column, row) == texel(pictures[0], 0, 0) ? 0 : 1;
  EXPECT_LE(worst, 2);
  EXPECT_GT(decal_texels, texels * texels / 8);
}

TEST_F(TerrainWindow, ArraysAndImmediateModeDrawTheSameGround) {
  load(gl_use_fbo);
  // Looking straight down from 60 feet over the middle of the 16-tile block (2, 2).
  t->eye[0] = 160, t->eye[1] = 60, t->eye[2] = 160;
  t->view_dir[0] = 0, t->view_dir[1] = -1, t->view_dir[2] = 0;
  for (int frame = 0; frame < 100; frame++) terrain_update_ground_textures(t);
  std::vector<unsigned char> pictures[2];
  for (int immediate : {0, 1}) {
    view_begin();
    glRotatef(90, 1, 0, 0);
    glTranslatef(-t->eye[0], -t->eye[1], -t->eye[2]);
    immediate_mode = immediate;
    terrain_draw(t);
    pictures[immediate] = view_read();
    EXPECT_GT(t->ground_triangles, 0);
  }
  immediate_mode = 0;
  EXPECT_EQ(view_difference(pictures[0], pictures[1]), 0);
  // The view is 120 feet across: the block is 64 feet, 34 pixels each side of the middle.
  unsigned middle = pixel_at(pictures[0], view_size / 2, view_size / 2);
  unsigned beside = pixel_at(pictures[0], view_size / 2 + 45, view_size / 2);
  EXPECT_TRUE(near_colour(middle, shaded(tile_rgb[tile_type(40, 40)]))) << std::hex << middle;
  EXPECT_TRUE(near_colour(beside, shaded(tile_rgb[tile_type(56, 40)]))) << std::hex << beside;
  EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
}
