/*
 * Drives SilentAudio, which plays nothing aloud but keeps channels, positions, volumes and fades
 * as if it did. Time moves only when a test calls advance(), directly or through run(), so each
 * expected value can be worked out from the milliseconds passed. The fixture writes a 250 ms and a
 * 2000 ms sound, maps logical names to them through a resolver and loads both before each test.
 * What would be heard is checked as heardVolume(), apart from the volume set on the channel.
 */
#include "platform/audio.h"

#include <gtest/gtest.h>

#include <map>

#include "platform/audio_silent.h"
#include "platform/log.h"
#include "platform_services/wav_file.h"

namespace hv {
namespace {

class SilentAudioTest : public ::testing::Test {
 protected:
  // The resolver is only stored here; it reads files_ when load() runs, so the map and the files
  // must be filled in before the loads below.
  SilentAudioTest()
      : dir_("audio_test"), audio_([this](std::string_view logical) { return resolve(logical); }) {
    test::writeWav(dir_.path() / "pop.wav", 250);
    test::writeWav(dir_.path() / "music.wav", 2000);
    {
      // The inner block closes the stream, so the text is on file before anything loads it.
      std::ofstream broken(dir_.path() / "broken.wav");
      broken << "not a sound";
    }
    files_ = {
        {"audio/pop.mp3", "pop.wav"}, {"audio/music.mp3", "music.wav"}, {"audio/broken.mp3", "broken.wav"}};
    // Dereferences the result unchecked: both names must resolve and both files must be readable
    // by now.
    pop_ = *audio_.load("audio/pop.mp3");
    music_ = *audio_.load("audio/music.mp3");
  }

  // An unknown name gives no path, which load() passes on as a quiet failure; a file that resolves
  // but cannot be used is logged.
  std::optional<std::filesystem::path> resolve(std::string_view logical) {
    const auto it = files_.find(std::string(logical));
    if (it == files_.end()) return std::nullopt;
    return dir_.path() / it->second;
  }

  // Advances in frames of 16 ms, as the frame loop would, plus the rest.
  void run(int ms) {
    // run(250) makes 15 steps of 16 ms and one of 10.
    for (; ms >= 16; ms -= 16) audio_.advance(16);
    if (ms > 0) audio_.advance(ms);
  }

  void fillChannels(int from, int to) {
    // Looping music keeps these channels busy however far the test advances.
    for (int c = from; c <= to; ++c) ASSERT_TRUE(audio_.play(c, music_, Audio::kLoopForever));
  }

