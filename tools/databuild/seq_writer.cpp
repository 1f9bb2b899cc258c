// The ".seq" writer: an animated texture as the game's reader takes it: "ANIM1", the
// header, the sequence of frame indices, then each frame either inline as a complete
// "K7" image or as a "PNG" line naming a file of its own.
#include <cctype>
#include <string>

#include "databuild.h"

enum { seq_name_max = 1022 };  // a name the reader's 1023-character line holds with its '\n'

// A name the reader gets back unchanged after trimming its line.
static int seq_png_name_ok(const std::string &name) {
  if (name.empty() || name.size() > seq_name_max) return 0;
  if (isspace((unsigned char)name.front()) || isspace((unsigned char)name.back())) return 0;
  for (char c : name)
    if (c == '\n' || c == '\r' || c == 0) return 0;
  return 1;
}

// The reader refuses frames of unequal sizes; the inline ones are checked here.
static int seq_frames_ok(const seq_animation *anim) {
  const seq_frame *first_inline = nullptr;
  for (const seq_frame &frame : anim->frames) {
    if (!frame.png_name.empty()) {
      if (!seq_png_name_ok(frame.png_name)) return 0;
      continue;
    }
    if (!writer_size_ok(frame.width, frame.height) ||
        frame.rgba.size() != (size_t)frame.width * frame.height * 4)
      return 0;
    if (!first_inline) first_inline = &frame;
    if (frame.width != first_inline->width || frame.height != first_inline->height) return 0;
  }
  return 1;
}

int seq_write(const seq_animation *anim, byte_buffer *out) {
  int frames = (int)anim->frames.size();
  if (anim->sequence.empty() || frames == 0 || anim->frame_time <= 0 || !seq_frames_ok(anim))
    return 0;
  for (int index : anim->sequence)
    if (index < 0 || index >= frames) return 0;
  std::string text = "ANIM1\n" + std::to_string(anim->sequence.size()) + " " +
                     std::to_string(frames) + " " + std::to_string(anim->frame_time) + " " +
                     std::to_string(anim->loop ? 1 : 0) + "\n";
  for (int index : anim->sequence) text += std::to_string(index) + " ";
  out->assign(text.begin(), text.end());
  for (const seq_frame &frame : anim->frames) {
    out->push_back('\n');
    if (!frame.png_name.empty()) {
      std::string line = "PNG " + frame.png_name + "\n";
      out->insert(out->end(), line.begin(), line.end());
      continue;
    }
    byte_buffer k7;
    if (!pred_write(frame.rgba.data(), frame.width, frame.height, 4, &k7)) return 0;
    out->insert(out->end(), k7.begin(), k7.end());
  }
  return 1;
}
