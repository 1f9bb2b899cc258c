// The ground's level of detail without a display: the fans cover the terrain exactly
// once and meet edge to edge for any eye (no holes, no T-junctions), every mask of
// split children draws the right quarters (the mask of none the whole fan), each node
// takes the finest ground texture that is ready, the ring follows the eye a texture
// per frame, and the low-detail uploads keep to their budget and mark what they feed.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "render/ground_textures.h"
#include "render/terrain_lod.h"

// A terrain record with heights and split values but no files and no GL: ring
// texture ids are 1 + level * 16 + row * 4 + column, far block i is 1000 + i.
struct lod_terrain {
  terrain *t = (terrain *)calloc(1, sizeof(terrain));
  std::vector<float> heights, values, values_new;
  std::vector<unsigned char> active, far_dirty, lowdetail_dirty;
  std::vector<uint32_t> far, lowdetail;
  lod_terrain(int n, float (*height)(int, int), float tolerance) {
    terrain_reset(t);
    t->size_bits = n;
    t->grid_size = (2 << n) + 1;
    t->cell_size = 2;
    t->extent = 2.0f * (float)(t->grid_size - 1);
    t->lod_tolerance = tolerance;
    t->height_change_count = 1;
    int p = t->grid_size;
    heights.resize((size_t)p * p);
    t->height_min = 1e30f, t->height_max = -1e30f;
    for (int j = 0; j < p; j++)
      for (int i = 0; i < p; i++) {
        float h = heights[(size_t)j * p + i] = height(i, j);
        t->height_min = fminf(t->height_min, h);
        t->height_max = fmaxf(t->height_max, h);
      }
    t->heights = heights.data();
    values.resize(terrain_node_count(n));
    values_new.resize(values.size());
    t->node_values = values.data();
    t->node_values_new = values_new.data();
    while (!terrain_compute_node_errors(t, 2147483647)) {
    }
    active.resize((values.size() + 7) / 8);
    t->active_nodes = active.data();
    for (int level = 0; level < terrain_ring_levels; level++)
      for (int l = 0; l < 4; l++)
        for (int m = 0; m < 4; m++) t->ring_textures[level][l][m] = 1 + level * 16 + l * 4 + m;
    int blocks = terrain_far_count(t);
    for (int i = 0; i < blocks * blocks; i++) far.push_back(1000 + i);
    t->far_textures = far.data();
    far_dirty.resize((size_t)(blocks * blocks + 7) / 8);
    t->far_dirty = far_dirty.data();
    int w = terrain_lowdetail_count(t);
    lowdetail.resize((size_t)w * w, 7);
    t->lowdetail_textures = lowdetail.data();
    lowdetail_dirty.resize((size_t)(w * w + 7) / 8);
    t->lowdetail_dirty = lowdetail_dirty.data();
  }
  ~lod_terrain() { free(t); }
  // An eye above the terrain looking straight down, so that no node is behind it.
  void look_down_from(float x, float z) {
    t->eye[0] = x, t->eye[1] = t->height_max + 10, t->eye[2] = z;
    t->view_dir[0] = 0, t->view_dir[1] = -1, t->view_dir[2] = 0;
  }
  void set_active(int level, int x, int z) {
    int i = terrain_node_offset(level) + x + (z << level);
    active[i >> 3] |= (unsigned char)(1 << (i & 7));
  }
};

static float flat(int, int) { return 3; }
static float hills(int i, int j) { return 20 * sinf(i * 0.05f) * cosf(j * 0.031f); }
static float noise(int i, int j) {
  uint32_t h = (uint32_t)i * 73856093u ^ (uint32_t)j * 19349663u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return hills(i, j) + (float)(h >> 24) / 64.0f;
}

