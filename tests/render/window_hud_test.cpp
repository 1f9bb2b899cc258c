// The HUD and the text overlay on Mesa's software OpenGL: the tachometer, gear and pit
// board fill the bottom corners and the map the top-right one, the needle and the gear
// follow the bike, the map marks the riders and turns the watched rider's arrow, the
// blue-flag bar and the lean indicator appear when they should, and the results board
// lists the finished riders with the watched one in white. Plain colour textures stand
// in for the pictures, and a font whose every glyph is a solid block shows where text
// lies. The view's half extents at distance 1 are 1 x 1; zoomed views look closer.
#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>

#include <cstdio>
#include <vector>

#include "data/config.h"
#include "data/terrain.h"
#include "data/track.h"
#include "gl_window.h"
#include "platform/gl_extensions.h"
#include "render/hud.h"
#include "render/scene.h"
#include "render/text_draw.h"
#include "sim/bike.h"
#include "sim/race_results.h"
#include "sim/series.h"

static const unsigned background = 0x1a334c;  // view_begin's clear colour
static const unsigned magenta = 0xff00ff, yellow = 0xffff00, cyan = 0x00ffff;
// The gear sheet's nine cells, row by row.
static const unsigned gear_cells[9] = {0x100000, 0x200000, 0x300000, 0x400000, 0x500000,
                                       0x600000, 0x700000, 0x800000, 0x900000};
static const float map_scale = 0.46680503f, tach_scale = 0.23340251f, board_scale = 0.62271790f;

// A view of the rectangle x0..x1, y0..y1 of the plane z = -1.
struct view_region {
  float x0, x1, y0, y1;
};
static const view_region whole_view = {-1, 1, -1, 1};

