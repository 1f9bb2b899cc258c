// The sky: five faces of a cube around the eye, as large as the far plane allows,
// drawn first over whatever the frame held, so the frame needs no clear.
#include <GL/gl.h>

#include "data/track_objects.h"
#include "render/scene.h"

// Just inside the far plane: the farthest corner lies 2886 x sqrt(3) ~ 4998.7 away.
static const float sky_scale = 2886;
static const float inset_low = 1.0f / 128, inset_high = 127.0f / 128;

static const float sky_corners[5][4][3] = {
    {{-1, 1, -1}, {-1, -1, -1}, {1, -1, -1}, {1, 1, -1}},  // north
    {{1, 1, -1}, {1, -1, -1}, {1, -1, 1}, {1, 1, 1}},      // east
    {{1, 1, 1}, {1, -1, 1}, {-1, -1, 1}, {-1, 1, 1}},      // south
    {{-1, 1, 1}, {-1, -1, 1}, {-1, -1, -1}, {-1, 1, -1}},  // west
    {{-1, 1, 1}, {-1, 1, -1}, {1, 1, -1}, {1, 1, 1}},      // up
};
static const float sky_uvs[4][2] = {
    {inset_low, inset_low}, {inset_low, inset_high}, {inset_high, inset_high}, {inset_high, inset_low}};

// Expects the model-view matrix to hold the camera's rotation only.
void sky_box_draw(void) {
  glDisable(GL_BLEND);
  glEnable(GL_TEXTURE_2D);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
  glColor4f(1, 1, 1, 1);
  glPushMatrix();
  glScalef(sky_scale, sky_scale, sky_scale);
  for (int face = sky_north; face <= sky_up; face++) {
    glBindTexture(GL_TEXTURE_2D, sky_textures[face]);
    glBegin(GL_QUADS);
    for (int c = 0; c < 4; c++) {
      glTexCoord2fv(sky_uvs[c]);
      glVertex3fv(sky_corners[face][c]);
    }
    glEnd();
  }
  glPopMatrix();
}