// The fans as triangles of grid samples, with the textures they were bound to.
struct fan_record {
  struct triangle {
    int32_t a[2], b[2], c[2];
  };
  std::vector<triangle> triangles;
  std::vector<uint32_t> binds;
  std::vector<uint32_t> fan_textures;  // texture of each fan
  int bad_uvs = 0;
  static void bind(void *context, uint32_t texture) { ((fan_record *)context)->binds.push_back(texture); }
  static void fan(void *context, const terrain_fan *f) {
    fan_record *r = (fan_record *)context;
    r->fan_textures.push_back(r->binds.empty() ? 0 : r->binds.back());
    for (int k = 0; k < f->count; k++)
      for (float uv : f->uvs[k])
        if (!(uv >= 0 && uv <= 1)) r->bad_uvs++;
    for (int k = 1; k + 1 < f->count; k++)
      r->triangles.push_back({{f->grid[0][0], f->grid[0][1]},
                              {f->grid[k][0], f->grid[k][1]},
                              {f->grid[k + 1][0], f->grid[k + 1][1]}});
  }
  terrain_fan_sink sink() { return {bind, fan, this}; }
};

// "" when the triangles tile the whole grid once, all turning the same way, with
// every edge inside the grid met by exactly one edge running the other way (so no
// vertex lies on another triangle's edge); else what is wrong first.
static std::string mesh_fault(const std::vector<fan_record::triangle> &triangles, int32_t cells) {
  auto key = [](const int32_t *p, const int32_t *q) {
    return (uint64_t)p[0] << 48 | (uint64_t)p[1] << 32 | (uint64_t)q[0] << 16 | (uint64_t)q[1];
  };
  std::unordered_map<uint64_t, int> edges;
  int64_t area2 = 0;
  for (const auto &tr : triangles) {
    int64_t cross = (int64_t)(tr.b[0] - tr.a[0]) * (tr.c[1] - tr.a[1]) -
                    (int64_t)(tr.b[1] - tr.a[1]) * (tr.c[0] - tr.a[0]);
    if (cross >= 0) return "a triangle is degenerate or turned the other way";
    area2 -= cross;
    const int32_t *v[3] = {tr.a, tr.b, tr.c};
    for (int k = 0; k < 3; k++)
      if (++edges[key(v[k], v[(k + 1) % 3])] > 1) return "two triangles overlap along an edge";
  }
  if (area2 != 2 * (int64_t)cells * cells)
    return "area " + std::to_string(area2 / 2.0) + " of " + std::to_string(cells * cells);
  for (const auto &[edge, count] : edges) {
    int32_t ax = (int32_t)(edge >> 48), az = (int32_t)(edge >> 32 & 0xffff);
    int32_t bx = (int32_t)(edge >> 16 & 0xffff), bz = (int32_t)(edge & 0xffff);
    uint64_t back = (uint64_t)bx << 48 | (uint64_t)bz << 32 | (uint64_t)ax << 16 | (uint64_t)az;
    if (edges.count(back)) continue;
    int border = (ax == bx && (ax == 0 || ax == cells)) || (az == bz && (az == 0 || az == cells));
    if (!border)
      return "edge (" + std::to_string(ax) + "," + std::to_string(az) + ")-(" + std::to_string(bx) + "," +
             std::to_string(bz) + ") has no neighbour";
  }
  return "";
}

static std::string frame_fault(lod_terrain &g) {
  fan_record r;
  terrain_fan_sink sink = r.sink();
  terrain_lod_select(g.t);
  terrain_draw_fans(g.t, &sink);
  if (r.bad_uvs) return "texture coordinates outside the ground texture";
  return mesh_fault(r.triangles, g.t->grid_size - 1);
}

TEST(TerrainLod, FansAreWatertightForAnyEye) {
  struct terrain_case {
    const char *name;
    int n;
    float (*height)(int, int);
    float tolerance;
    int eyes;  // per side of the grid of eye positions
  };
  const terrain_case cases[] = {
      {"flat", 7, flat, 0.0025f, 9}, {"hills", 7, hills, 0.0025f, 9},
      {"noise", 7, noise, 0.05f, 9},  {"noise n8", 8, noise, 0.02f, 5},
      {"flat n9", 9, flat, 0.0025f, 3},  // the coarse levels are forced: no leaf outgrows a far block
  };
  for (const auto &c : cases) {
    lod_terrain g(c.n, c.height, c.tolerance);
    for (int ring_ready = 0; ring_ready < 2; ring_ready++) {
      for (auto &level : g.t->ring_ready)
        for (auto &row : level)
          for (int32_t &ready : row) ready = ring_ready;
      // From well outside one corner to well outside the other, off the cell lines.
      for (int a = 0; a < c.eyes; a++)
        for (int b = 0; b < c.eyes; b++) {
          float x = g.t->extent * (-0.3f + 1.6f * (float)a / (float)(c.eyes - 1)) + 0.37f;
          float z = g.t->extent * (-0.3f + 1.6f * (float)b / (float)(c.eyes - 1)) + 1.71f * (float)a;
          g.look_down_from(x, z);
          std::string fault = frame_fault(g);
          EXPECT_EQ(fault, "") << c.name << " eye (" << x << ", " << z << ") ring " << ring_ready;
          if (!fault.empty()) return;
        }
    }
  }
}

