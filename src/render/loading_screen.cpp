// The loading screen: the title splash on black with a status line, shown by the
// track loader and race start between their steps and by main while no track is
// loaded; and the hook through which the loaders draw it on the game's window.
#include <GL/gl.h>

#include "data/track.h"
#include "platform/vemo.h"
#include "platform/vemo_window.h"
#include "render/hud.h"
#include "render/scene.h"
#include "render/text_draw.h"

static const char version_text[] = "2010-07-21 snapshot";

static vemo_window *loading_window;

void draw_loading_screen(const char *message) {
  float ex = view_extent_x, ey = view_extent_y;
  glLoadIdentity();
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_ALPHA_TEST);
  glPushMatrix();
  glTranslatef(0, 0, -1);
  draw_rect(0, 0, 0, 1, -ex, -ey, ex, ey);
  glPopMatrix();

  float half = ey / 2;
  glDisable(GL_BLEND);
  glEnable(GL_TEXTURE_2D);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
  glBindTexture(GL_TEXTURE_2D, hud_textures[hud_texture_title]);
  glColor4f(1, 1, 1, 1);
  glBegin(GL_QUADS);
  glTexCoord2f(0, 0), glVertex3f(-half, half, -1);
  glTexCoord2f(0, 1), glVertex3f(-half, -half, -1);
  glTexCoord2f(1, 1), glVertex3f(half, -half, -1);
  glTexCoord2f(1, 0), glVertex3f(half, half, -1);
  glEnd();
  glBindTexture(GL_TEXTURE_2D, 0);
  glDisable(GL_TEXTURE_2D);

  if (message && message[0]) {
    vemo_log("%s\n", message);
    float s = 0.08f * ey;
    glPushMatrix();
    glTranslatef(-ex, ey - s, -1);
    glScalef(s, s, 1);
    font_draw_text(1, 1, 1, 1, message);
    glPopMatrix();
  }
  float s = ey / 16;
  glPushMatrix();
  glTranslatef(ex, -ey, -1);
  glScalef(s, s, 1);
  glTranslatef(-font_text_width(version_text), 0, 0);
  font_draw_text_shadowed(0.75f, 0.75f, 0.75f, 1, version_text);
  glPopMatrix();
}

// One frame of the loading screen, when the window can draw one now.
static void loading_screen_frame(const char *message) {
  vemo_frame_rect *frame = vemo_frame_begin(loading_window);
  if (!frame) return;
  view_set_projection((float)frame->width, (float)frame->height);
  draw_loading_screen(message);
  vemo_frame_end(loading_window);
}

void loading_screen_install_track_hooks(vemo_window *window) {
  loading_window = window;
  track_hooks.loading_screen = window ? loading_screen_frame : nullptr;
}
