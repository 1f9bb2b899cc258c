// Loading the three fonts at start-up: the text font goes to the GPU and its pixels
// are dropped, the digit fonts stay in memory for the number plates.
#include <cstdlib>

#include "data/texture.h"
#include "render/text_draw.h"

font font_text;

// '!' (33) to '~' (126) in code order, the cells of "@font.png".
static const char *text_font_order(void) {
  static char order[95];
  for (int c = '!'; c <= '~'; c++) order[c - '!'] = (char)c;
  return order;
}

void font_load_all(void) {
  font_load(&font_text, "@font.png", text_font_order());
  if (font_text.pixels) {
    font_text.texture = texture_create(font_text.pixels, font_text.width, font_text.height, 4);
    free(font_text.pixels);
    font_text.pixels = nullptr;
  }
  font_numbers_load();
}
