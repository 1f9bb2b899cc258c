// The software mixer: levels from volume and pan, the level tables, the voice budget,
// level changes at zero crossings, looping and ending voices, position stepping with
// large and fractional rates, writes, and one small scene checked byte by byte.
#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

#include "audio_capture.h"
#include "platform/vemo_mixer.h"

namespace {

// A sample of signed value x at level 31, by the level-table rule.
uint8_t at_level31(int x) { return (uint8_t)(128 + (x > 0 ? (x - 1) * 31 / 32 : x < 0 ? -((-x - 1) * 31 / 32) : 0)); }

}  // namespace

TEST(AudioMixer, VolumeAndPanGiveLevels) {
  struct {
    int32_t volume, pan, left, right;
  } cases[] = {
      {0x7FFF, 0, 15, 15},       {0x7FFF, -0x8000, 31, 0}, {0x7FFF, 0x7FFF, 0, 31},
      {0x4000, 0, 7, 8},         {0x10000, 0, 15, 15},     {-5, 0, 0, 0},
      {0x7FFF, 0x9000, 0, 31},   {0x7FFF, -0x9000, 31, 0}, {0, -0x8000, 0, 0},
  };
  test_mixer stereo(1, 22050, 16);
  test_mixer mono(0, 22050, 16);
  std::vector<uint8_t> data(4, 128);
  for (const auto &c : cases) {
    vemo_sound *s = stereo.sound(data);
    vemo_mixer_set_pan(s, c.pan);
    vemo_mixer_set_volume(s, c.volume);
    EXPECT_EQ(s->left.level, c.left) << c.volume << " " << c.pan;
    EXPECT_EQ(s->right.level, c.right) << c.volume << " " << c.pan;
    vemo_mixer_sound_free(s);
    // Mono output pans every voice fully to its one channel.
    vemo_sound *m = mono.sound(data);
    vemo_mixer_set_pan(m, c.pan);
    vemo_mixer_set_volume(m, c.volume);
    EXPECT_EQ(m->pan, -0x8000);
    EXPECT_EQ(m->left.level, c.volume >= 0x7FFF ? 31 : c.volume <= 0 ? 0 : 15);
    vemo_mixer_sound_free(m);
  }
}

TEST(AudioMixer, LevelTablesAndClamping) {
  // Level 31 maps 127 to 122 and -128 to -123; at pan 0 both sides are level 15.
  std::vector<uint8_t> data = {255, 0, 129, 127, 128, 160};
  test_mixer mono(0, 22050, 6);
  vemo_sound *m = mono.sound(data, 0);
  vemo_mixer_play(m);
  EXPECT_EQ(mono.mix(), (std::vector<uint8_t>{250, 5, 128, 128, 128, 158}));
  vemo_mixer_sound_free(m);

  test_mixer stereo(1, 22050, 6);
  vemo_sound *s = stereo.sound(data, 0);
  vemo_mixer_play(s);
  EXPECT_EQ(stereo.mix(), (std::vector<uint8_t>{187, 187, 69, 69, 128, 128, 128, 128, 128, 128, 142, 142}));
  vemo_mixer_sound_free(s);

  // Three loud voices sum past the byte: 366 gives 255 and -369 gives 0.
  test_mixer loud(0, 22050, 2);
  std::vector<vemo_sound *> voices;
  for (int i = 0; i < 3; i++) {
    voices.push_back(loud.sound({255, 0}));
    vemo_mixer_play(voices.back());
  }
  EXPECT_EQ(loud.mix(), (std::vector<uint8_t>{255, 0}));
  for (vemo_sound *v : voices) vemo_mixer_sound_free(v);
}

