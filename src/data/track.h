// The loaded track: the globals that describe it beyond the terrain and the track
// objects, the loader that builds all of it from one track folder and the unloader,
// the "timing_gates" file with its writer, and the digest that tells the race server
// which track content this client has.
#pragma once

#include <cstdint>

struct rmd160_ctx;
struct vfile;

enum {
  checkpoint_max = 256,           // timing gates a track can have
  lap_entry_max = 256,            // entries of each of the two lap lists
  starting_gate_max = 40,         // starting-gate places, one per racing slot
  roost_render_slots = 2000,      // billboards 0..1999, one per roost particle
  lap_entry_no_section = 100000,  // added to a lap entry whose gate ends no section
  track_digest_size = 20,         // bytes of a RIPEMD-160 digest
};

// One timing gate.
struct checkpoint {
  float centre[3];     // x, y, z (feet)
  float direction[3];  // side a pass lands on; not unit length, only x and z count
  float radius;        // horizontal reach from the centre (feet)
  int32_t highlight;   // the renderer's mark on the next gate of a rider it shows, 0 at load
};

// What one "timing_gates" file says, every count and index within its limits.
struct timing_gates_file {
  int32_t starting_gate_count;                    // places read, 0..40
  float starting_gate_pos[starting_gate_max][3];  // x, y, z of each place as written
  float starting_gate_heading[starting_gate_max]; // radians
  int32_t checkpoint_count;                       // 0..256
  checkpoint checkpoints[checkpoint_max];         // the first checkpoint_count are read
  int32_t first_lap_gates;                        // "firstlap:" entries, 0..256
  int32_t lap_gates;                              // "normallap:" entries, 0..256
  int32_t first_lap_sections;                     // "firstlap:" entries below 100000 as read
  int32_t lap_sections;                           // "normallap:" entries below 100000 as read
  int32_t lap_sequence[2 * lap_entry_max];        // first-lap entries, then normal-lap entries;
                                                  // in range only when the timing stands
};

// What the loader asks of the subsystems above the data files. Each registers its
// own; a hook left null has nothing to do (no window, no racing lines, no editor).
struct track_hook_table {
  // Draws one loading-screen frame with the message, when a frame can be drawn.
  void (*loading_screen)(const char *message);
  // The racing-line table and line plans for that many sections, every slot empty,
  // line ids counted from 0 again.
  void (*lines_create)(int32_t sections);
  void (*lines_free)(void);
  // The editor's state for the loaded track, and its release; set only with the editor.
  void (*editor_init)(void);
  void (*editor_free)(void);
};

extern track_hook_table track_hooks;

extern const char *track_dir;     // folder name of the track to load or loaded; null after a failed load
extern checkpoint *checkpoints;   // checkpoint_count gates, null without timing
extern int32_t checkpoint_count;  // 0 when the track has no timing
// first_lap_gates entries, then lap_gates entries: a checkpoint index, plus 100000
// when passing it ends no section.
extern int32_t *lap_sequence;
extern int32_t first_lap_gates;     // entries of the first lap
extern int32_t lap_gates;           // entries of every later lap
extern int32_t first_lap_sections;  // sections of the first lap
extern int32_t lap_sections;        // sections of every later lap
extern int32_t starting_gate_count;                    // places, 0..40
extern float starting_gate_pos[starting_gate_max][3];  // x, y, z of each place (feet)
extern float starting_gate_heading[starting_gate_max]; // radians
extern int32_t starting_gate_statues[starting_gate_max];  // statue index of each gate piece, -1 none
extern uint32_t map_texture;  // GL id of the track map, 0 none
extern unsigned char track_digest[track_digest_size];

// Loads the folder of track_dir; 1, or 0 with track_dir null when the name is refused
// or the terrain does not load. Everything else missing or malformed is skipped.
int track_load(void);
void track_unload(void);

// A track folder name from a file, the server or a demo: not empty, no ".." part and
// nothing absolute.
int track_name_allowed(const char *name);
// "@" + track_dir + "/" + name, newly allocated; null when track_dir is missing or refused.
char *track_file_path(const char *name);

// Reads the file into *out; 1 when the timing stands: at least one checkpoint and
// entries in both laps, each with a section.
int timing_gates_parse(vfile *f, timing_gates_file *out);
// Reads the file named (when it opens) into the globals and places each starting
// place's gate piece; 1 when the track has timing.
int timing_gates_load(const char *file_name);
// Writes "timing_gates" of track_dir from the globals; 0 when it cannot be opened.
int timing_gates_save(void);

// Feeds the bytes of a data file, as read (a gzip copy gives its plain bytes), into
// the digest; a file that does not open adds nothing.
void track_digest_file(rmd160_ctx *ctx, const char *name);
// Feeds each distinct statue shape file, in the order of first use.
void track_digest_shapes(rmd160_ctx *ctx);
