// The engine note: what the first frame after a voice is made synthesises and streams,
// the firing-rate floor, misfires across the torque range, the echo taps of both
// presets, and the pitch, volume and pan the camera gives the voice.
#include "render/engine_sound.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/vemo_mixer.h"
#include "render/camera_globals.h"
#include "sim/bike_rig_fixture.h"
#include "sim/engine_voice.h"

namespace {

struct EngineSound : BikeRig {
  engine_voice *v = &engine_voices[0];

  void SetUp() override {
    BikeRig::SetUp();
    place(0, 0);
  }
  void TearDown() override {
    if (v->voice) vemo_sound_free(v->voice);
    if (game_audio) vemo_audio_close(game_audio);
    game_audio = nullptr;
    BikeRig::TearDown();
  }
  void audio_open(void) {
    game_audio = vemo_audio_open_readback(nullptr, 44100, 690);
    ASSERT_NE(game_audio, nullptr);
  }
  // Flat torque over the whole rpm range, whatever the throttle.
  void torque_everywhere(float torque) {
    for (int i = 0; i < bike_torque_points; i++) b->info.closed_torque[i] = b->info.open_torque[i] = torque;
  }
  void frame_position(float out[3]) {
    const dReal *p = dBodyGetPosition(bike_main_body(b));
    for (int i = 0; i < 3; i++) out[i] = (float)p[i];
  }
  void camera_at(float dx, float dy, float dz) {
    float p[3];
    frame_position(p);
    camera_eye[0] = p[0] + dx;
    camera_eye[1] = p[1] + dy;
    camera_eye[2] = p[2] + dz;
  }
};

TEST_F(EngineSound, FirstFrameFillsTheRingAheadOfThePlayPosition) {
  audio_open();
  engine_sound_init(v, b);
  ASSERT_NE(v->voice, nullptr);
  EXPECT_TRUE(v->voice->flags & vemo_sound_loop);
  EXPECT_TRUE(v->voice->flags & vemo_sound_playing);
  EXPECT_EQ(v->voice->data->length, 32768);
  EXPECT_EQ(vemo_sound_position(v->voice), 0);

  b->engine_speed = 0;
  engine_sound_update(b, v, 1.0f);
  // (0 - 11025 + 32768 + 4410) mod 32768 = 26153 samples wanted, 8820 made.
  EXPECT_EQ(v->write_position, 11025 + 8820);
  const uint8_t *s = v->voice->data->samples;
  int untouched = 0;
  for (int i = 0; i < 32768; i++)
    if ((i < 11025 || i >= 19845) && s[i] != 128) untouched++;
  EXPECT_EQ(untouched, 0);
  // Level 0 until the first firing, at 10 Hz after 4410 samples: silence as 127.
  for (int i = 11025; i <= 11025 + 4410; i++) ASSERT_EQ(s[i], 127) << i;
  int sounding = 0;
  for (int i = 11025 + 4411; i < 19845; i++) sounding += s[i] != 127;
  EXPECT_GT(sounding, 1000);
  // Not revving: every later firing comes at the floor of 20 Hz.
  EXPECT_EQ(v->firing_frequency, 20.0f);
  EXPECT_GE(v->firings, 2);
  EXPECT_LE(v->firings, 3);
}

TEST_F(EngineSound, NoAudioMeansNoVoice) {
  engine_sound_init(v, b);
  EXPECT_EQ(v->voice, nullptr);
  engine_sound_update(b, v, 1.0f);
  EXPECT_EQ(v->write_position, 11025 + 8820);  // made and dropped: a missing voice takes no calls
}

TEST_F(EngineSound, PresetAndValueFollowTheBike) {
  engine_sound_init(v, nullptr);
  EXPECT_EQ(v->model, &engine_model_four_stroke);
  EXPECT_EQ(v->engine_value, 12750.0f);
  EXPECT_EQ(v->firing_frequency, 10.0f);
  EXPECT_EQ(v->gain, 1.0f);
  engine_sound_init(v, b);
  EXPECT_EQ(v->model, &engine_model_four_stroke);
  EXPECT_EQ(v->engine_value, bike_engine_value(b));
  bike *two_stroke = bike_create("kx125", 1, "2", nullptr, nullptr, nullptr, nullptr);
  ASSERT_EQ(bike_engine_kind(two_stroke), 1);
  engine_sound_init(v, two_stroke);
  EXPECT_EQ(v->model, &engine_model_two_stroke);
  bike_free(two_stroke);
}

TEST_F(EngineSound, TapDelaysFollowThePipes) {
  engine_models_build();
  const int32_t four[8] = {386, 377, 368, 358, 348, 338, 327, 315};
  const int32_t two[8] = {247, 243, 238, 232, 227, 220, 214, 207};
  for (int k = 0; k < 8; k++) {
    EXPECT_EQ(32768 - engine_model_four_stroke.tap_offsets[k], four[k]) << k;
    EXPECT_EQ(32768 - engine_model_two_stroke.tap_offsets[k], two[k]) << k;
  }
}

// Torque at or above the preset's high end never misfires, at or below its low end
// nearly always; in the middle about half the firings do.
TEST_F(EngineSound, MisfiresFollowTheTorque) {
  struct Case {
    float torque;
    int low, high;  // misfires seen at the end of 200 frames
  } cases[] = {{2.5f, 0, 0}, {40, 0, 0}, {-2.5f, 200, 200}, {-40, 200, 200}, {0, 60, 140}};
  audio_open();
  b->engine_speed = (float)(9000 / bike_rpm_per_rad_s);
  for (const Case &c : cases) {
    torque_everywhere(c.torque);
    if (v->voice) vemo_sound_free(v->voice);
    engine_sound_init(v, b);
    int misfires = 0;
    for (int frame = 0; frame < 200; frame++) {
      engine_sound_update(b, v, 1.0f);
      misfires += v->misfire;
      // The voice plays on by a frame's worth, so the next frame has samples to make.
      for (int k = 0; k < 6; k++) vemo_audio_read_back(game_audio);
    }
    EXPECT_GE(misfires, c.low) << c.torque;
    EXPECT_LE(misfires, c.high) << c.torque;
    EXPECT_GT(v->firing_frequency, 75.0f);  // 9000 rpm at one firing every second turn
    EXPECT_LT(v->firing_frequency, 78.0f);
  }
}

// Distance scales the volume from 1 ft on (half at 49 ft), the side sets the pan and a
// bike closing in plays higher.
TEST_F(EngineSound, CameraGivesPitchVolumeAndPan) {
  struct Case {
    float dx, dz, speed_towards;
    int32_t rate, volume, pan;
  } cases[] = {
      {0, 0, 0, 44100, 32767, 0},          {0.01f, 0, 0, 44100, 32767, 0},
      {0.5f, 0, 0, 44100, 32767, -32767},  {-49, 0, 0, 44100, 16383, 32767},
      {0, 49, 0, 44100, 16383, 0},         {0, 97, 0, 44100, 10922, 0},
      {0, 49, 114.063f, 49000, 16383, 0},
  };
  audio_open();
  engine_sound_init(v, b);
  for (const Case &c : cases) {
    camera_at(c.dx, 0, c.dz);
    set_velocity(0, 0, c.speed_towards);
    engine_sound_update(b, v, 1.0f);
    EXPECT_NEAR(v->voice->rate, c.rate, 1) << c.dx << " " << c.dz;
    EXPECT_EQ(v->voice->volume, c.volume) << c.dx << " " << c.dz;
    EXPECT_EQ(v->voice->pan, c.pan) << c.dx << " " << c.dz;
  }
  camera_at(0, 0, 49);
  set_velocity(0, 0, 0);
  v->gain = 0;
  engine_sound_update(b, v, 1.0f);
  EXPECT_EQ(v->voice->volume, 0);
}

}  // namespace