TEST(AudioMixer, BudgetHearsLoudestEntriesAndMovesTheRest) {
  // 20 voices, left only, at levels 31 down to 12; a constant x = 5 adds level / 8.
  // The 16 heard (31..16) add 8 × 3 + 8 × 2 = 40; all 20 would add 44.
  const int n = 64;
  test_mixer t(1, 22050, n);
  std::vector<uint8_t> data(1000, 133);
  std::vector<vemo_sound *> voices;
  for (int level = 31; level >= 12; level--) {
    vemo_sound *s = t.sound(data);
    vemo_mixer_set_pan(s, -0x8000);
    vemo_mixer_set_volume(s, level * 1024 + 1);
    ASSERT_EQ(s->left.level, level);
    vemo_mixer_play(s);
    voices.push_back(s);
  }
  std::vector<uint8_t> out = t.mix();
  for (int i = 0; i < n; i++) {
    EXPECT_EQ(out[2 * i], 168) << i;
    EXPECT_EQ(out[2 * i + 1], 128) << i;
  }
  for (vemo_sound *s : voices) EXPECT_EQ(vemo_mixer_position(s), n);

  for (vemo_sound *s : voices) vemo_mixer_sound_free(s);

  // Full volume at pan 0 is level 15 on both sides; the lists are walked side by side,
  // so the budget gives 8 voices both channels (each adds 1), not 16 voices one side.
  test_mixer centred(1, 22050, n);
  voices.clear();
  for (int i = 0; i < 20; i++) {
    voices.push_back(centred.sound(data));
    vemo_mixer_play(voices.back());
  }
  out = centred.mix();
  EXPECT_EQ(out[0], 136);
  EXPECT_EQ(out[1], 136);
  for (vemo_sound *s : voices) vemo_mixer_sound_free(s);
}

TEST(AudioMixer, LevelChangeWaitsForZeroCrossing) {
  // A looped square: 8 samples of +100 then 8 of -100. Level 31 gives ±95, level 15 ±46.
  std::vector<uint8_t> data(16, 228);
  for (int i = 8; i < 16; i++) data[i] = 28;
  test_mixer t(0, 22050, 6);
  vemo_sound *s = t.sound(data);
  vemo_mixer_play(s);
  EXPECT_EQ(t.mix(), std::vector<uint8_t>(6, 223));
  vemo_mixer_set_volume(s, 0x4000);
  // Samples 6 and 7 are still positive and keep the old level; the new one starts at 8.
  EXPECT_EQ(t.mix(), (std::vector<uint8_t>{223, 223, 82, 82, 82, 82}));
  // Stopping fades the same way: the negative samples 12 to 15, then silence.
  vemo_mixer_stop(s);
  EXPECT_EQ(t.mix(), (std::vector<uint8_t>{82, 82, 82, 82, 128, 128}));
  EXPECT_FALSE(s->flags & vemo_sound_playing);
  EXPECT_EQ(t.mix(), std::vector<uint8_t>(6, 128));
  vemo_mixer_sound_free(s);
}

TEST(AudioMixer, LoopingEndingAndRateStepping) {
  struct {
    const char *name;
    int output_rate;
    int rate;      // playback rate
    int loop;
    int length;    // samples of the voice: x = 10 + index
    int fragment;  // output samples
    std::vector<int> indices;  // data index heard at each output sample, -1 for silence
  } cases[] = {
      {"ends", 22050, 22050, 0, 5, 8, {0, 1, 2, 3, 4, -1, -1, -1}},
      {"loops", 22050, 22050, 1, 5, 8, {0, 1, 2, 3, 4, 0, 1, 2}},
      // A step of 25 over 10 samples passes the end twice or more per output sample.
      {"wraps twice", 22050, 22050 * 25, 1, 10, 4, {0, 5, 0, 5}},
      {"half steps", 22050, 22050 * 5 / 2, 1, 10, 6, {0, 2, 5, 7, 0, 2}},
      // 44160 << 31 does not fit 32 bits: the fraction needs 64-bit arithmetic.
      {"fraction", 88320, 88320 + 44160, 1, 20, 8, {0, 1, 3, 4, 6, 7, 9, 10}},
      {"big step ends", 22050, 22050 * 25, 0, 10, 4, {0, -1, -1, -1}},
  };
  for (const auto &c : cases) {
    test_mixer t(0, c.output_rate, c.fragment);
    std::vector<uint8_t> data;
    for (int i = 0; i < c.length; i++) data.push_back((uint8_t)(138 + i));
    vemo_sound *s = t.sound(data, c.loop);
    vemo_mixer_set_rate(s, c.rate);
    vemo_mixer_play(s);
    std::vector<uint8_t> expected;
    for (int index : c.indices) expected.push_back(index < 0 ? 128 : at_level31(10 + index));
    EXPECT_EQ(t.mix(), expected) << c.name;
    if (!c.loop) {
      EXPECT_FALSE(s->flags & vemo_sound_playing) << c.name;
      EXPECT_EQ(vemo_mixer_position(s), 0) << c.name;
      EXPECT_EQ(t.mix(), std::vector<uint8_t>((size_t)c.fragment, 128)) << c.name;
    }
    vemo_mixer_sound_free(s);
  }
}

