// The track as a POV-Ray scene-description file: mesh declarations of the statue
// models, a union of the statues, a union of the billboards and the ground as a
// height field over the track's "terrain.png". The file only declares these; a scene
// that includes it brings its own camera, lights and use of them.
#pragma once

struct vfile;

// Writes "@" + track_dir + "/track.pov"; a file that cannot be opened is skipped.
void pov_export_track(void);
// The POV-Ray identifier of a file name: base name without extension, every character
// but ASCII letters and digits as '_', and '_' before a leading digit.
void pov_write_identifier(vfile *f, const char *name);
