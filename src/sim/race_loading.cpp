// The loading texts race start shows while it works: one frame of the loading
// screen each, drawn by whoever registered the hook (nobody when headless).
#include "data/track.h"
#include "sim/race.h"

void race_show_loading(const char *text) {
  if (track_hooks.loading_screen) track_hooks.loading_screen(text);
}
