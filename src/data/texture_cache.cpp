// The texture cache: find-or-load by file name, the reader chosen by the file's first
// token, and the generations through which a race start purges what it no longer uses.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "data/console.h"
#include "data/image.h"
#include "data/texture.h"
#include "data/util.h"
#include "data/vfile.h"

// Maps a texture file name to an OpenGL id, loading the file only when the table has no entry for
// it. texture_get searches the table, lets the file's first token choose a reader, tries PNG when
// that yields nothing, and records the new id with the current generation. Asking again moves an
// entry to the current generation, and textures_purge deletes those left behind. So the generation
// has to be raised first, the wanted textures asked for next, and the purge run last.
growable_array texture_table;
int32_t texture_generation;
uint32_t texture_memory_used;
int32_t texture_detail;

static texture_entry *texture_entry_at(int32_t i) {
  return *(texture_entry **)growable_array_get(&texture_table, i);
}

// A name that matches only under the looser comparison still shares the entry, with a warning,
// instead of loading the image a second time.
static texture_entry *texture_find(const char *name) {
  for (int32_t i = 0; i < texture_table.count; i++) {
    texture_entry *entry = texture_entry_at(i);
    if (data_names_equal(entry->name, name, 0)) return entry;
    if (data_names_equal(entry->name, name, 1)) {
      char message[960];
      snprintf(message, sizeof message, "Warning: case mismatch on '%.900s'", name);
      console_print(message);
      return entry;
    }
  }
  return nullptr;
}

// A table that cannot grow leaves the texture working but never shared or purged.
static void texture_record(uint32_t id, uint32_t bytes, const char *name) {
  size_t length = strlen(name) + 1;
  texture_entry *entry = (texture_entry *)xmalloc(sizeof(texture_entry) + length);
  entry->id = id;
  // Entries made while the generation is still 0 are permanent: the purge skips them and
  // texture_get never restamps them.
  entry->generation = texture_generation;
  entry->bytes = bytes;
  // The name lies in the same allocation, so freeing the entry releases both.
  entry->name = (char *)(entry + 1);
  memcpy(entry->name, name, length);
  if (!vemo_array_append(&texture_table, &entry)) free(entry);
}

// Takes ownership of pixels and frees them whether or not the texture was created. The repeat
// flags go into local copies of the sides, so the caller's width and height stay plain pixel
// counts.
static uint32_t texture_create_wrapped(unsigned char *pixels, int32_t width, int32_t height,
                                       int32_t channels, int wrap, int reductions) {
  if (wrap & texture_repeat_s) width |= texture_repeat_bit;
  if (wrap & texture_repeat_t) height |= texture_repeat_bit;
  uint32_t id = texture_create_scaled(pixels, width, height, channels, reductions);
  free(pixels);
  return id;
}

// The reader the first token names; 0 when it names none or the reader fails.
static uint32_t texture_read_token(vfile *f, const char *token, int wrap, int reductions,
                                   int32_t *width, int32_t *height) {
  unsigned char *pixels;
  if (strcmp(token, "K7") == 0 || strcmp(token, "K6") == 0) {
    int channels = token[1] == '7' ? 4 : 3;
    if (!pred_image_read(token, f, channels, &pixels, width, height)) return 0;
    return texture_create_wrapped(pixels, *width, *height, channels, wrap, reductions);
  }
  if (strcmp(token, "P3") == 0 || strcmp(token, "P6") == 0) {
    if (!ppm_read(token, f, &pixels, width, height)) return 0;
    return texture_create_wrapped(pixels, *width, *height, 3, wrap, reductions);
  }
  // No reductions are passed on: the animation later writes its frames level by level at their
  // full sizes, so the texture must keep those levels.
  if (strcmp(token, "ANIM1") == 0) return texture_anim_read(f, wrap, width, height);
  return 0;
}

// 64 & 63 is 0, while 96 & 95 leaves 64. Zero would pass the bit test alone, hence the check for a
// positive side.
static int power_of_two(int32_t side) { return side > 0 && (side & (side - 1)) == 0; }