static void region_begin(const view_region &r) {
  glViewport(0, 0, view_size, view_size);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glFrustum(r.x0 / 4, r.x1 / 4, r.y0 / 4, r.y1 / 4, 0.25, 5000);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glClearColor(0.1f, 0.2f, 0.3f, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

// The colour at a point of the plane z = -1.
static unsigned colour_at(const std::vector<unsigned char> &pixels, const view_region &r, float x, float y) {
  int px = (int)((x - r.x0) / (r.x1 - r.x0) * view_size), py = (int)((y - r.y0) / (r.y1 - r.y0) * view_size);
  EXPECT_TRUE(px >= 0 && px < view_size && py >= 0 && py < view_size) << x << ", " << y;
  if (px < 0 || px >= view_size || py < 0 || py >= view_size) return 0xdeadbe;
  return pixel_at(pixels, px, py);
}

// A point of the tachometer (dial units, radius 1), the pit board (its own units, x
// 0..1) and the map (fractions of the terrain) on the plane z = -1.
static void tach_point(float u, float v, float *x, float *y) {
  *x = 1 + (u - 1) * tach_scale;
  *y = -1 + (v + 1) * tach_scale;
}
static void board_point(float u, float v, float *x, float *y) {
  *x = -1 + u * board_scale;
  *y = -1 + v * board_scale;
}
static void map_point(float mx, float mz, float *x, float *y) {
  *x = 1 + (mx - 1) * map_scale;
  *y = 1 - mz * map_scale;
}
// A small square of the view around a map point, 0.04 view units wide.
static view_region map_region(float mx, float mz) {
  float x, y;
  map_point(mx, mz, &x, &y);
  return {x - 0.02f, x + 0.02f, y - 0.02f, y + 0.02f};
}

class HudWindow : public GlWindow {
 protected:
  int32_t sequence[4] = {1, 0, 1, 0};
  bike riders[4] = {};
  dWorldID world = nullptr;
  float flat[4] = {0, 0, 0, 0};

  void SetUp() override {
    // Mesa writes new shader variants to its disk cache from a thread of its own; one
    // still busy at exit crashes the leak checker's thread scan.
    setenv("MESA_SHADER_CACHE_DISABLE", "true", 1);
    GlWindow::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    gl_load_extensions();
    ASSERT_EQ(gl_context_present, 1);
    view_extent_x = view_extent_y = 1;
    view_width = view_height = view_size;
    hud_textures[hud_texture_tachometer] = texture_plain(255, 0, 255, 255);
    hud_textures[hud_texture_pit_board] = texture_plain(255, 255, 0, 255);
    std::vector<unsigned char> cells;
    for (unsigned c : gear_cells) cells.insert(cells.end(), {(unsigned char)(c >> 16), 0, 0, 255});
    hud_textures[hud_texture_gear_sheet] = texture_make(3, 3, cells);
    map_texture = texture_plain(0, 255, 255, 255);
    // Every glyph a solid block half a line wide.
    font_text.texture = texture_plain(255, 255, 255, 255);
    for (int c = 0; c < 256; c++) {
      float *g = font_text.glyphs[c];
      g[0] = g[1] = 0;
      g[2] = g[3] = c > ' ' && c <= '~' ? 1.0f : 0.0f;
      font_text.advances[c] = 0.5f;
    }
    // A flat 10 ft square of ground, 1000 ft on the map.
    track_terrain->heights = flat;
    track_terrain->grid_size = 2;
    track_terrain->cell_size = 10;
    track_terrain->extent = 1000;
    checkpoint_count = 2;
    lap_sequence = sequence;
    first_lap_gates = lap_gates = 2;
    race_start_tick = 640;
    race_current_tick = 3000;
    race_final_lap = race_unset_lap;
    race_ranking_count = 0;
    race_results_final = 0;
    setting_lean_indicator.current = 0;
    series_active = series_active_event = -1;
    draw_fps = draw_time = draw_ping = 0;
    dInitODE2(0);
    world = dWorldCreate();
  }

  void TearDown() override {
    if (world) {
      dWorldDestroy(world);
      dCloseODE();
    }
    for (bike &b : riders)
      if (b.gate_ticks.data) growable_array_free(&b.gate_ticks);
    for (int32_t slot = 0; slot < bike_slot_count; slot++) bike_table[slot] = nullptr;
    track_terrain->heights = nullptr;
    track_terrain->grid_size = 0;
    track_terrain->extent = 0;
    lap_sequence = nullptr;
    checkpoint_count = first_lap_gates = lap_gates = 0;
    font_text.texture = 0;
    map_texture = 0;
    for (uint32_t &t : hud_textures) t = 0;
    GlWindow::TearDown();
  }

  // A rider at (x, z) facing -z, ranked in the order made, with a tick per pass.
  bike *rider(int32_t slot, const char *number, float x, float z, const std::vector<int32_t> &ticks) {
    bike *b = &riders[slot];
    if (b->gate_ticks.data) growable_array_free(&b->gate_ticks);
    *b = bike{};
    growable_array_init(&b->gate_ticks, sizeof(int32_t));
    snprintf(b->number_text, sizeof b->number_text, "%s", number);
    b->slot = slot;
    b->bodies[bike_body_frame] = dBodyCreate(world);
    dBodySetPosition(b->bodies[bike_body_frame], x, 0, z);
    for (size_t k = 0; k < ticks.size(); k++) bike_gate_time_set(b, (int32_t)k, ticks[k]);
    bike_gates_passed_set(b, (int32_t)ticks.size());
    bike_table[slot] = b;
    race_ranking[race_ranking_count++] = {slot, (int32_t)ticks.size(), ticks.empty() ? 0 : ticks.back()};
    return b;
  }
};

TEST_F(HudWindow, TheRiderHudFillsTheCorners) {
  rider(0, "21", 500, 500, {1200, 1920});
  region_begin(whole_view);
  hud_draw_rider(0);
  std::vector<unsigned char> view = view_read();
  float x, y;
  tach_point(0.6f, 0.6f, &x, &y);
  EXPECT_EQ(colour_at(view, whole_view, x, y), magenta);
  tach_point(0, 0, &x, &y);
  EXPECT_EQ(colour_at(view, whole_view, x, y), gear_cells[0]);  // first gear
  board_point(0.1f, 0.2f, &x, &y);
  EXPECT_EQ(colour_at(view, whole_view, x, y), yellow);
  board_point(0.371f + 0.0703f * 0.75f, 0.68f + 0.035f, &x, &y);  // in the number's second digit
  EXPECT_EQ(colour_at(view, whole_view, x, y), 0x000000u);
  map_point(0.9f, 0.1f, &x, &y);
  EXPECT_EQ(colour_at(view, whole_view, x, y), cyan);
  EXPECT_EQ(colour_at(view, whole_view, 0, 0), background);
  EXPECT_EQ(colour_at(view, whole_view, -0.9f, 0.9f), background);  // the overlay's corner

  // An empty slot leaves the bottom corners clear; the map stays.
  region_begin(whole_view);
  hud_draw_rider(3);
  view = view_read();
  tach_point(0.6f, 0.6f, &x, &y);
  EXPECT_EQ(colour_at(view, whole_view, x, y), background);
  board_point(0.1f, 0.2f, &x, &y);
  EXPECT_EQ(colour_at(view, whole_view, x, y), background);
  map_point(0.9f, 0.1f, &x, &y);
  EXPECT_EQ(colour_at(view, whole_view, x, y), cyan);
}

TEST_F(HudWindow, NeedleAndGearFollowTheBike) {
  // 0 rpm points down-left, 8000 straight up, 12000 67.5 degrees right of up; the
  // gear picks its cell.
  struct needle_case {
    float rpm;
    int32_t gear;
    float needle[2], clear[2];  // halfway out along the needle; a point it has left
  } cases[] = {
      {0, 0, {-0.3536f, -0.3536f}, {0, 0.5f}},
      {8000, 4, {0, 0.5f}, {-0.3536f, -0.3536f}},
      {12000, 5, {0.4619f, 0.1913f}, {0, 0.5f}},
  };
  bike *b = rider(0, "21", 500, 500, {});
  for (const needle_case &c : cases) {
    b->engine_speed = (float)(c.rpm / bike_rpm_per_rad_s);
    b->gear = c.gear;
    region_begin(whole_view);
    hud_draw_rider(0);
    std::vector<unsigned char> view = view_read();
    float x, y;
    tach_point(c.needle[0], c.needle[1], &x, &y);
    EXPECT_EQ(colour_at(view, whole_view, x, y), 0xbf0000u) << c.rpm;
    tach_point(c.clear[0], c.clear[1], &x, &y);
    EXPECT_EQ(colour_at(view, whole_view, x, y), magenta) << c.rpm;
    tach_point(0, 0, &x, &y);
    EXPECT_EQ(colour_at(view, whole_view, x, y), gear_cells[c.gear]) << c.gear;
  }
}

TEST_F(HudWindow, TheMapMarksRidersByStanding) {
  rider(1, "7", 250, 250, {1100, 1900, 2500, 3100});  // the leader
  rider(0, "21", 500, 500, {1200, 1920, 2600});       // watched
  rider(2, "3", 750, 250, {1000, 1850, 2400})->finished = 1;
  rider(3, "9", 250, 750, {1000});
  const float unit = 1.0f / 128;  // of the map
  struct mark_case {
    float mx, mz;
    unsigned centre;
  } cases[] = {{0.25f, 0.25f, 0x00ff00}, {0.75f, 0.25f, 0x404040}, {0.25f, 0.75f, 0xffffff}};
  for (const mark_case &c : cases) {
    view_region r = map_region(c.mx, c.mz);
    region_begin(r);
    hud_draw_rider(0);
    std::vector<unsigned char> view = view_read();
    float x, y;
    map_point(c.mx, c.mz, &x, &y);
    EXPECT_EQ(colour_at(view, r, x, y), c.centre) << c.mx << " " << c.mz;
    map_point(c.mx + 1.5f * unit, c.mz, &x, &y);
    EXPECT_EQ(colour_at(view, r, x, y), 0x000000u);  // the black square under it
    map_point(c.mx, c.mz + 2.5f * unit, &x, &y);
    EXPECT_EQ(colour_at(view, r, x, y), cyan);
  }
}

TEST_F(HudWindow, TheArrowPointsTheWatchedRidersWay) {
  bike *b = rider(0, "21", 500, 500, {});
  const float unit = 1.0f / 128;
  // Behind the tip the arrow is wide and red; ahead of its shoulders the map shows.
  struct arrow_case {
    float turn;                       // about +y, radians: 0 faces -z, -pi/2 faces +x
    float red[2], clear[2];           // map offsets from the rider, in 1/128
  } cases[] = {
      {0, {2, 2.5f}, {2, -2.5f}},
      {-1.5707963f, {-2.5f, 2}, {2.5f, 2}},
  };
  view_region r = map_region(0.5f, 0.5f);
  for (const arrow_case &c : cases) {
    dMatrix3 rotation;
    dRFromAxisAndAngle(rotation, 0, 1, 0, c.turn);
    dBodySetRotation(b->bodies[bike_body_frame], rotation);
    region_begin(r);
    hud_draw_rider(0);
    std::vector<unsigned char> view = view_read();
    float x, y;
    map_point(0.5f + c.red[0] * unit, 0.5f + c.red[1] * unit, &x, &y);
    EXPECT_EQ(colour_at(view, r, x, y), 0xff0000u) << c.turn;
    map_point(0.5f + c.clear[0] * unit, 0.5f + c.clear[1] * unit, &x, &y);
    EXPECT_EQ(colour_at(view, r, x, y), cyan) << c.turn;
  }
}

TEST_F(HudWindow, TheBlueFlagBarShowsWhenARiderIsAboutToLap) {
  rider(1, "7", 250, 250, {900, 1700, 2300, 2700, 3200});
  rider(0, "12", 500, 500, {1000, 2000, 3000});
  region_begin(whole_view);
  hud_draw_rider(0);
  std::vector<unsigned char> view = view_read();
  unsigned bar = colour_at(view, whole_view, -0.5f, -0.97f);
  EXPECT_GT(bar & 0xff, 0x90u) << std::hex << bar;  // blue over the dark background
  EXPECT_EQ(colour_at(view, whole_view, 0, -0.97f), 0xffffffu);  // the number on it

  race_ranking_count = 0;
  rider(1, "7", 250, 250, {900, 1700, 2300, 2700, 3500});  // 4 s back: no flag
  rider(0, "12", 500, 500, {1000, 2000, 3000});
  region_begin(whole_view);
  hud_draw_rider(0);
  view = view_read();
  EXPECT_EQ(colour_at(view, whole_view, -0.5f, -0.97f), background);
}

TEST_F(HudWindow, TheLeanIndicatorShadesTheSideOfTheLean) {
  // Rolled about the bike's forward axis on flat ground: left lean (positive) shades the
  // left, right lean the right, and past 36 degrees the shade turns red.
  struct lean_case {
    float roll;
    int left;  // the shaded side
    int red;
  } cases[] = {{0.3f, 1, 0}, {-0.3f, 0, 0}, {0.8f, 1, 1}, {-0.8f, 0, 1}};
  bike *b = rider(0, "21", 5, 5, {});
  setting_lean_indicator.current = 1;
  const float r = 0.93361005f * 0.95f;  // near the band's outer edge
  for (const lean_case &c : cases) {
    dMatrix3 rotation;
    dRFromAxisAndAngle(rotation, 0, 0, 1, c.roll);
    dBodySetRotation(b->bodies[bike_body_frame], rotation);
    region_begin(whole_view);
    hud_draw_rider(0);
    std::vector<unsigned char> view = view_read();
    // 0.1 rad above the horizontal on the shaded side, as against the other side.
    float side = c.left ? -1.0f : 1.0f;
    unsigned shaded = colour_at(view, whole_view, side * r * 0.995f, r * 0.0998f);
    unsigned other = colour_at(view, whole_view, -side * r * 0.995f, r * 0.0998f);
    EXPECT_EQ(other, background) << c.roll;
    EXPECT_NE(shaded, background) << c.roll;
    EXPECT_LT(shaded & 0xff, background & 0xff) << c.roll;  // darker blue either way
    if (c.red)
      EXPECT_GT(shaded >> 16, background >> 16) << c.roll;
    else
      EXPECT_LT(shaded >> 16, background >> 16) << c.roll;
  }
}

TEST_F(HudWindow, TheSeriesTitleShowsAtTheStart) {
  series_event event = {};
  event.title = "ROUND";
  series s = {};
  s.event_count = 1;
  s.events = &event;
  series_table = &s;
  series_count = 1;
  series_active = series_active_event = 0;
  struct title_case {
    int32_t tick;
    unsigned centre;
  } cases[] = {{128, 0xffffff}, {384, background}};  // 1 s: full, 3 s: gone
  for (const title_case &c : cases) {
    race_current_tick = c.tick;
    region_begin(whole_view);
    hud_draw_rider(5);  // no bike: the title shows all the same
    EXPECT_EQ(colour_at(view_read(), whole_view, 0.01f, 0.05f), c.centre) << c.tick;
  }
  series_table = nullptr;
  series_count = 0;
  series_active = series_active_event = -1;
}

// A point of the overlay's grid: lines 0.04 view units tall from the top-left corner.
static void overlay_point(float gx, float gy, float *x, float *y) {
  const float s = 0.04f;
  *x = -1 + s * gx;
  *y = 1 - s + s * gy;
}
static const view_region top_left = {-1, -0.5f, 0.5f, 1};

TEST_F(HudWindow, TheResultsBoardListsTheFinishedRiders) {
  rider(0, "21", 500, 500, {1200, 1920, 2600, 3328, 4000, 4864})->finished = 1;
  rider(1, "7", 500, 500, {1300, 2000, 2700, 3500, 4100, 4994})->finished = 1;
  rider(2, "3", 500, 500, {1250, 1990, 2800, 3600, 4200});
  draw_fps = 1;
  region_begin(top_left);
  hud_draw_overlay(1);
  std::vector<unsigned char> view = view_read();
  // Inside the last digit of each row's number: the watched rider white, the other grey.
  float x, y;
  const unsigned rows[3] = {0xbfbfbf, 0xffffff, background};
  for (int i = 0; i < 3; i++) {
    overlay_point(0.25f + 1.75f, -0.25f - 2 - i + 0.5f, &x, &y);
    EXPECT_EQ(colour_at(view, top_left, x, y), rows[i]) << "row " << i;
  }
  // The frame rate moved right of the board: its corner shows the title's box.
  overlay_point(0.35f, 0.5f, &x, &y);
  unsigned title_box = colour_at(view, top_left, x, y);
  EXPECT_NE(title_box, 0xffffffu);
  EXPECT_LT(title_box & 0xff, background & 0xff);

  // Before the leader finishes there is no board and the frame rate takes the corner.
  riders[0].finished = 0;
  region_begin(top_left);
  hud_draw_overlay(1);
  view = view_read();
  EXPECT_EQ(colour_at(view, top_left, x, y), 0xffffffu);
  overlay_point(0.25f + 1.75f, -0.25f - 2 + 0.5f, &x, &y);
  EXPECT_EQ(colour_at(view, top_left, x, y), background);
}

TEST_F(HudWindow, FinalResultsAddTheRaceTimeAndThePenaltiesInRed) {
  rider(0, "21", 500, 500, {1200, 1920, 2600, 3328, 4000, 4864})->finished = 1;
  rider(1, "7", 500, 500, {1300, 2000, 2700, 3500, 4100, 4994})->finished = 1;
  race_results_final = 1;
  race_final_ranking[0] = {1, 6, 4994};
  race_final_ranking[1] = {0, 6, 4864 + 320};  // 2.5 s for cutting
  region_begin(top_left);
  hud_draw_overlay(1);
  std::vector<unsigned char> view = view_read();
  // Two rows, then the race time in grey, two lines lower the half-size red line.
  float x, y;
  overlay_point(0.25f + 0.25f, -0.25f - 4 + 0.5f, &x, &y);
  EXPECT_EQ(colour_at(view, top_left, x, y), 0xbfbfbfu);
  overlay_point(0.25f + 0.375f, -0.25f - 6 + 0.25f, &x, &y);  // in " 21 penalized"'s "2"
  EXPECT_EQ(colour_at(view, top_left, x, y), 0xff0000u);
  overlay_point(0.25f + 0.375f, -0.25f - 6 - 0.25f, &x, &y);  // one half line lower: nobody else
  EXPECT_EQ(colour_at(view, top_left, x, y), background);
}

TEST_F(HudWindow, TheShippedPicturesShowTheDialAndTheBoard) {
  if (!test_file_exists(TARVEX_DATA_DIR "/base.vrk")) GTEST_SKIP() << "build the gamedata target";
  setenv("QZ_HOME", TARVEX_DATA_DIR, 1);
  hud_textures_load();
  ASSERT_NE(hud_textures[hud_texture_tachometer], 0u);
  ASSERT_NE(hud_textures[hud_texture_gear_sheet], 0u);
  ASSERT_NE(hud_textures[hud_texture_pit_board], 0u);
  rider(0, "21", 500, 500, {});
  // Each corner about as large as its picture, so every texel is looked at.
  const view_region tach = {1 - 2 * tach_scale, 1, -1, -1 + 2 * tach_scale};
  region_begin(tach);
  hud_draw_rider(0);
  std::vector<unsigned char> view = view_read();
  float x, y;
  tach_point(0.38f, -0.38f, &x, &y);  // the dark face, clear of marks and needle
  unsigned face = colour_at(view, tach, x, y);
  EXPECT_LT(face >> 16, 0x40u) << std::hex << face;
  EXPECT_LT(face & 0xff, 0x40u) << std::hex << face;
  tach_point(0.99f, 0.99f, &x, &y);  // outside the round dial
  EXPECT_EQ(colour_at(view, tach, x, y), background);
  const view_region board = {-1, -1 + board_scale, -1, -1 + board_scale};
  region_begin(board);
  hud_draw_rider(0);
  view = view_read();
  board_point(0.1f, 0.2f, &x, &y);
  unsigned inside = colour_at(view, board, x, y);
  EXPECT_GT(inside >> 16, 0xc8u) << std::hex << inside;
  EXPECT_GT(inside & 0xff, 0xc8u) << std::hex << inside;
  board_point(0.5f, 0.9f, &x, &y);  // above the board
  EXPECT_EQ(colour_at(view, board, x, y), background);
}