TEST(TerrainLod, EyeOnCellLinesAndCorners) {
  lod_terrain g(7, noise, 0.02f);
  const float spots[][2] = {{0, 0}, {512, 512}, {256, 256}, {128, 384}, {2, 510}, {64.5f, 0}, {1e9f, -1e9f}};
  for (const auto &s : spots) {
    g.look_down_from(s[0], s[1]);
    EXPECT_EQ(frame_fault(g), "") << s[0] << ", " << s[1];
  }
}

// Only the root and a mask of its children split: the root draws the quarters of the
// others, every split child its whole fan. The mask of none is the root's whole fan.
TEST(TerrainLod, EveryMaskOfSplitChildrenIsCovered) {
  lod_terrain g(7, flat, 0.0025f);
  for (int quadrant = 0; quadrant < 4; quadrant++) {
    float x = g.t->extent * ((quadrant & 1) ? 0.7f : 0.3f), z = g.t->extent * ((quadrant & 2) ? 0.7f : 0.3f);
    for (int children = 0; children < 16; children++) {
      g.look_down_from(x, z);
      terrain_eye_cell_store(g.t);
      std::fill(g.active.begin(), g.active.end(), 0);
      g.set_active(0, 0, 0);
      for (int c = 0; c < 4; c++)
        if (children >> c & 1) g.set_active(1, c & 1, c >> 1);
      fan_record r;
      terrain_fan_sink sink = r.sink();
      terrain_draw_fans(g.t, &sink);
      EXPECT_EQ(mesh_fault(r.triangles, g.t->grid_size - 1), "") << "quadrant " << quadrant << " children " << children;
      if (children == 0) EXPECT_EQ(r.triangles.size(), 8u);
      EXPECT_EQ(g.t->ground_triangles, (int32_t)(r.triangles.size() + r.fan_textures.size()));
    }
  }
}

TEST(TerrainLod, NodesTakeTheFinestReadyTexture) {
  lod_terrain g(8, flat, 0.0025f);
  g.look_down_from(200, 300);  // eye cell (100, 150)
  terrain_eye_cell_store(g.t);
  auto ready_all = [&](int ready) {
    for (auto &level : g.t->ring_ready)
      for (auto &row : level)
        for (int32_t &r : row) r = ready;
  };
  // Ring window of level l: x0 = clamp(((100 - 2^l) >> (l + 1)) - 1, 0, 2^(8-l) - 4),
  // z0 likewise from 150; it spans 4 << l tile cells.
  struct level_case {
    const char *name;
    int32_t level, x, z;      // node
    int32_t first;            // ground_texture_first_level
    int unready_level;        // ring level whose slot under the node is not ready, -1 none
    int32_t texture_level;
  };
  const level_case cases[] = {
      {"finest node at the eye", 8, 50, 75, 1, -1, 1},
      {"first level 0", 8, 50, 75, 0, -1, 0},
      {"coarse node", 5, 6, 9, 1, -1, 3},
      {"its slot not ready", 8, 50, 75, 1, 1, 2},
      {"no ring levels", 8, 50, 75, 7, -1, terrain_far_texture_level},
      {"outside every window", 8, 200, 200, 1, -1, terrain_far_texture_level},
  };
  int32_t saved = ground_texture_first_level;
  for (const auto &c : cases) {
    ground_texture_first_level = c.first;
    ready_all(1);
    int32_t tx = c.x << (8 - c.level), tz = c.z << (8 - c.level);
    if (c.unready_level >= 0) {
      int32_t x0, z0, l = c.unready_level;
      terrain_ring_origin(g.t, l, &x0, &z0);
      g.t->ring_ready[l][((tz >> l) - z0) & 3][((tx >> l) - x0) & 3] = 0;
    }
    int32_t level = terrain_texture_level(g.t, c.level, c.x, c.z);
    EXPECT_EQ(level, c.texture_level) << c.name;
    uint32_t id = terrain_ground_texture(g.t, c.level, c.x, c.z, level);
    if (level == terrain_far_texture_level) {
      EXPECT_EQ(id, 1000u + (uint32_t)((tz >> 6) * 4 + (tx >> 6))) << c.name;
    } else {
      int32_t x0, z0;
      terrain_ring_origin(g.t, level, &x0, &z0);
      EXPECT_EQ(id, g.t->ring_textures[level][((tz >> level) - z0) & 3][((tx >> level) - x0) & 3]) << c.name;
    }
  }
  ground_texture_first_level = saved;

  // With no ring texture ready the whole ground is far blocks; binds are not repeated.
  ready_all(0);
  fan_record r;
  terrain_fan_sink sink = r.sink();
  terrain_lod_select(g.t);
  terrain_draw_fans(g.t, &sink);
  for (uint32_t id : r.fan_textures) EXPECT_GE(id, 1000u);
  for (size_t i = 1; i < r.binds.size(); i++) EXPECT_NE(r.binds[i], r.binds[i - 1]);
  EXPECT_EQ(r.bad_uvs, 0);
}