  // The resolver given to audio_ uses dir_ and files_, so both stay declared before it and outlive
  // it.
  test::TempDir dir_;
  std::map<std::string, std::string> files_;
  SilentAudio audio_;
  SoundId pop_{};
  SoundId music_{};
};

TEST_F(SilentAudioTest, LoadsThroughTheResolver) {
  EXPECT_EQ(audio_.lengthMs(pop_), 250);
  EXPECT_EQ(audio_.lengthMs(music_), 2000);
  log::Capture capture;
  EXPECT_FALSE(audio_.load("audio/nothing.mp3"));
  EXPECT_TRUE(capture.lines().empty()) << "a name without a file is the caller's to report";
  EXPECT_FALSE(audio_.load("audio/broken.mp3"));
  ASSERT_EQ(capture.lines().size(), 1u);
  EXPECT_TRUE(capture.contains("audio/broken.mp3"));
  EXPECT_TRUE(capture.contains("broken.wav"));
}

TEST_F(SilentAudioTest, AChannelIsBusyForTheLengthOfItsSound) {
  ASSERT_TRUE(audio_.play(3, pop_));
  EXPECT_TRUE(audio_.isChannelActive(3));
  EXPECT_EQ(audio_.soundOn(3), "audio/pop.mp3");
  // Exactly 15 frames, 10 ms short of the end.
  run(240);
  EXPECT_TRUE(audio_.isChannelActive(3));
  run(10);
  EXPECT_FALSE(audio_.isChannelActive(3));
  EXPECT_EQ(audio_.soundOn(3), "");
}

TEST_F(SilentAudioTest, LoopsAddPasses) {
  // The loop count is the number of extra passes: 2 means three passes, 750 ms in all.
  ASSERT_TRUE(audio_.play(1, pop_, 2));
  ASSERT_TRUE(audio_.play(2, pop_, Audio::kLoopForever));
  run(749);
  EXPECT_TRUE(audio_.isChannelActive(1));
  run(1);
  EXPECT_FALSE(audio_.isChannelActive(1));
  // That is 240 passes of the 250 ms sound, and the channel is still busy.
  run(60000);
  EXPECT_TRUE(audio_.isChannelActive(2));
}

TEST_F(SilentAudioTest, LowestFreeChannelCountsMusicChannelsButAutomaticPlayDoesNot) {
  EXPECT_EQ(audio_.lowestFreeChannel(), 1);
  ASSERT_TRUE(audio_.play(1, pop_));
  ASSERT_TRUE(audio_.play(3, pop_));
  EXPECT_EQ(audio_.lowestFreeChannel(), 2);
  // Channels 1 and 3 are taken, so the gap between them is used.
  EXPECT_EQ(audio_.playOnFreeChannel(pop_), 2);
  fillChannels(4, 30);
  EXPECT_EQ(audio_.lowestFreeChannel(), 31);
  // 0 means that no channel was found, which works because channels count from 1.
  EXPECT_EQ(audio_.playOnFreeChannel(pop_), 0) << "31 and 32 are music channels";
  EXPECT_FALSE(audio_.isChannelActive(31));
  fillChannels(31, 31);
  EXPECT_EQ(audio_.lowestFreeChannel(), 32);
  fillChannels(32, 32);
  EXPECT_EQ(audio_.lowestFreeChannel(), 0);
  // The short sounds on 1, 2 and 3 end together, while the looping music holds the others.
  run(250);
  EXPECT_EQ(audio_.lowestFreeChannel(), 1);
}

TEST_F(SilentAudioTest, PlayingOnABusyChannelReplacesItsSound) {
  ASSERT_TRUE(audio_.play(5, music_));
  run(1000);
  ASSERT_TRUE(audio_.play(5, pop_));
  EXPECT_EQ(audio_.soundOn(5), "audio/pop.mp3");
  // The new sound starts from its own beginning and does not inherit the 1000 ms of the old one.
  EXPECT_EQ(audio_.positionMs(5), 0);
  run(250);
  EXPECT_FALSE(audio_.isChannelActive(5));
}

TEST_F(SilentAudioTest, VolumesArePerChannelAndClamped) {
  // NAN compares false with everything, so it needs care in a clamp; here it must give 0. Being
  // the last case, it also leaves channel 7 at the 0 checked below.
  const std::vector<std::pair<float, float>> cases = {{0.3f, 0.3f}, {0.0f, 0.0f},  {1.0f, 1.0f},
                                                      {1.7f, 1.0f}, {-2.0f, 0.0f}, {NAN, 0.0f}};
  for (const auto& [given, kept] : cases) {
    audio_.setVolume(7, given);
    EXPECT_FLOAT_EQ(audio_.volume(7), kept) << given;
  }
  audio_.setVolume(8, 0.5f);
  EXPECT_FLOAT_EQ(audio_.volume(7), 0.0f);
  EXPECT_FLOAT_EQ(audio_.volume(9), 1.0f) << "channels start at full volume";
  ASSERT_TRUE(audio_.play(8, pop_));
  EXPECT_FLOAT_EQ(audio_.heardVolume(8), 0.5f);
  EXPECT_FLOAT_EQ(audio_.heardVolume(9), 0.0f) << "a free channel is silent";
}

TEST_F(SilentAudioTest, FadeOutIsLinearThenStopsAndKeepsTheVolume) {
  audio_.setVolume(31, 0.8f);
  ASSERT_TRUE(audio_.play(31, music_, Audio::kLoopForever));
  audio_.fadeOut(31, 1000);
  EXPECT_TRUE(audio_.isFading(31));
  // One big step instead of frames: the level depends on the time passed, not on the number of
  // steps. 0.8 * (1 - 250/1000) is 0.6.
  audio_.advance(250);
  EXPECT_NEAR(audio_.heardVolume(31), 0.6f, 1e-5);
  audio_.advance(500);
  EXPECT_NEAR(audio_.heardVolume(31), 0.2f, 1e-5);
  EXPECT_TRUE(audio_.isChannelActive(31));
  audio_.advance(250);
  EXPECT_FALSE(audio_.isChannelActive(31));
  // The fade scales what is heard and leaves the channel's volume alone, so the next sound on it
  // is not silent.
  EXPECT_FLOAT_EQ(audio_.volume(31), 0.8f);
}

TEST_F(SilentAudioTest, FadeInRisesToTheChannelVolume) {
  audio_.setVolume(32, 0.5f);
  ASSERT_TRUE(audio_.fadeIn(32, music_, Audio::kLoopForever, 1000));
  EXPECT_FLOAT_EQ(audio_.heardVolume(32), 0.0f);
  // 0.5 * 400/1000 gives 0.2; the fade aims at the channel volume, not at 1.
  audio_.advance(400);
  EXPECT_NEAR(audio_.heardVolume(32), 0.2f, 1e-5);
  audio_.advance(600);
  EXPECT_FLOAT_EQ(audio_.heardVolume(32), 0.5f);
  EXPECT_FALSE(audio_.isFading(32));
  // More than two passes of the 2000 ms music, so the loop goes on after the fade.
  audio_.advance(5000);
  EXPECT_TRUE(audio_.isChannelActive(32));
}

TEST_F(SilentAudioTest, ACrossfadeMovesBothChannelsAtOnce) {
  ASSERT_TRUE(audio_.play(31, music_, Audio::kLoopForever));
  audio_.fadeOut(31, 1000);
  ASSERT_TRUE(audio_.fadeIn(32, music_, Audio::kLoopForever, 1000));
  // 496 is 31 whole frames; the two levels are 1 - 0.496 and 0.496, and add up to 1.
  run(496);
  EXPECT_NEAR(audio_.heardVolume(31), 0.504f, 1e-4);
  EXPECT_NEAR(audio_.heardVolume(32), 0.496f, 1e-4);
  run(504);
  EXPECT_FALSE(audio_.isChannelActive(31));
  EXPECT_FLOAT_EQ(audio_.heardVolume(32), 1.0f);
}

TEST_F(SilentAudioTest, SettingTheVolumeDuringAFadeScalesWhatIsLeft) {
  ASSERT_TRUE(audio_.play(31, music_, Audio::kLoopForever));
  audio_.fadeOut(31, 1000);
  audio_.advance(500);
  audio_.setVolume(31, 0.0f);  // music muted mid-crossfade: silent now, and still stops
  EXPECT_FLOAT_EQ(audio_.heardVolume(31), 0.0f);
  // The fade stayed at half while the volume was 0, so full volume gives 0.5 and not 1.
  audio_.setVolume(31, 1.0f);
  EXPECT_NEAR(audio_.heardVolume(31), 0.5f, 1e-5);
  audio_.advance(500);
  EXPECT_FALSE(audio_.isChannelActive(31));
}

TEST_F(SilentAudioTest, FadesOfZeroLengthActAtOnce) {
  ASSERT_TRUE(audio_.play(4, music_));
  // Stops within the call; no advance() is needed.
  audio_.fadeOut(4, 0);
  EXPECT_FALSE(audio_.isChannelActive(4));
  ASSERT_TRUE(audio_.fadeIn(4, music_, 0, 0));
  EXPECT_FLOAT_EQ(audio_.heardVolume(4), 1.0f);
  audio_.fadeOut(6, 500);  // a free channel: nothing to fade
  EXPECT_FALSE(audio_.isFading(6));
}

TEST_F(SilentAudioTest, PausedChannelsHoldTheirPlaceAndTheirFades) {
  ASSERT_TRUE(audio_.play(1, pop_));
  ASSERT_TRUE(audio_.play(31, music_, Audio::kLoopForever));
  audio_.fadeOut(31, 1000);
  run(100);
  audio_.pauseAll();
  // Neither the position nor the fade moves in these 5000 ms.
  run(5000);
  EXPECT_TRUE(audio_.isChannelActive(1));
  EXPECT_EQ(audio_.positionMs(1), 100);
  EXPECT_NEAR(audio_.heardVolume(31), 0.9f, 1e-5);
  // pauseAll() holds the channels playing at that moment; it does not stop channels started later.
  ASSERT_TRUE(audio_.play(2, pop_)) << "a new sound plays while the others are paused";
  run(250);
  EXPECT_FALSE(audio_.isChannelActive(2));
  audio_.resumeAll();
  // Both continue from 100 ms: the short sound reaches 250 and ends, and the fade is a quarter
  // done.
  run(150);
  EXPECT_FALSE(audio_.isChannelActive(1));
  EXPECT_NEAR(audio_.heardVolume(31), 0.75f, 1e-5);
}

TEST_F(SilentAudioTest, MuteSilencesEverythingWithoutTouchingVolumes) {
  audio_.setVolume(3, 0.4f);
  ASSERT_TRUE(audio_.play(3, music_));
  audio_.setMuted(true);
  EXPECT_FLOAT_EQ(audio_.heardVolume(3), 0.0f);
  EXPECT_FLOAT_EQ(audio_.volume(3), 0.4f);
  // Muted sounds keep running, so they are at the right place when the mute ends.
  EXPECT_TRUE(audio_.isChannelActive(3));
  audio_.setMuted(false);
  EXPECT_FLOAT_EQ(audio_.heardVolume(3), 0.4f);
}

TEST_F(SilentAudioTest, ReleasingASoundStopsItsChannels) {
  ASSERT_TRUE(audio_.play(1, music_));
  ASSERT_TRUE(audio_.play(2, pop_));
  ASSERT_TRUE(audio_.play(31, music_));
  // Stops the sound on every channel playing it, 1 and 31, and makes its id invalid: later plays
  // fail and its length reads 0.
  audio_.release(music_);
  EXPECT_FALSE(audio_.isChannelActive(1));
  EXPECT_FALSE(audio_.isChannelActive(31));
  EXPECT_TRUE(audio_.isChannelActive(2));
  EXPECT_FALSE(audio_.play(1, music_));
  EXPECT_EQ(audio_.lengthMs(music_), 0);
}

TEST_F(SilentAudioTest, BadChannelsAreReportedAndIgnored) {
  log::Capture capture;
  EXPECT_FALSE(audio_.play(0, pop_));
  EXPECT_FALSE(audio_.play(33, pop_));
  audio_.setVolume(40, 0.5f);
  // One line for each of the three bad calls above.
  EXPECT_EQ(capture.lines().size(), 3u);
  EXPECT_TRUE(capture.contains("channel 33"));
  EXPECT_FALSE(audio_.isChannelActive(0));
  EXPECT_FALSE(audio_.play(1, SoundId{999}));
  // Refused plays are not recorded, whether the channel or the sound was wrong.
  EXPECT_TRUE(audio_.plays().empty());
}

TEST_F(SilentAudioTest, RecordsEveryPlay) {
  audio_.play(2, pop_);
  // The second argument is the loop count. Channel 2 is busy, so the lowest free one is 1.
  audio_.playOnFreeChannel(music_, 1);
  ASSERT_EQ(audio_.plays().size(), 2u);
  EXPECT_EQ(audio_.plays()[0].channel, 2);
  EXPECT_EQ(audio_.plays()[1].channel, 1);
  EXPECT_EQ(audio_.plays()[1].logical, "audio/music.mp3");
  EXPECT_EQ(audio_.plays()[1].loops, 1);
}

}  // namespace
}  // namespace hv
