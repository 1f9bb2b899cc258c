// "--super-debug" shows the first lap's learned racing lines as white strips that
// fade with the distance from the eye.
#include <GL/gl.h>

#include "data/track.h"
#include "render/scene.h"
#include "sim/lines.h"

void scene_racing_lines_draw(const float eye[3]) {
  if (!lines_db) return;
  glDisable(GL_TEXTURE_2D);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glDepthMask(GL_FALSE);
  for (int32_t row = 0; row < first_lap_sections && row < lines_db_rows; row++)
    for (int32_t s = 0; s < lines_row_slots; s++) {
      const line_slot *slot = &lines_db[row][s];
      glBegin(GL_LINE_STRIP);
      for (int32_t i = 0; i < slot->point_count; i++) {
        const float *p = slot->points[i].position;
        float dx = p[0] - eye[0], dy = p[1] - eye[1], dz = p[2] - eye[2];
        float alpha = 1 - 0.001f * (dx * dx + dy * dy + dz * dz);
        glColor4f(1, 1, 1, alpha < 0.0625f ? 0.0625f : alpha > 1 ? 1 : alpha);
        glVertex3fv(p);
      }
      glEnd();
    }
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
}
