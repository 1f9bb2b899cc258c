// main's own run settings: the ones the command line sets that belong to no other
// module. They live for one run and are never written to "@config".
#pragma once

#include <cstdint>

struct game_options {
  int32_t sound_on = 1;                       // 0 with "--nosound": no audio driver is opened
  int32_t warp = 0;                           // 1: each frame advances 100 ticks, races restart
  float lock_fps = 0;                         // fixed frames per second; 0 or less: real time
  float fake_lag = 0;                         // seconds network packets are held back, 0..1
  int32_t fake_loss = 0;                      // percent of received packets dropped, 0..100
  const char *record_audio_path = nullptr;    // file the mix is recorded into, null = none
  int32_t record_video = 0;                   // 1: every frame goes to standard output as PPM
  int32_t lineup_rotation = 0;                // the New Race screen rotates the lineup by this
  int32_t editor_enabled = 0;                 // 1: the track loader starts the editor
  int32_t show_pause_text = 1;                // 0: "Paused" is not drawn
  int32_t show_hud = 1;                       // 0: neither rider HUD nor text overlay
  int32_t depth = 16;                         // colour depth bits the window asks for
  float chase_center[3] = {0, 2.52f, 0.52f};  // chase camera centre in the bike frame, feet
  int32_t glfinish = 0;                       // 1: wait for the GL to finish before each swap
};
