// Animated ".seq" textures: the reader, which refuses a file whose counts promise
// more than it can hold before anything is allocated, and the animations that put the
// frame of the current race time into their texture.
#include <GL/gl.h>
#include <sys/stat.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "data/console.h"
#include "data/image.h"
#include "data/texture.h"
#include "data/util.h"
#include "data/vfile.h"
#include "platform/gl_extensions.h"

enum {
  seq_line_size = 1024,      // a "PNG" frame's name line, with its NUL
  seq_min_entry_bytes = 1,   // a sequence entry: one digit
  seq_min_frame_bytes = 5,   // a frame: "PNG", a blank and a one-letter name
  deflate_max_ratio = 1032,  // deflate never expands a byte of input to more than this
  inflate_held_bytes = 258,  // output inflate may hold back: one longest match
};

growable_array texture_anims;

// A refusal of the file being read; format takes at most one int.
static void seq_warn(const char *format, int32_t value = 0) {
  char message[960];
  snprintf(message, sizeof message, format, value);
  console_print(message);
}

// The most bytes the handle can still deliver. A gzip stream's size is not known, so
// its compressed bytes left are taken at deflate's largest expansion.
static uint64_t seq_bytes_left(const vfile *f) {
  struct stat st;
  if (fstat(fileno(f->stream), &st) != 0 || st.st_size < f->base) return 0;
  uint64_t stored = (uint64_t)(st.st_size - f->base);
  uint64_t pending = f->pushback >= 0;
  if (!f->gzip) {
    uint64_t end = stored < f->limit ? stored : f->limit;
    return (end > f->position ? end - f->position : 0) + pending;
  }
  uint64_t compressed_end = stored < f->compressed_size ? stored : f->compressed_size;
  uint64_t compressed =
      (compressed_end > f->compressed_read ? compressed_end - f->compressed_read : 0) +
      f->stream_state.avail_in;
  return compressed * deflate_max_ratio + vfile_window_size + inflate_held_bytes + pending;
}

// Bytes of the record with its frames and sequence, or 0 when that does not fit a size_t.
static size_t seq_block_bytes(int32_t sequence_length, int32_t frame_count) {
  uint64_t bytes = sizeof(texture_anim) + (uint64_t)frame_count * sizeof(texture_anim_frame) +
                   (uint64_t)sequence_length * sizeof(int32_t);
  return bytes <= (uint64_t)SIZE_MAX ? (size_t)bytes : 0;
}

// The header and the sized allocation; null with the reason printed.
static texture_anim *seq_read_header(vfile *f) {
  int32_t s, frames, frame_time, loop;
  if (vfile_scanf(f, "%d %d %d %d", &s, &frames, &frame_time, &loop) != 4 || s <= 0 ||
      frames <= 0 || frame_time <= 0) {
    seq_warn("Bad header reading .seq");
    return nullptr;
  }
  size_t bytes = seq_block_bytes(s, frames);
  if (!bytes || (uint64_t)s * seq_min_entry_bytes + (uint64_t)frames * seq_min_frame_bytes >
                    seq_bytes_left(f)) {
    seq_warn("Counts beyond the end of .seq");
    return nullptr;
  }
  texture_anim *anim = (texture_anim *)xmalloc(bytes);
  *anim = {};
  anim->sequence_length = s;
  anim->frame_count = frames;
  anim->frame_time = frame_time;
  anim->loop = loop != 0;
  anim->frames = (texture_anim_frame *)(anim + 1);
  anim->sequence = (int32_t *)(anim->frames + frames);
  return anim;
}

static int seq_read_sequence(vfile *f, texture_anim *anim) {
  for (int32_t i = 0; i < anim->sequence_length; i++)
    if (vfile_scanf(f, "%d ", &anim->sequence[i]) != 1 || anim->sequence[i] < 0 ||
        anim->sequence[i] >= anim->frame_count) {
      seq_warn("Bad sequence entry %d reading .seq", i);
      return 0;
    }
  return 1;
}

// A "PNG" frame: the rest of the line, without blanks at either end, names the file.
static int seq_read_png_frame(vfile *f, texture_anim_frame *frame) {
  char line[seq_line_size];
  if (!vfile_gets(f, line, sizeof line)) {
    seq_warn("EOF while reading .seq");
    return 0;
  }
  char *name = line, *end = line + strlen(line);
  while (*name && isspace((unsigned char)*name)) name++;
  while (end > name && isspace((unsigned char)end[-1])) end--;
  *end = 0;
  if (!pngfile_read(name, &frame->pixels, &frame->width, &frame->height, &frame->channels)) {
    char message[960];
    snprintf(message, sizeof message, "Can't read %.900s", name);
    console_print(message);
    return 0;
  }
  return 1;
}