static int not_ready(const terrain *t, int level) {
  int count = 0;
  for (const auto &row : t->ring_ready[level])
    for (int32_t r : row) count += !r;
  return count;
}

// Without a GL context the renders draw nothing, but the ring keeps its books.
TEST(GroundRing, FillsCoarsestFirstAndFollowsTheEye) {
  lod_terrain g(7, flat, 0.0025f);
  int32_t saved = ground_texture_first_level;
  ground_texture_first_level = 1;
  g.look_down_from(250, 250);
  g.far_dirty[0] = 0x0f;  // the 2 x 2 far blocks
  terrain_update_ground_textures(g.t);
  EXPECT_EQ(g.far_dirty[0], 0);
  EXPECT_EQ(not_ready(g.t, 5), 15);
  for (int frame = 1; frame < 16; frame++) terrain_update_ground_textures(g.t);
  EXPECT_EQ(not_ready(g.t, 5), 0);
  EXPECT_EQ(not_ready(g.t, 4), 16);
  for (int frame = 16; frame < 80; frame++) terrain_update_ground_textures(g.t);
  for (int level = 1; level < 6; level++) EXPECT_EQ(not_ready(g.t, level), 0) << level;
  EXPECT_EQ(not_ready(g.t, 0), 16);  // below the first level: never rendered

  // One level-3 ring tile (16 grid cells) along +x: slot m now holds old slot m + 1's
  // texture, the last column is new, and the coarser levels stay as they were.
  uint32_t before[4][4];
  memcpy(before, g.t->ring_textures[3], sizeof before);
  g.look_down_from(250 + 32, 250);
  terrain_update_ground_textures(g.t);
  for (int l = 0; l < 4; l++)
    for (int m = 0; m < 4; m++) {
      EXPECT_EQ(g.t->ring_textures[3][l][m], before[l][(m + 1) & 3]);
      EXPECT_EQ(g.t->ring_ready[3][l][m], m < 3 || l == 0) << l << " " << m;  // (0, 3) rendered this frame
    }
  EXPECT_EQ(not_ready(g.t, 4), 0);
  EXPECT_EQ(not_ready(g.t, 5), 0);
  terrain_update_ground_textures(g.t);
  terrain_update_ground_textures(g.t);
  terrain_update_ground_textures(g.t);
  EXPECT_EQ(not_ready(g.t, 3), 0);

  // Once all are ready, the oldest dirty stamp is rendered first.
  while (not_ready(g.t, 1) + not_ready(g.t, 2)) terrain_update_ground_textures(g.t);
  g.t->ring_stamps[2][1][1] = 7;
  g.t->ring_stamps[4][0][2] = 3;
  terrain_update_ground_textures(g.t);
  EXPECT_EQ(g.t->ring_stamps[4][0][2], 0);
  EXPECT_EQ(g.t->ring_stamps[2][1][1], 7);
  terrain_update_ground_textures(g.t);
  EXPECT_EQ(g.t->ring_stamps[2][1][1], 0);

  // After the heights may have changed everywhere every ring texture renders again.
  terrain_refine_all(g.t);
  terrain_update_ground_textures(g.t);
  EXPECT_EQ(not_ready(g.t, 5), 15);
  for (int level = 1; level < 5; level++) EXPECT_EQ(not_ready(g.t, level), 16) << level;
  ground_texture_first_level = saved;
}

