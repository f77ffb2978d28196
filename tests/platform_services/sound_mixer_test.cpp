/*
 * Checks the mixer by its exact output: tests start sounds on numbered voices, ask for a few
 * frames of interleaved stereo and compare each sample. A voice keeps its position between calls
 * to mix, so most tests mix several short buffers in a row and the order of those calls matters. A
 * voice becomes free when its sound or stream ends or when it is halted.
 */
#include "platform/sdl/sound_mixer.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/sdl/music_stream.h"

namespace hv {
namespace {

std::shared_ptr<const PcmSound> pcm(std::vector<std::int16_t> samples, int channels) {
  return std::make_shared<const PcmSound>(PcmSound{.samples = std::move(samples), .channels = channels});
}

// The buffer starts filled with a value that isn't silence, so a mixer that left samples untouched
// or added to the old contents would be caught. Each frame has two samples, left then right.
std::vector<std::int16_t> mixed(SoundMixer& mixer, int frames) {
  std::vector<std::int16_t> out(std::size_t(frames) * 2, std::int16_t(12345));
  mixer.mix(out.data(), frames);
  return out;
}

using Samples = std::vector<std::int16_t>;

TEST(SoundMixer, PutsEachSoundOnBothSidesAtItsVolume) {
  struct Case {
    const char* what;
    Samples samples;
    int channels;
    float volume;
    Samples heard;  // 4 frames, left and right
  };
  // Each sound is shorter than the 4 frames mixed, so the zeros at the end check that the rest is
  // silence. At half volume 32767 becomes 16383, the fraction being dropped.
  const std::vector<Case> cases = {
      {"mono into both sides", {100, -200, 300}, 1, 1.0f, {100, 100, -200, -200, 300, 300, 0, 0}},
      {"stereo as it is", {100, -100, 200, -200}, 2, 1.0f, {100, -100, 200, -200, 0, 0, 0, 0}},
      {"half volume", {1000, -1000, 32767}, 1, 0.5f, {500, 500, -500, -500, 16383, 16383, 0, 0}},
      {"silent", {1000, 2000}, 1, 0.0f, {0, 0, 0, 0, 0, 0, 0, 0}},
      {"above 1 is 1", {-32768, 32767}, 2, 7.0f, {-32768, 32767, 0, 0, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SoundMixer mixer(4);
    mixer.setVolume(2, c.volume);
    ASSERT_TRUE(mixer.play(2, pcm(c.samples, c.channels), 0)) << c.what;
    EXPECT_EQ(mixed(mixer, 4), c.heard) << c.what;
    EXPECT_FALSE(mixer.playing(2)) << c.what << ": ended in the buffer";
  }
}

TEST(SoundMixer, AddsVoicesAndHoldsTheSumAtTheSixteenBitLimits) {
  SoundMixer mixer(3);
  mixer.play(0, pcm({20000, -20000, 100}, 1), 0);
  mixer.play(1, pcm({20000, 20000, -20000, -20000, 50, 60}, 2), 0);
  mixer.play(2, pcm({5, -5, 7}, 1), 0);
  // The sums are 40005, -40005 and, in the last frame, 100+50+7 left and 100+60+7 right. The first
  // two are held at the limits instead of wrapping round to the other sign.
  EXPECT_EQ(mixed(mixer, 3), (Samples{32767, 32767, -32768, -32768, 157, 167}));
}

TEST(SoundMixer, LoopsItsPassesAndEndsMidBuffer) {
  SoundMixer mixer(2);
  mixer.play(0, pcm({1, 2, 3}, 1), 2);  // three passes
  EXPECT_EQ(mixed(mixer, 4), (Samples{1, 1, 2, 2, 3, 3, 1, 1}));
  EXPECT_TRUE(mixer.playing(0));
  // Three passes of 3 frames make 9: the first buffer took 4 and this one takes the other 5,
  // leaving one silent frame.
  EXPECT_EQ(mixed(mixer, 6), (Samples{2, 2, 3, 3, 1, 1, 2, 2, 3, 3, 0, 0}));
  EXPECT_FALSE(mixer.playing(0));
  EXPECT_EQ(mixed(mixer, 2), (Samples{0, 0, 0, 0}));

  mixer.play(1, pcm({4, 5}, 1), -1);
  for (int buffer = 0; buffer < 100; ++buffer) {
    // Two frames of sound against buffers of three means that every other buffer begins on the
    // second frame, which checks that the position carries across both the loop and the buffer.
    ASSERT_EQ(mixed(mixer, 3), buffer % 2 == 0 ? (Samples{4, 4, 5, 5, 4, 4}) : (Samples{5, 5, 4, 4, 5, 5}));
  }
  EXPECT_TRUE(mixer.playing(1)) << "for ever";
}

TEST(SoundMixer, PausedVoicesWaitAndHaltedOnesAreFree) {
  SoundMixer mixer(2);
  const auto sound = pcm({1, 2, 3, 4}, 1);
  mixer.play(0, sound, 0);
  EXPECT_EQ(mixed(mixer, 1), (Samples{1, 1}));
  mixer.pause(0);
  EXPECT_TRUE(mixer.playing(0));
  EXPECT_TRUE(mixer.paused(0));
  EXPECT_EQ(mixed(mixer, 2), (Samples{0, 0, 0, 0}));
  mixer.resume(0);
  // Carries on with the second sample: the silent frames mixed during the pause didn't move the
  // position.
  EXPECT_EQ(mixed(mixer, 2), (Samples{2, 2, 3, 3}));
  mixer.halt(0);
  EXPECT_FALSE(mixer.playing(0));
  EXPECT_EQ(mixed(mixer, 1), (Samples{0, 0}));

  // Stopping a sound everywhere leaves the other voices be.
  const auto other = pcm({9, 9}, 1);
  mixer.play(0, sound, -1);
  mixer.play(1, other, -1);
  mixer.haltAll(*sound);
  EXPECT_FALSE(mixer.playing(0));
  EXPECT_TRUE(mixer.playing(1));
}

// Two voices exist, 0 and 1. A refused play returns false and leaves nothing playing, and asking
// about a voice outside the range is answered with false.
TEST(SoundMixer, RefusesBadVoicesAndEmptySounds) {
  SoundMixer mixer(2);
  const auto sound = pcm({1}, 1);
  EXPECT_FALSE(mixer.play(-1, sound, 0));
  EXPECT_FALSE(mixer.play(2, sound, 0));
  EXPECT_FALSE(mixer.play(0, pcm({}, 1), -1)) << "an empty loop would never end a buffer";
  EXPECT_FALSE(mixer.play(0, pcm({1, 2, 3}, 3), 0));
  EXPECT_FALSE(mixer.play(0, nullptr, 0));
  EXPECT_FALSE(mixer.playing(2));
}

const std::filesystem::path kMusic =
    std::filesystem::path(HARVORA_BUILD_DIR) / "res" / "audio" / "game_music.ogg";

TEST(SoundMixer, MixesAStreamAtItsVolumeUntilItFinishes) {
  SoundMixer mixer(1);
  std::shared_ptr<SoundStream> stream = MusicStream::open(kMusic, 0);
  ASSERT_TRUE(stream);
  // Reading a stream uses it up, so the expected samples come from a second one opened on the same
  // file and read in step with the mixer.
  auto reference = MusicStream::open(kMusic, 0);
  mixer.setVolume(0, 0.5f);
  ASSERT_TRUE(mixer.play(0, stream));
  std::vector<std::int16_t> expected(1024 * 2);
  int differing = 0, loud = 0;
  long long frames = 0;
  // The limit of 120 s of audio ends the loop if the stream fails to finish; the checks below then
  // report it.
  while (mixer.playing(0) && frames < 48000LL * 120) {
    reference->fill(expected.data(), 1024);
    const auto heard = mixed(mixer, 1024);
    for (std::size_t i = 0; i < heard.size(); ++i) {
      // Half volume as a whole-number step, 16384 out of 32768, so the comparison can be exact.
      differing += heard[i] != static_cast<std::int16_t>((expected[i] * 16384) >> 15);
      loud += std::abs(int(heard[i])) > 1000;
    }
    frames += 1024;
  }
  EXPECT_EQ(differing, 0) << "the stream's samples at half volume";
  // Guards against two silent streams agreeing with each other.
  EXPECT_GT(loud, 1000);
  EXPECT_TRUE(stream->finished());
  EXPECT_FALSE(mixer.playing(0)) << "the voice is free once its stream has finished";
  EXPECT_EQ(mixed(mixer, 4), (Samples(8, 0)));
}

}  // namespace
}  // namespace hv
