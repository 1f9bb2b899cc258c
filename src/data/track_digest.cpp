// The track digest: RIPEMD-160 over the files that decide how a race on the track
// runs (ground, tiles, timing, statues and their collision shapes), so that the race
// server can tell whether a client has the same track. Files count by their content,
// so a gzip-compressed copy gives the same digest as the plain file.
#include <string_view>
#include <unordered_set>

#include "data/rmd160.h"
#include "data/track.h"
#include "data/track_objects.h"
#include "data/vfile.h"

unsigned char track_digest[track_digest_size];

enum { digest_block = 1024 };

void track_digest_file(rmd160_ctx *ctx, const char *name) {
  vfile *f = vfile_open(name, "rb");
  if (!f) return;
  unsigned char block[digest_block];
  size_t n;
  while ((n = vfile_read(f, block, sizeof block)) > 0) rmd160_update(ctx, block, n);
  vfile_close(f);
}

void track_digest_shapes(rmd160_ctx *ctx) {
  std::unordered_set<std::string_view> fed;
  for (int32_t i = 0; i < statues.count; i++) {
    const statue *s = (const statue *)growable_array_get(&statues, i);
    if (!s->shape) continue;
    const char *name = shape_name(s->shape);
    if (fed.insert(name).second) track_digest_file(ctx, name);
  }
}
