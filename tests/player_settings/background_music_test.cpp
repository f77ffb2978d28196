/*
 * Checks how the music moves between two decks, slot 1 on channel 31 and slot 2 on channel 32,
 * against an audio that makes no sound. A test asks the manager for a track, lets time pass with
 * run() and then reads what the channels hold and how loud they are. Time passes only in run(),
 * which moves the shared clock, then the timers that raise a new track, then the audio that fades
 * out the old one. The expected volumes are therefore exact points on two ramps: up over two
 * seconds, down over one.
 */
#include "player/background_music.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/anim/timers.h"
#include "platform/audio_silent.h"
#include "platform/log.h"
#include "platform_services/wav_file.h"

namespace hv {
namespace {

constexpr const char* kMap = "audio/level_select_music.mp3";
constexpr const char* kGame = "audio/game_music.mp3";
constexpr int kSlot1 = 31;
constexpr int kSlot2 = 32;

// The two music tracks as short WAV loops; any other name has no file.
class MusicTest : public ::testing::Test {
 protected:
  // The audio keeps this lookup and calls it when a track is loaded, so it captures the fixture
  // and not a copy of the paths. The files are written in the body, before a test can ask for a
  // track.
  MusicTest()
      : dir_("background_music"),
        audio_([this](std::string_view logical) -> std::optional<std::filesystem::path> {
          if (logical == kMap) return dir_.path() / "map.wav";
          if (logical == kGame) return dir_.path() / "game.wav";
          return std::nullopt;
        }) {
    test::writeWav(dir_.path() / "map.wav", 300);
    test::writeWav(dir_.path() / "game.wav", 300);
  }

  // Runs the frame loop for ms in 10 ms frames: timers first, then the audio, as the runtime does.
  void run(int ms) {
    for (int t = 0; t < ms; t += 10) {
      // The clock moves before the timers look at it; otherwise each step of a fade would come one
      // frame late.
      clock_.now += 10;
      ++clock_.frame;
      timers_.update();
      audio_.advance(10);
    }
  }

  float heard(int channel) const { return audio_.heardVolume(channel); }
  std::string on(int channel) const { return audio_.soundOn(channel); }

