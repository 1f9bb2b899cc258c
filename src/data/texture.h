// The texture manager: image files become OpenGL textures, each file read once and
// its id shared afterwards; generations let a race start release what the new race
// no longer asks for. It also owns the animated ".seq" textures, the bikes' number
// plates and the menus' texture-variant lists. Without a GL context everything but
// the upload itself still happens, and ids are handed out all the same.
#pragma once

#include <cstdint>

#include "platform/vemo_array.h"

struct vfile;

// A width or height given to texture_create carries its repeat flag in bit 16.
enum { texture_repeat_bit = 0x10000, texture_side_mask = 0xffff };
// texture_wrap_from_name bits.
enum { texture_repeat_s = 1, texture_repeat_t = 2 };

struct texture_entry {
  uint32_t id;         // the OpenGL texture name
  int32_t generation;  // texture generation it was last asked for in; 0: permanent
  uint32_t bytes;      // texture memory counted while it was created
  char *name;          // the file name as asked for, without '!'; lies behind the record
};

struct texture_anim_frame {
  int32_t width;          // pixels of level 0
  int32_t height;         // pixels of level 0
  int32_t channels;       // 3 or 4
  unsigned char *pixels;  // mip buffer, owned by the animation
};

// One allocation: the record, then its frames, then its sequence.
struct texture_anim {
  uint32_t id;                 // the texture it animates
  int32_t sequence_length;     // sequence entries
  int32_t shown;               // frame now in the texture
  int32_t frame_time;          // time one sequence entry lasts, in the caller's unit (ticks)
  int32_t loop;                // 1: the sequence repeats; 0: it stops on its last entry
  int32_t start;               // time the animation was (re)started
  int32_t stopped;             // 1 while stopped
  int32_t frame_count;         // frames
  texture_anim_frame *frames;  // the frame images
  int32_t *sequence;           // frame index of each sequence entry
};

extern growable_array texture_table;  // of texture_entry *, in creation order
extern growable_array texture_anims;  // of texture_anim *
extern int32_t texture_generation;    // raised by race start; 0 at start-up
extern uint32_t texture_memory_used;  // bytes uploaded and still counted
extern int32_t texture_detail;        // halvings large textures get

// The GL id of the file (a leading '!' keeps full detail), or 0 when it cannot be read.
uint32_t texture_get(const char *name);
// The name of the table entry with that id, or null.
const char *texture_name(uint32_t id);
// Repeat flags in bit 16 of width and height. texture_create keeps every level;
// texture_create_scaled skips up to `reductions` levels of large textures. Sides that
// are not powers of two are resampled to the next ones first. The id, 0 when refused.
uint32_t texture_create(const unsigned char *pixels, int32_t width, int32_t height,
                        int32_t channels);
uint32_t texture_create_scaled(const unsigned char *pixels, int32_t width, int32_t height,
                               int32_t channels, int32_t reductions);
// One texture from the whole mip chain, exactly as given.
uint32_t texture_upload(const unsigned char *pixels, int32_t width, int32_t height,
                        int32_t channels, int repeat_s, int repeat_t);
// Deletes a texture made by any of the above (the table is not touched).
void texture_delete(uint32_t id);
// A clamped RGBA plate with the digits centred; not entered in the table.
uint32_t texture_from_number(const char *digits, int32_t width, int32_t height);
void textures_purge(void);

// texture_repeat_* bits from "-hrepeat.", "-vrepeat." and "-repeat." in the name.
int texture_wrap_from_name(const char *name);
// The most frequent edge colour of an RGB level 0, as the border colour of a clamped texture.
void texture_border_colour(const unsigned char *rgb, int32_t width, int32_t height,
                           float colour[4]);

// Reads a ".seq" after its "ANIM1" token and creates its texture; the id, or 0 with
// the reason printed.
uint32_t texture_anim_read(vfile *f, int wrap, int32_t *width, int32_t *height);
// The animation of a texture, or null.
texture_anim *texture_anim_find(uint32_t id);
void textures_animate(int32_t time);
void texture_anim_start(uint32_t id, int32_t time);
void texture_anim_stop(uint32_t id);
// Frees every animation whose texture has left the table.
void texture_anims_purge(void);

// Fills a texture-variant choice: paths (null first, then "@" + name) and option names
// ("default" first), both growable arrays of const char *, from the data names whose
// last part begins with prefix and ends in ".png".
void texture_variants_list(growable_array *paths, growable_array *names, const char *prefix);
// The bike graphics prefix of each "Bike" option, in the option order.
enum { bike_graphics_count = 17 };
extern const char *const bike_graphics_prefix[bike_graphics_count];
