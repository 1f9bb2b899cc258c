// The procedural engine note of each bike, streamed into its engine voice a little
// ahead of the play position, with Doppler shift, distance and side from the camera.
#pragma once

struct bike;
struct engine_voice;

// One frame of the bike's note; volume is main's factor (the "Volume" setting times
// 0.1, lowered or silenced while paused, in the editor or in a menu).
void engine_sound_update(const bike *b, engine_voice *v, float volume);