static int bit(const std::vector<unsigned char> &bits, int i) { return bits[(size_t)i >> 3] >> (i & 7) & 1; }

TEST(GroundRing, LowDetailRefreshKeepsItsBudgetAndMarksWhatItFeeds) {
  lod_terrain g(8, flat, 0.0025f);  // 512 grid cells: 2 x 2 low-detail textures, 4 x 4 far blocks
  ASSERT_EQ(terrain_lowdetail_count(g.t), 2);
  int32_t saved = ground_texture_first_level;
  ground_texture_first_level = 1;
  g.look_down_from(900, 900);  // eye cell 450: the level-5 window covers grid cells 256..512
  terrain_eye_cell_store(g.t);
  g.t->frame_counter = 42;
  g.lowdetail_dirty[0] = 0x0f;

  terrain_refresh_lowdetail_textures(g.t, 1);
  EXPECT_EQ(g.lowdetail_dirty[0], 0x0e);
  terrain_refresh_lowdetail_textures(g.t, 2);
  EXPECT_EQ(g.lowdetail_dirty[0], 0x08);

  // Texture (1, 1) feeds grid cells 448..896 both ways: far block (3, 3) and the ring
  // tiles that reach cell 448, those of 384..448 included.
  std::fill(g.far_dirty.begin(), g.far_dirty.end(), 0);
  memset(g.t->ring_stamps, 0, sizeof g.t->ring_stamps);
  terrain_refresh_lowdetail_textures(g.t, 0);
  EXPECT_EQ(g.lowdetail_dirty[0], 0);
  for (int b = 0; b < 16; b++) EXPECT_EQ(bit(g.far_dirty, b), b == 15) << b;
  for (int l = 0; l < 4; l++)
    for (int m = 0; m < 4; m++) EXPECT_EQ(g.t->ring_stamps[5][l][m], l >= 2 && m >= 2 ? 42 : 0) << l << " " << m;
  EXPECT_EQ(g.t->ring_stamps[1][0][0], 42);
  EXPECT_EQ(g.t->ring_stamps[0][0][0], 0);  // below the first level

  // Nothing dirty: the cursor goes round once and stops where it began.
  int32_t cursor = g.t->lowdetail_cursor;
  terrain_refresh_lowdetail_textures(g.t, 0);
  EXPECT_EQ(g.t->lowdetail_cursor, cursor);
  ground_texture_first_level = saved;
}

TEST(GroundRing, RefineStepIsBudgeted) {
  lod_terrain g(8, hills, 0.0025f);
  g.lowdetail_dirty[0] = 0x05;
  g.heights[1000] += 5;
  g.t->height_change_count++;
  terrain_refine_step(g.t);
  EXPECT_EQ(g.lowdetail_dirty[0], 0x04);  // one low-detail texture per step
  int steps = 1;
  while (g.t->pass_target != g.t->height_change_count && steps < 100000) terrain_refine_step(g.t), steps++;
  EXPECT_GT(steps, 100);  // a pass over 87381 nodes takes many frames
  EXPECT_EQ(g.lowdetail_dirty[0], 0);
  size_t nodes = g.values.size();
  std::vector<float> stepped(g.t->node_values, g.t->node_values + nodes);
  g.t->height_change_count++;
  terrain_refine_all(g.t);  // the whole pass at once gives the same values
  EXPECT_EQ(g.t->pass_target, g.t->height_change_count);
  EXPECT_EQ(std::vector<float>(g.t->node_values, g.t->node_values + nodes), stepped);
}
