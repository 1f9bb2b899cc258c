// The text overlay over every view: from the top-left corner the results board once
// the leader has finished, then beside it the frame rate, clock, ping, render
// statistics and the newest console lines, one line each.
#include "platform/gl_extensions.h"
#include "render/hud.h"
#include "render/scene.h"
#include "render/text_draw.h"

// Lays text out in units of one line height, using the current matrix as a pen: text is drawn at
// the origin, then the origin moves down. hud_draw_overlay sets that scale at the top-left corner.
// When there is a results board it is drawn first and shifts the origin right, so the remaining
// lines start beside it. The outermost push and pop undo all these moves.
static const float white[4] = {1, 1, 1, 1};
static const float grey[4] = {0.75f, 0.75f, 0.75f, 1};
static const float red[4] = {1, 0, 0, 1};

static void text_at(float x, const float colour[4], const char *text) {
  glPushMatrix();
  glTranslatef(x, 0, 0);
  font_draw_text_shadowed(colour[0], colour[1], colour[2], colour[3], text);
  glPopMatrix();
}

static void text_right(float x, const float colour[4], const char *text) {
  text_at(x - font_text_width(text), colour, text);
}

static void text_centred(float x0, float x1, const float colour[4], const char *text) {
  text_at(x0 + (x1 - x0 - font_text_width(text)) / 2, colour, text);
}

// Column headings, in half-size units.
struct results_heading {
  const char *text;
  float x0, x1;
};
// These are drawn at scale 0.5, so 34 here is the board's full width of 17. "Lap" spans 4 to 8.5,
// which is 2 to 4.25 in row units, and 4.25 is where the lap texts end.
static const results_heading results_headings[] = {
    {"No.", 0, 4}, {"Lap", 4, 8.5f}, {"Gap", 8.5f, 19}, {"Best Time", 19, 29}, {"BLap", 29, 34},
};

// Returns with the origin row_count lines lower, since it pushes no matrix; results_board_draw
// relies on that to put the total under the last row.
static void results_rows_draw(const hud_results_board *board, int32_t slot) {
  for (int32_t i = 0; i < board->row_count; i++) {
    const hud_results_row *row = &board->rows[i];
    if (i % 2) draw_rect(1, 1, 1, 0.25f, 0, 1, 17, 0);
    const float *colour = row->slot == slot ? white : grey;
    text_right(2, colour, row->number);
    text_right(4.25f, colour, row->laps);
    text_right(9, colour, row->gap);
    text_right(14.5f, colour, row->best);
    text_right(17, colour, row->best_lap);
    glTranslatef(0, -1, 0);
  }
}

static void results_board_draw(const hud_results_board *board, int32_t slot) {
  glPushMatrix();
  glTranslatef(0.25f, -0.25f, 0);
  draw_rect(0, 0, 0, 0.25f, 0, 1, 17, -0.5f);
  text_centred(0, 17, white, board->title);
  glTranslatef(0, -1, 0);
  glPushMatrix();
  glScalef(0.5f, 0.5f, 1);
  for (const results_heading &h : results_headings) text_centred(h.x0, h.x1, white, h.text);
  glPopMatrix();
  glTranslatef(0, -1, 0);
  results_rows_draw(board, slot);
  if (board->final) {
    text_at(0, grey, board->total);
    glTranslatef(0, -2, 0);
    glScalef(0.5f, 0.5f, 1);
    for (int32_t i = 0; i < board->penalty_count; i++) {
      text_at(0, red, board->penalties[i]);
      glTranslatef(0, -1, 0);
    }
  }
  glPopMatrix();
  // Placed after the pop so that it outlasts the board: 0.25 of margin, 17 of width and 0.25 of
  // gap make 17.5.
  glTranslatef(17.5f, 0, 0);
}

void hud_draw_overlay(int32_t slot) {
  // A line is 0.04 of the half height, so 50 lines span the view.
  float s = 0.04f * view_extent_y;
  glPushMatrix();
  glTranslatef(-view_extent_x, view_extent_y - s, -1);
  glScalef(s, s, 1);
  static hud_results_board board;  // forty rows and penalty lines: kept off the stack
  if (hud_results_board_make(&board)) results_board_draw(&board, slot);
  hud_overlay_lines lines;
  hud_overlay_lines_make(&lines);
  for (int32_t i = 0; i < lines.count; i++) {
    font_draw_text_shadowed_white(lines.lines[i]);
    glTranslatef(0, -1, 0);
  }
  glPopMatrix();
}