TEST(AudioMixer, EndingVoiceEndsOnBothSidesAlike) {
  // Panned right, the right entry (level 23) is mixed before the left (level 7); the
  // left side still plays the voice to its end.
  test_mixer t(1, 22050, 8);
  vemo_sound *s = t.sound({228, 228, 228, 228, 228}, 0);
  vemo_mixer_set_pan(s, 0x4000);
  ASSERT_EQ(s->left.level, 7);
  ASSERT_EQ(s->right.level, 23);
  vemo_mixer_play(s);
  std::vector<uint8_t> out = t.mix();
  for (int i = 0; i < 8; i++) {
    EXPECT_EQ(out[2 * i], i < 5 ? 128 + 99 * 7 / 32 : 128) << i;
    EXPECT_EQ(out[2 * i + 1], i < 5 ? 128 + 99 * 23 / 32 : 128) << i;
  }
  EXPECT_FALSE(s->flags & vemo_sound_playing);
  vemo_mixer_sound_free(s);
}

TEST(AudioMixer, UnheardVoicesStepLikeHeardOnes) {
  // The same fast voice once heard and once beyond a budget of 1 ends up in one place.
  test_mixer t(0, 88320, 690, 1);
  std::vector<uint8_t> data(997, 200);
  vemo_sound *heard = t.sound(data);
  vemo_sound *unheard = t.sound(data);
  vemo_mixer_set_volume(unheard, 0x7000);
  for (vemo_sound *s : {heard, unheard}) {
    vemo_mixer_set_rate(s, 88320 * 7 + 12345);
    vemo_mixer_play(s);
  }
  for (int i = 0; i < 5; i++) t.mix();
  EXPECT_EQ(vemo_mixer_position(heard), vemo_mixer_position(unheard));
  EXPECT_EQ(heard->left.fraction, unheard->left.fraction);
  vemo_mixer_sound_free(heard);
  vemo_mixer_sound_free(unheard);
}

TEST(AudioMixer, PositionAndRestart) {
  test_mixer t(1, 22050, 10);
  std::vector<uint8_t> data(25);
  for (size_t i = 0; i < data.size(); i++) data[i] = i % 2 ? 50 : 200;
  vemo_sound *s = t.sound(data);
  EXPECT_EQ(vemo_mixer_position(s), 0);
  vemo_mixer_play(s);
  EXPECT_EQ(vemo_mixer_position(s), 0);  // restart pending
  t.mix();
  t.mix();
  EXPECT_EQ(vemo_mixer_position(s), 20);
  t.mix();
  EXPECT_EQ(vemo_mixer_position(s), 5);
  // Playing again starts over at the next fragment, once the old sound has reached
  // its zero crossing (one sample here), so 9 samples are mixed from the start.
  vemo_mixer_play(s);
  EXPECT_EQ(vemo_mixer_position(s), 0);
  t.mix();
  EXPECT_EQ(vemo_mixer_position(s), 9);
  EXPECT_EQ(s->right.offset, 9);
  vemo_mixer_sound_free(s);
}

TEST(AudioMixer, WriteWrapsAndKeepsTheLastSamples) {
  test_mixer t(1, 22050, 16);
  vemo_sound *s = t.sound(std::vector<uint8_t>(32768, 128));
  std::vector<uint8_t> src(40000);
  for (size_t i = 0; i < src.size(); i++) src[i] = (uint8_t)(i * 7 + i / 256);
  vemo_mixer_write(s, 40000, src.data(), 0);
  const uint8_t *d = s->data->samples;
  for (int i = 0; i < 32768; i++) ASSERT_EQ(d[i], src[i < 7232 ? i + 32768 : i]) << i;

  struct {
    int32_t offset, count, first_at;
  } cases[] = {{-1, 3, 32767}, {32768 + 5, 2, 5}, {-32769, 1, 32767}, {32766, 4, 32766}};
  for (const auto &c : cases) {
    std::vector<uint8_t> mark((size_t)c.count);
    for (int i = 0; i < c.count; i++) mark[(size_t)i] = (uint8_t)(i + 1);
    vemo_mixer_write(s, c.count, mark.data(), c.offset);
    for (int i = 0; i < c.count; i++) EXPECT_EQ(d[(c.first_at + i) % 32768], i + 1) << c.offset;
  }
  vemo_mixer_sound_free(s);
}