  // The order matters: the lookup in audio_ reads dir_, timers_ refers to clock_, and music_ uses
  // both audio_ and timers_. Being last, music_ is also destroyed first, while what it uses still
  // exists.
  test::TempDir dir_;
  SilentAudio audio_;
  FrameClock clock_;
  Timers timers_{clock_};
  MusicManager music_{audio_, timers_};
};

TEST_F(MusicTest, TheFirstTrackLoopsOnChannel31AndFadesInOverTwoSeconds) {
  // Before the first request there is no name at all, which is not the same as the track "none".
  EXPECT_FALSE(music_.trackName());
  music_.setMusicTrack(kMap);
  EXPECT_EQ(music_.slot(), 1);
  EXPECT_EQ(*music_.trackName(), kMap);
  EXPECT_EQ(on(kSlot1), kMap);
  ASSERT_EQ(audio_.plays().size(), 1u);
  EXPECT_EQ(audio_.plays()[0].loops, Audio::kLoopForever);
  EXPECT_FLOAT_EQ(heard(kSlot1), 0.0f);

  // Steps of 0.05 every 100 ms.
  const std::vector<std::pair<int, float>> steps = {
      {90, 0.0f}, {10, 0.05f}, {100, 0.10f}, {800, 0.5f}, {900, 0.95f}};
  for (const auto& [ms, volume] : steps) {
    // The waits add up to 90, 100, 200, 1000 and 1900 ms, that is 0, 1, 2, 10 and 19 steps of
    // 0.05. At 90 ms the first step is not due yet.
    run(ms);
    EXPECT_NEAR(audio_.volume(kSlot1), volume, 1e-5) << "at " << clock_.now << " ms";
  }
  // The twentieth step, at 2000 ms, is still to come.
  EXPECT_TRUE(music_.isFadingIn());
  run(100);
  EXPECT_EQ(audio_.volume(kSlot1), 1.0f);  // exactly full, not a hair above or below
  EXPECT_FALSE(music_.isFadingIn());
  // The loop plays on long after its 300 ms file ran out.
  run(5000);
  EXPECT_EQ(on(kSlot1), kMap);
  EXPECT_EQ(heard(kSlot1), 1.0f);
  EXPECT_FALSE(audio_.isChannelActive(kSlot2));
}

TEST_F(MusicTest, ACrossfadeFadesTheOldDeckOutOverASecondWhileTheNewOneFadesIn) {
  music_.setMusicTrack(kMap);
  run(2000);
  music_.setMusicTrack(kGame, MusicManager::Effect::crossfade);
  EXPECT_EQ(music_.slot(), 2);
  EXPECT_EQ(on(kSlot2), kGame);
  EXPECT_EQ(on(kSlot1), kMap);

  run(500);
  // Half of the one-second fade-out is over, and the new deck has made five of its twenty steps: 5
  // * 0.05 = 0.25.
  EXPECT_NEAR(heard(kSlot1), 0.5f, 1e-5);
  EXPECT_NEAR(heard(kSlot2), 0.25f, 1e-5);
  run(490);
  // At 990 ms the old deck still plays; the last 10 ms end its fade.
  EXPECT_TRUE(audio_.isChannelActive(kSlot1));
  run(10);
  // The old deck is stopped at the end of its fade; the new one goes on rising.
  EXPECT_FALSE(audio_.isChannelActive(kSlot1));
  EXPECT_NEAR(heard(kSlot2), 0.5f, 1e-5);
  run(1000);
  EXPECT_EQ(heard(kSlot2), 1.0f);
}

TEST_F(MusicTest, MapGameMapGameAlternatesTheSlotsAndTheOldTrackFadesOnTheOtherChannel) {
  music_.setMusicTrack(kMap);
  run(2000);
  const std::vector<std::pair<const char*, int>> visits = {{kGame, 2}, {kMap, 1}, {kGame, 2}};
  for (const auto& [track, slot] : visits) {
    // The old track is on the channel that the new one does not use.
    const int fading = slot == 1 ? kSlot2 : kSlot1;
    music_.setMusicTrack(track, MusicManager::Effect::crossfade);
    EXPECT_EQ(music_.slot(), slot);
    EXPECT_EQ(music_.channel(), slot == 1 ? kSlot1 : kSlot2);
    EXPECT_EQ(on(music_.channel()), track);
    EXPECT_NE(on(fading), track);
    EXPECT_TRUE(audio_.isFading(fading));
    // Longer than either fade, so the next visit starts from one deck at full volume and the other
    // stopped.
    run(3000);
    EXPECT_FALSE(audio_.isChannelActive(fading));
    EXPECT_EQ(heard(music_.channel()), 1.0f);
  }
}

// Slot 1 is needed again while its old map music is still fading out, so that has to be stopped
// first. Otherwise the new track would inherit the old fade.
TEST_F(MusicTest, ACrossfadeBackWithinTheFadeStopsWhatStillPlaysOnTheNewDeck) {
  music_.setMusicTrack(kMap);
  run(2000);
  music_.setMusicTrack(kGame, MusicManager::Effect::crossfade);
  run(300);
  music_.setMusicTrack(kMap, MusicManager::Effect::crossfade);
  // Slot 1 restarts the map music from silence; the game music fades out on 32.
  EXPECT_EQ(music_.slot(), 1);
  EXPECT_EQ(on(kSlot1), kMap);
  EXPECT_FLOAT_EQ(heard(kSlot1), 0.0f);
  EXPECT_TRUE(audio_.isFading(kSlot2));
  run(1000);
  EXPECT_FALSE(audio_.isChannelActive(kSlot2));
  EXPECT_NEAR(heard(kSlot1), 0.5f, 1e-5);
}

TEST_F(MusicTest, NoneStopsTheMusicAtOnceAndTheMapMusicThenFadesInOnTheOtherSlot) {
  music_.setMusicTrack(kMap);
  run(2000);
  music_.setMusicTrack(kGame, MusicManager::Effect::crossfade);
  run(2000);
  music_.setMusicTrack("none");
  // "none" is kept as the name of the current track.
  EXPECT_EQ(*music_.trackName(), "none");
  EXPECT_FALSE(audio_.isChannelActive(kSlot1));
  EXPECT_FALSE(audio_.isChannelActive(kSlot2));
  EXPECT_FALSE(music_.isFadingIn());
  // A timer left over from a fade would show itself in this second by bringing the channel back.
  run(1000);
  EXPECT_FALSE(audio_.isChannelActive(kSlot2));

  music_.setMusicTrack(kMap, MusicManager::Effect::crossfade);
  // Stopping the music does not reset the slots: the last deck was 2, so the crossfade goes to 1.
  EXPECT_EQ(music_.slot(), 1);
  EXPECT_EQ(on(kSlot1), kMap);
  run(2000);
  EXPECT_EQ(heard(kSlot1), 1.0f);
}

TEST_F(MusicTest, NoneDuringAFadeInStopsTheFade) {
  music_.setMusicTrack(kMap);
  run(500);
  music_.setMusicTrack("none");
  EXPECT_FALSE(music_.isFadingIn());
  EXPECT_FALSE(audio_.isChannelActive(kSlot1));
}

TEST_F(MusicTest, AskingForTheTrackThatPlaysChangesNothingWithOrWithoutACrossfade) {
  music_.setMusicTrack(kMap);
  run(500);
  // The first request is repeated during its own fade-in, where a restart would be easy to notice:
  // a second play, or a volume back at 0.
  for (auto effect : {MusicManager::Effect::none, MusicManager::Effect::crossfade}) {
    music_.setMusicTrack(kMap, effect);
    EXPECT_EQ(audio_.plays().size(), 1u);
    EXPECT_EQ(music_.slot(), 1);
    EXPECT_FALSE(audio_.isFading(kSlot1));
    EXPECT_TRUE(music_.isFadingIn());
  }
  // Five steps in 500 ms, untouched by the two repeated requests. The 1500 ms below complete the
  // same two seconds.
  EXPECT_NEAR(audio_.volume(kSlot1), 0.25f, 1e-5);
  run(1500);
  EXPECT_EQ(heard(kSlot1), 1.0f);
  EXPECT_FALSE(audio_.isChannelActive(kSlot2));
}

TEST_F(MusicTest, ATrackWithoutAnEffectReplacesTheOldOneAtOnceOnTheSameSlot) {
  music_.setMusicTrack(kMap);
  run(2000);
  music_.setMusicTrack(kGame);
  // Only a crossfade changes the slot; here the old track is cut off and the new one fades in on
  // the same channel.
  EXPECT_EQ(music_.slot(), 1);
  EXPECT_EQ(on(kSlot1), kGame);
  EXPECT_FLOAT_EQ(heard(kSlot1), 0.0f);
  EXPECT_FALSE(audio_.isChannelActive(kSlot2));
}

TEST_F(MusicTest, MutingDuringAFadeInSilencesBothDecksAndUnmutingGivesFullVolumeAtOnce) {
  music_.setMusicTrack(kMap);
  run(2000);
  music_.setMusicTrack(kGame, MusicManager::Effect::crossfade);
  run(400);
  music_.mute(true);
  EXPECT_TRUE(music_.isMuted());
  EXPECT_FALSE(music_.isFadingIn());
  EXPECT_EQ(heard(kSlot1), 0.0f);
  EXPECT_EQ(heard(kSlot2), 0.0f);
  run(1000);
  // The fade-in stays stopped; the old deck's fade-out still ends it.
  EXPECT_EQ(heard(kSlot2), 0.0f);
  EXPECT_FALSE(audio_.isChannelActive(kSlot1));
  EXPECT_TRUE(audio_.isChannelActive(kSlot2));

  music_.mute(false);
  EXPECT_FALSE(music_.isMuted());
  // The fade-in was stopped at 400 ms, when the deck was at 0.2. It is not taken up again:
  // unmuting goes straight to full volume.
  EXPECT_EQ(heard(kSlot2), 1.0f);
  run(1000);
  EXPECT_EQ(heard(kSlot2), 1.0f);
}

TEST_F(MusicTest, MutingDuringACrossfadeSilencesTheFadingDeckToo) {
  music_.setMusicTrack(kMap);
  run(2000);
  music_.setMusicTrack(kGame, MusicManager::Effect::crossfade);
  run(200);
  // Makes sure the old deck can still be heard, at 1 - 200 / 1000 = 0.8, so that the silence below
  // comes from the mute and not from the fade.
  ASSERT_GT(heard(kSlot1), 0.5f);
  music_.mute(true);
  EXPECT_EQ(heard(kSlot1), 0.0f);
  music_.mute(false);
  // Unmuted, the old deck goes on fading from where its fade is.
  EXPECT_NEAR(heard(kSlot1), 0.8f, 1e-5);
  EXPECT_TRUE(audio_.isFading(kSlot1));
}

TEST_F(MusicTest, ATrackStartedWhileMutedPlaysSilentlyUntilTheMusicIsUnmuted) {
  music_.mute(true);
  music_.setMusicTrack(kMap);
  EXPECT_EQ(on(kSlot1), kMap);
  // While muted no fade-in is begun, so unmuting finds nothing to wait for.
  EXPECT_FALSE(music_.isFadingIn());
  run(3000);
  EXPECT_EQ(heard(kSlot1), 0.0f);
  music_.mute(false);
  EXPECT_EQ(heard(kSlot1), 1.0f);
}

TEST_F(MusicTest, AMissingTrackIsSilenceAndIsNotReported) {
  log::Capture logs;
  music_.setMusicTrack(kMap);
  run(2000);
  music_.setMusicTrack("audio/no_such_music.mp3", MusicManager::Effect::crossfade);
  EXPECT_EQ(*music_.trackName(), "audio/no_such_music.mp3");
  // The slot changes even though there is nothing to play, and the old track still fades out. The
  // next crossfade then goes to slot 1.
  EXPECT_EQ(music_.slot(), 2);
  EXPECT_FALSE(audio_.isChannelActive(kSlot2));
  EXPECT_FALSE(music_.isFadingIn());
  run(1000);
  EXPECT_FALSE(audio_.isChannelActive(kSlot1));
  EXPECT_TRUE(logs.lines().empty());

  // The next track plays as usual, on the other slot.
  music_.setMusicTrack(kGame, MusicManager::Effect::crossfade);
  EXPECT_EQ(music_.slot(), 1);
  EXPECT_EQ(on(kSlot1), kGame);
  run(2000);
  EXPECT_EQ(heard(kSlot1), 1.0f);
}

TEST_F(MusicTest, TheSoundsOfDecksThatWereReplacedAreReleased) {
  music_.setMusicTrack(kMap);
  music_.setMusicTrack(kGame, MusicManager::Effect::crossfade);
  music_.setMusicTrack(kMap, MusicManager::Effect::crossfade);
  music_.setMusicTrack(kGame, MusicManager::Effect::crossfade);
  // Two decks, two sounds: replacing a deck's track frees the one it had.
  EXPECT_EQ(audio_.lengthMs(SoundId(1)), 0);
  EXPECT_EQ(audio_.lengthMs(SoundId(2)), 0);
  EXPECT_GT(audio_.lengthMs(SoundId(3)), 0);
  EXPECT_GT(audio_.lengthMs(SoundId(4)), 0);
}

}  // namespace
}  // namespace hv
