// Demo files (".qzdemo"): a recorded race as a short text header naming the track
// and each recorded rider's bike and looks, then one rider frame per recorded rider
// per tick. Recording, playback of a demo's riders as kind-1 bikes, and seeking.
#pragma once

#include <cstdint>

struct vfile;

enum {
  demo_rider_max = 40,      // riders whose looks a played demo keeps (one per racing slot)
  demo_line_max = 1024,     // longest header line read, newline and terminator included
  demo_default_start_tick = 1792,  // trunc(14 / tick_seconds): gate drop when the header has none
};

// Looks of one rider of the demo being played; each name interned, null = the bike's default.
struct demo_rider {
  const char *bike_name;         // bike definition name
  const char *gear_texture;      // riding gear
  const char *helmet_texture;    // helmet
  const char *graphics_texture;  // bike graphics
  const char *wheel_texture;     // wheel graphics
  char number[4];                // race number, at most 3 characters
};

extern vfile *demo_record_file;    // the open recording, null = none
extern char demo_name[demo_line_max];  // name the recording takes when closed ("namedemo"), "" = none
extern const char *demo_play_path; // file to play instead of the default, null = default
extern vfile *demo_play_file;      // the demo being played, null = none
// Riders of the demo being played, the count of frames per tick. A damaged header may
// claim more than demo_rider_max; the looks of the first demo_rider_max are kept and the
// frames of the rest are skipped.
extern int32_t demo_play_riders;
extern int32_t demo_play_version;     // 4 or 5
extern int32_t demo_play_header_len;  // bytes before the first frame
extern const char *demo_play_track;   // interned track folder of the demo, null = none
extern demo_rider demo_riders[demo_rider_max];
// "--accurate-skip": skipping forward runs every tick instead of jumping in the file.
extern int demo_accurate_skip;

// Opens the recording ("@demos/default.qzdemo", or the track's "lastlap.qzdemo" in a
// time trial) and writes its header; when it cannot be opened nothing is recorded.
void demo_record_open(void);
// Writes this tick's frames of the recorded riders and flushes; online nothing until
// the history is 127 ticks deep.
void demo_record_frame(void);
// Closes the recording; a pending demo_name renames the race recording to it.
void demo_record_close(void);

// Opens and parses the demo to play: demo_play_path, else the track's "fastlap.qzdemo"
// in a time trial, else "@demos/default.qzdemo". On success sets the demo_play_* globals,
// demo_riders and the race's start tick, time limit and laps (a header without laps keeps
// race_laps as the race set it); 1. On failure demo_play_file null, no riders; 0.
// The track must be a plain folder name of an installed track.
int demo_playback_open(void);
// One tick of frames: each kind-1 bike in slot order takes the next rider's frame (and is
// heard) or, when the demo has ended, is silenced; the frames of riders without a bike
// are skipped so the next tick starts at its own frames.
void demo_play_tick_frames(void);

// Moves playback by that many seconds (negative rewinds); only while a demo is played,
// none is recorded and every bike is played back.
void demo_seek(float seconds);
