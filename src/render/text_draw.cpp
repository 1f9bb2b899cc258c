// Drawing text with the text font: one batch of textured quads per call, blended over
// what is there, each quad a glyph cell in the current model-view space.
#include "platform/gl_extensions.h"
#include "render/text_draw.h"

static const float shadow_offset = 1.0f / 16;

void font_draw_text(float r, float g, float b, float a, const char *text) {
  if (!font_text.texture) return;
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glEnable(GL_TEXTURE_2D);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  glBindTexture(GL_TEXTURE_2D, font_text.texture);
  glBegin(GL_QUADS);
  glColor4f(r, g, b, a);
  float x = 0, y = 0;
  font_quad q;
  for (const unsigned char *c = (const unsigned char *)text; *c; c++) {
    if (!font_pen_step(*c, &x, &y, &q)) continue;
    glTexCoord2f(q.u0, q.v0);
    glVertex2f(q.x0, q.y1);
    glTexCoord2f(q.u0, q.v1);
    glVertex2f(q.x0, q.y0);
    glTexCoord2f(q.u1, q.v1);
    glVertex2f(q.x1, q.y0);
    glTexCoord2f(q.u1, q.v0);
    glVertex2f(q.x1, q.y1);
  }
  glEnd();
}

void font_draw_text_white(const char *text) { font_draw_text(1, 1, 1, 1, text); }

void font_draw_text_shadowed(float r, float g, float b, float a, const char *text) {
  glPushMatrix();
  glTranslatef(shadow_offset, -shadow_offset, 0);
  font_draw_text(0, 0, 0, a / 2, text);
  glPopMatrix();
  font_draw_text(r, g, b, a, text);
}

void font_draw_text_shadowed_white(const char *text) { font_draw_text_shadowed(1, 1, 1, 1, text); }