uint32_t texture_get(const char *name) {
  int reductions = texture_detail;
  // The '!' is dropped before the search, so both spellings share one entry, at the detail of
  // whichever was loaded first.
  if (*name == '!') {
    name++;
    reductions = 0;
  }
  if (!texture_table.data) growable_array_init(&texture_table, (int32_t)sizeof(texture_entry *));
  if (texture_entry *entry = texture_find(name)) {
    // The bytes are added once per generation, at the first request in it; later requests find the
    // stamp already current.
    if (entry->generation != 0 && entry->generation != texture_generation) {
      texture_memory_used += entry->bytes;
      entry->generation = texture_generation;
    }
    return entry->id;
  }
  uint32_t memory_before = texture_memory_used;
  char message[960];
  vfile *f = vfile_open(name, "rb");
  if (!f) {
    if (log_verbose) {
      snprintf(message, sizeof message, "Can't open texture \"%.900s\"", name);
      console_print(message);
    }
    // A failure is not recorded, so the next request for this name tries the file again.
    return 0;
  }
  int wrap = texture_wrap_from_name(name);
  char token[16];
  if (vfile_scanf(f, "%15s", token) != 1) {
    vfile_close(f);
    return 0;
  }
  int32_t width = 0, height = 0;
  uint32_t id = texture_read_token(f, token, wrap, reductions, &width, &height);
  vfile_close(f);
  // PNG has no token of its own in texture_read_token, so its files arrive here with id 0, as do
  // files whose reader failed. pngfile_read opens the file again by name.
  if (!id) {
    unsigned char *pixels;
    int channels;
    if (!pngfile_read(name, &pixels, &width, &height, &channels)) return 0;
    id = texture_create_wrapped(pixels, width, height, channels, wrap, reductions);
    if (!id) return 0;
  }
  // Only a warning, as texture_create_scaled resamples such sides itself.
  if (!power_of_two(width) || !power_of_two(height)) {
    snprintf(message, sizeof message, "Warning: Non power of 2 texture '%.950s'", name);
    console_print(message);
  }
  // The growth of the counter during loading is this texture's size, kept for later generations.
  texture_record(id, texture_memory_used - memory_before, name);
  return id;
}

const char *texture_name(uint32_t id) {
  for (int32_t i = 0; i < texture_table.count; i++)
    if (texture_entry_at(i)->id == id) return texture_entry_at(i)->name;
  return nullptr;
}

int texture_wrap_from_name(const char *name) {
  // The dot belongs to the match, so the marker must stand right before a dot: "mud-hrepeat.png"
  // repeats in s only, "mud-repeat.png" in both directions.
  if (strstr(name, "-repeat.")) return texture_repeat_s | texture_repeat_t;
  return (strstr(name, "-hrepeat.") ? texture_repeat_s : 0) |
         (strstr(name, "-vrepeat.") ? texture_repeat_t : 0);
}

void textures_purge(void) {
  // Runs backwards because a removal shifts only the entries behind i, which have already been
  // checked.
  for (int32_t i = texture_table.count - 1; i >= 0; i--) {
    texture_entry *entry = texture_entry_at(i);
    if (entry->generation == 0 || entry->generation == texture_generation) continue;
    if (log_verbose) {
      char message[960];
      snprintf(message, sizeof message, "deleting tid %d (%.900s)", (int)entry->id, entry->name);
      console_print(message);
    }
    texture_delete(entry->id);
    free(entry);
    texture_entry **entries = (texture_entry **)texture_table.data;
    // Closes the gap and keeps creation order: with 5 entries and i = 2, two pointers move down.
    memmove(entries + i, entries + i + 1, (size_t)(texture_table.count - 1 - i) * sizeof *entries);
    texture_table.count--;
  }
  // Must come after the loop, since an animation is freed only when texture_name no longer finds
  // its id in the table.
  texture_anims_purge();
}
