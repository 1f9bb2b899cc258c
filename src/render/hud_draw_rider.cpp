// The ride view's HUD: the tachometer with its needle and gear in the bottom-right
// corner, the pit board in the bottom-left, the blue-flag bar along the bottom, the
// lean indicator, the track map and, as a points-series event starts, its title.
#include "data/config.h"
#include "platform/gl_extensions.h"
#include "render/hud.h"
#include "render/scene.h"
#include "render/text_draw.h"
#include "sim/bike.h"
#include "sim/physics_world.h"
#include "sim/series.h"

static const float tachometer_scale = 0.23340251f;  // dial radius over the view's half height
static const float pit_board_scale = 0.62271790f;   // board width over the view's half height
static const float needle_turns_per_rpm = 0.000046875f;  // 8000 rpm: straight up
static const float needle_turns_at_rest = 0.375f;        // 0 rpm: 135 degrees left of up

// A textured rectangle, (x0, y0) its top-left corner with texture point (u0, v0).
static void picture_draw(uint32_t texture, float x0, float y0, float x1, float y1, float u0, float v0,
                         float u1, float v1) {
  if (!texture) return;
  glEnable(GL_TEXTURE_2D);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  glBindTexture(GL_TEXTURE_2D, texture);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glColor4f(1, 1, 1, 1);
  glBegin(GL_QUADS);
  glTexCoord2f(u0, v0);
  glVertex3f(x0, y0, 0);
  glTexCoord2f(u0, v1);
  glVertex3f(x0, y1, 0);
  glTexCoord2f(u1, v1);
  glVertex3f(x1, y1, 0);
  glTexCoord2f(u1, v0);
  glVertex3f(x1, y0, 0);
  glEnd();
  glDisable(GL_TEXTURE_2D);
  glDisable(GL_BLEND);
}

static void tachometer_draw(const bike *b) {
  float s = view_extent_y * tachometer_scale;
  glPushMatrix();
  glTranslatef(view_extent_x, -view_extent_y, -1);
  glScalef(s, s, 1);
  glTranslatef(-1, 1, 0);
  picture_draw(hud_textures[hud_texture_tachometer], -1, 1, 1, -1, 0, 0, 1, 1);
  glPushMatrix();
  glRotatef((bike_engine_rpm(b) * needle_turns_per_rpm - needle_turns_at_rest) * 360, 0, 0, -1);
  glDisable(GL_TEXTURE_2D);
  glDisable(GL_BLEND);
  glColor4f(0.75f, 0, 0, 1);
  glBegin(GL_TRIANGLES);
  glVertex3f(0, 0.75f, 0);
  glVertex3f(-0.1f, 0.25f, 0);
  glVertex3f(0.1f, 0.25f, 0);
  glEnd();
  glPopMatrix();
  int32_t g = bike_gear(b), column = (g % 3 + 3) % 3, row = (g / 3 % 3 + 3) % 3;
  picture_draw(hud_textures[hud_texture_gear_sheet], -1.0f / 3, 1.0f / 3, 1.0f / 3, -1.0f / 3, column / 3.0f,
               row / 3.0f, (column + 1) / 3.0f, (row + 1) / 3.0f);
  glPopMatrix();
}

static void pit_board_draw(int32_t slot) {
  hud_pit_board board;
  if (!hud_pit_board_make(slot, &board)) return;
  float s = view_extent_y * pit_board_scale;
  glPushMatrix();
  glTranslatef(-view_extent_x, -view_extent_y, -1);
  glScalef(s, s, 1);
  picture_draw(hud_textures[hud_texture_pit_board], 0, 0.8125f, 1, 0.125f, 0, 0.1875f, 1, 0.875f);
  glTranslatef(0.37109375f, 0.6796875f, 0);
  glScalef(0.0703125f, 0.0703125f, 1);
  font_draw_text(0, 0, 0, 1, board.number);
  glTranslatef(0, -2, 0);
  glScalef(1.25f, 1.25f, 1);
  font_draw_text(0, 0, 0, 1, board.place);
  glTranslatef(0, -1, 0);
  font_draw_text(0, 0, 0, 1, board.gap);
  glTranslatef(-2, -1, 0);
  font_draw_text(0, 0, 0, 1, board.laps);
  glPopMatrix();
}

static void blue_flag_draw(int32_t slot) {
  char text[race_slot_count * 12];
  hud_blue_flag_text(slot, text, sizeof text);
  if (!text[0]) return;
  float s = view_extent_y / 15, width = 2 * view_extent_x / s;
  glPushMatrix();
  glTranslatef(-view_extent_x, -view_extent_y, -1);
  glScalef(s, s, 1);
  draw_rect(0, 0.5f, 1, 0.5f, 0, 1, width, 0);
  glTranslatef((width - font_text_width(text)) / 2, 0, 0);
  font_draw_text_white(text);
  glPopMatrix();
}

// Fades out over the race's first three seconds.
static void series_title_draw(void) {
  if (series_active < 0 || series_active >= series_count || !series_table) return;
  const series *s = &series_table[series_active];
  if (series_active_event < 0 || series_active_event >= s->event_count) return;
  float t = race_current_tick * tick_seconds;
  if (t >= 3) return;
  const char *title = s->events[series_active_event].title;
  float alpha = 3 - t > 1 ? 1 : 3 - t;
  glPushMatrix();
  glTranslatef(0, 0, -1);
  glScalef(0.1f, 0.1f, 1);
  glTranslatef((20 - font_text_width(title)) / 2 - 10, 0, 0);
  font_draw_text_shadowed(1, 1, 1, alpha, title);
  glPopMatrix();
}

void hud_draw_rider(int32_t slot) {
  const bike *b = slot >= 0 && slot < race_slot_count ? bike_table[slot] : nullptr;
  if (b) {
    tachometer_draw(b);
    pit_board_draw(slot);
    blue_flag_draw(slot);
    if (setting_lean_indicator.current == 1) hud_draw_lean_indicator(b);  // "Yes"
  }
  hud_draw_map(slot);
  series_title_draw();
}
