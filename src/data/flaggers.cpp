// Flaggers: the starter who walks off after the gate drop, the lap board, and the
// track-side billboards that change texture while a rider's next gate is one of
// theirs; all read from the track's "flaggers" file.
#include "data/track_objects.h"
#include "data/vfile.h"

growable_array flaggers;
flagger_starter_record flagger_starter;
flagger_board_record flagger_board;

static void flaggers_reset(void) {
  flagger_starter = {};
  flagger_starter.billboard = -1;
  flagger_starter.walk_time = 1;
  flagger_board = {};
  flagger_board.billboard = -1;
}

// One word of the file; 0 at its end.
static int flagger_word(vfile *f, char word[1024]) { return vfile_scanf(f, " %1023s ", word) == 1; }

// Start point, end point, height, width factor, walk time, then five stage textures;
// the first also makes the starter's billboard.
static int starter_read(vfile *f) {
  float v[9];
  if (vfile_scanf(f, " [ %f %f %f ] [ %f %f %f ] %f %f %f ", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6],
                  &v[7], &v[8]) != 9 ||
      track_finite_count(v, 9) != 9)
    return 0;
  for (int k = 0; k < 3; k++) {
    flagger_starter.start[k] = v[k];
    flagger_starter.end[k] = v[3 + k];
  }
  flagger_starter.walk_time = v[8];
  char word[1024];
  for (int k = 0; k < starter_textures; k++) {
    if (!flagger_word(f, word)) return 0;
    if (k == 0) flagger_starter.billboard = billboard_add(v[0], v[1], v[2], v[6], v[7], word);
    flagger_starter.textures[k] = track_texture_get(word);
  }
  return 1;
}

// Position, height offset, height, width factor, then four textures; the first also
// makes the board's billboard.
static int board_read(vfile *f) {
  float v[5];
  if (vfile_scanf(f, " [ %f %f %f ] %f %f ", &v[0], &v[1], &v[2], &v[3], &v[4]) != 5 ||
      track_finite_count(v, 5) != 5)
    return 0;
  char word[1024];
  for (int k = 0; k < board_textures; k++) {
    if (!flagger_word(f, word)) return 0;
    if (k == 0) flagger_board.billboard = billboard_add(v[0], v[1], v[2], v[3], v[4], word);
    flagger_board.textures[k] = track_texture_get(word);
  }
  return 1;
}

static int32_t checkpoint_limit(int32_t index, int32_t checkpoint_count) {
  if (index < -1) return -1;
  return index < checkpoint_count - 1 ? index : checkpoint_count - 1;
}

// Position, height offset, height, width factor, four checkpoints, textures A and B.
static int flagger_read(vfile *f, int32_t checkpoint_count) {
  float v[5];
  int c[flagger_checkpoints];
  if (vfile_scanf(f, " [ %f %f %f ] %f %f %d %d %d %d", &v[0], &v[1], &v[2], &v[3], &v[4], &c[0], &c[1], &c[2],
                  &c[3]) != 9 ||
      track_finite_count(v, 5) != 5)
    return 0;
  char word_a[1024], word_b[1024];
  if (!flagger_word(f, word_a) || !flagger_word(f, word_b)) return 0;
  flagger fl;
  fl.billboard = billboard_add(v[0], v[1], v[2], v[3], v[4], word_a);
  fl.texture_a = track_texture_get(word_a);
  fl.texture_b = track_texture_get(word_b);
  for (int k = 0; k < flagger_checkpoints; k++) fl.checkpoints[k] = checkpoint_limit(c[k], checkpoint_count);
  vemo_array_append(&flaggers, &fl);  // a flagger the array cannot hold is dropped
  return 1;
}

void flaggers_load(const char *file_name, int32_t checkpoint_count) {
  flaggers_reset();
  vfile *f = vfile_open(file_name, "rb");
  if (!f) return;
  int reading = starter_read(f) && board_read(f);
  while (reading) reading = flagger_read(f, checkpoint_count);
  vfile_close(f);
}
