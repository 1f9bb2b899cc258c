// What the files of the per-tick line step share.
#pragma once

#include <cstdint>

struct bike;

// Frame body speed, ft/s.
float lines_frame_speed(const bike *b);
// Drops the recording of that parity and its spoiled mark.
void lines_recording_empty(bike *b, int32_t parity);
// The gate pass k counted this tick and the offset from the old pass count at
// which it was found: timing, section end, finish, ranking.
void lines_count_pass(bike *b, int32_t k, int32_t offset);
// Section end at gate pass k: a human's offer of the section before, or a robot's
// credit or failure.
void lines_section_end(bike *b, int32_t k, int32_t offset);