TEST(AudioMixer, CreateResamplesAndClonesShareData) {
  test_mixer t(1, 22050, 16);
  const uint8_t src[] = {10, 20, 30, 40, 50, 60, 70, 80};
  vemo_sound *slow = vemo_mixer_sound_create(&t.mixer, 4, src, 11025);
  ASSERT_EQ(slow->data->length, 8);
  EXPECT_EQ(std::vector<uint8_t>(slow->data->samples, slow->data->samples + 8),
            (std::vector<uint8_t>{10, 10, 20, 20, 30, 30, 40, 40}));
  vemo_sound *fast = vemo_mixer_sound_create(&t.mixer, 8, src, 44100);
  ASSERT_EQ(fast->data->length, 4);
  EXPECT_EQ(std::vector<uint8_t>(fast->data->samples, fast->data->samples + 4),
            (std::vector<uint8_t>{10, 30, 50, 70}));
  EXPECT_EQ(fast->rate, 22050);
  EXPECT_EQ(fast->volume, 0x7FFF);
  EXPECT_EQ(vemo_mixer_sound_create(&t.mixer, 0, src, 0), nullptr);
  EXPECT_EQ(vemo_mixer_sound_create(&t.mixer, 8, src, -1), nullptr);
  EXPECT_EQ(vemo_mixer_sound_create(&t.mixer, 1, src, 44100), nullptr);  // nothing left at this rate

  vemo_mixer_play(slow);
  t.mix();
  vemo_sound *clone = vemo_mixer_sound_clone(slow);
  EXPECT_EQ(clone->data, slow->data);
  EXPECT_EQ(slow->data->references, 2);
  EXPECT_FALSE(clone->flags & (vemo_sound_playing | vemo_sound_restart));
  vemo_mixer_sound_free(slow);  // the clone keeps the data
  vemo_mixer_play(clone);
  t.mix();
  EXPECT_EQ(vemo_mixer_position(clone), 0);  // not looping: 8 samples end inside the fragment
  vemo_mixer_sound_free(clone);
  vemo_mixer_sound_free(fast);
}

TEST(AudioMixer, SmallSceneByteForByte) {
  // Stereo, 8 samples per fragment.
  // A: a looped square of 4 × +100 and 4 × -100, centred: level 15 both sides, ±46.
  // B: [+20, -20, 0] looped at half rate, fully left: level 31, ±18, each sample twice.
  // Fragment 1: left = A + B = 64 64 28 28 -46 -46 -28 -28, right = A = ±46.
  // A is stopped: it keeps level 15 up to its next sign change (4 positive samples
  // from the wrap), then is silent and leaves the lists. B goes on at its index 1.
  // Fragment 2: left = 46+(-18) ×2, 46+0 ×2, 0+18 ×2, 0-18 ×2, right = 46 ×4, 0 ×4.
  test_mixer t(1, 22050, 8);
  vemo_sound *a = t.sound({228, 228, 228, 228, 28, 28, 28, 28});
  vemo_sound *b = t.sound({148, 108, 128});
  vemo_mixer_set_pan(b, -0x8000);
  vemo_mixer_set_rate(b, 11025);
  vemo_mixer_play(a);
  vemo_mixer_play(b);
  EXPECT_EQ(t.mix(), (std::vector<uint8_t>{192, 174, 192, 174, 156, 174, 156, 174,  //
                                           82, 82, 82, 82, 100, 82, 100, 82}));
  vemo_mixer_stop(a);
  EXPECT_EQ(t.mix(), (std::vector<uint8_t>{156, 174, 156, 174, 174, 174, 174, 174,  //
                                           146, 128, 146, 128, 110, 128, 110, 128}));
  EXPECT_FALSE(a->flags & vemo_sound_playing);
  EXPECT_EQ(vemo_mixer_position(a), 0);
  EXPECT_EQ(vemo_mixer_position(b), 2);
  vemo_mixer_sound_free(a);
  vemo_mixer_sound_free(b);
}