// Frames in turn, stopping at the first that cannot be read; the count read.
static int32_t seq_read_frames(vfile *f, texture_anim *anim) {
  for (int32_t i = 0; i < anim->frame_count; i++) {
    texture_anim_frame *frame = &anim->frames[i];
    char token[16];
    int read = vfile_scanf(f, "%15s", token) == 1;
    if (read && strcmp(token, "PNG") == 0) {
      if (!seq_read_png_frame(f, frame)) return i;
      continue;
    }
    frame->channels = 4;
    if (!read || strcmp(token, "K7") != 0 ||
        !pred_image_read(token, f, 4, &frame->pixels, &frame->width, &frame->height)) {
      seq_warn("Error reading .seq frame %d", i);
      return i;
    }
  }
  return anim->frame_count;
}

static int seq_frames_match(const texture_anim *anim) {
  const texture_anim_frame *first = &anim->frames[0];
  for (int32_t i = 1; i < anim->frame_count; i++) {
    const texture_anim_frame *frame = &anim->frames[i];
    if (frame->width != first->width || frame->height != first->height) {
      seq_warn("Width/height mismatch reading .seq");
      return 0;
    }
    if (frame->channels != first->channels) {
      seq_warn("Depth mismatch reading .seq");
      return 0;
    }
  }
  return 1;
}

static void texture_anim_free(texture_anim *anim, int32_t frames_read) {
  for (int32_t i = 0; i < frames_read; i++) free(anim->frames[i].pixels);
  free(anim);
}

uint32_t texture_anim_read(vfile *f, int wrap, int32_t *width, int32_t *height) {
  texture_anim *anim = seq_read_header(f);
  if (!anim) return 0;
  int32_t frames_read = seq_read_sequence(f, anim) ? seq_read_frames(f, anim) : 0;
  if (frames_read < anim->frame_count || !seq_frames_match(anim)) {
    texture_anim_free(anim, frames_read);
    return 0;
  }
  anim->shown = anim->sequence[0];
  const texture_anim_frame *frame = &anim->frames[anim->shown];
  anim->id = texture_upload(frame->pixels, frame->width, frame->height, frame->channels,
                            (wrap & texture_repeat_s) != 0, (wrap & texture_repeat_t) != 0);
  *width = frame->width;
  *height = frame->height;
  if (!texture_anims.data) growable_array_init(&texture_anims, (int32_t)sizeof(texture_anim *));
  uint32_t id = anim->id;
  // Without room in the table the texture stays on its first frame.
  if (!vemo_array_append(&texture_anims, &anim)) texture_anim_free(anim, anim->frame_count);
  return id;
}

static texture_anim *texture_anim_at(int32_t i) {
  return *(texture_anim **)growable_array_get(&texture_anims, i);
}

texture_anim *texture_anim_find(uint32_t id) {
  for (int32_t i = 0; i < texture_anims.count; i++)
    if (texture_anim_at(i)->id == id) return texture_anim_at(i);
  return nullptr;
}

static void texture_anim_show(texture_anim *anim, int32_t index) {
  anim->shown = index;
  if (!gl_context_present) return;
  const texture_anim_frame *frame = &anim->frames[index];
  const unsigned char *pixels = frame->pixels;
  int32_t w = frame->width, h = frame->height;
  GLenum format = frame->channels == 4 ? GL_RGBA : GL_RGB;
  glBindTexture(GL_TEXTURE_2D, anim->id);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  for (GLint level = 0;; level++) {
    glTexSubImage2D(GL_TEXTURE_2D, level, 0, 0, w, h, format, GL_UNSIGNED_BYTE, pixels);
    pixels += (size_t)w * h * frame->channels;
    if (w == 1 && h == 1) break;
    w = w > 1 ? w / 2 : 1;
    h = h > 1 ? h / 2 : 1;
  }
  glBindTexture(GL_TEXTURE_2D, 0);
}

void textures_animate(int32_t time) {
  if (time < 0) return;
  for (int32_t i = 0; i < texture_anims.count; i++) {
    texture_anim *anim = texture_anim_at(i);
    if (anim->stopped) continue;
    int64_t since = (int64_t)time - anim->start;
    int64_t k = (since > 0 ? since : 0) / anim->frame_time;
    if (anim->loop)
      k %= anim->sequence_length;
    else if (k > anim->sequence_length - 1)
      k = anim->sequence_length - 1;
    if (anim->sequence[k] != anim->shown) texture_anim_show(anim, anim->sequence[k]);
  }
}

void texture_anim_start(uint32_t id, int32_t time) {
  if (texture_anim *anim = texture_anim_find(id)) {
    anim->start = time;
    anim->stopped = 0;
  }
}

void texture_anim_stop(uint32_t id) {
  if (texture_anim *anim = texture_anim_find(id)) anim->stopped = 1;
}

void texture_anims_purge(void) {
  for (int32_t i = texture_anims.count - 1; i >= 0; i--) {
    texture_anim *anim = texture_anim_at(i);
    if (texture_name(anim->id)) continue;
    if (log_verbose) {
      char message[64];
      snprintf(message, sizeof message, "deleting anim %d for tid %d", (int)i, (int)anim->id);
      console_print(message);
    }
    texture_anim_free(anim, anim->frame_count);
    texture_anim **anims = (texture_anim **)texture_anims.data;
    memmove(anims + i, anims + i + 1, (size_t)(texture_anims.count - 1 - i) * sizeof *anims);
    texture_anims.count--;
  }
}
