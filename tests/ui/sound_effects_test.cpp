/*
 * SoundEffects is run against a silent audio device, so the tests read what was played, on which
 * channel and how loud, without any sound. The fixture writes short WAV files and maps the game's
 * logical names to them. An id plays at most once until newFrame is called, whether or not sounds
 * were on. Effects take the lowest free channel from 1 to 30; 31 and 32 are left to music, and a
 * full range gives a warning instead of a sound.
 */
#include "ui/sound_effects.h"

#include <gtest/gtest.h>

#include <set>

#include "platform/audio_silent.h"
#include "platform/log.h"
#include "platform_services/wav_file.h"

namespace hv {
namespace {

// Compared as a whole log line, so a change of wording in the code under test must be made here
// too.
constexpr const char* kWarning = "WARNING: Can not play audio on this channel";

// Every effect file exists as a 100 ms WAV, except the names in `withheld`.
class SoundEffectsTest : public ::testing::Test {
 protected:
  explicit SoundEffectsTest(std::set<std::string> withheld = {})
      : dir_("sound_effects"),
        withheld_(std::move(withheld)),
        audio_([this](std::string_view l) { return resolve(l); }) {
    // Much longer than the effects' 100 ms; occupy also loops it, so a filled channel does not
    // free itself.
    test::writeWav(dir_.path() / "filler.wav", 5000);
    for (const auto& [id, file] : SoundEffects::table()) {
      if (!withheld_.contains(file)) test::writeWav(dir_.path() / wavName(file), 100);
    }
    filler_ = *audio_.load("filler");
  }

  // Drops the folder and swaps the ending: audio/select_1.mp3 becomes select_1.wav.
  static std::string wavName(const std::string& logical) {
    std::string name = logical.substr(logical.find('/') + 1);
    return name.substr(0, name.rfind('.')) + ".wav";
  }

  // A withheld name gets no path at all, which is how a missing file looks to the audio device.
  std::optional<std::filesystem::path> resolve(std::string_view logical) {
    if (logical == "filler") return dir_.path() / "filler.wav";
    const std::string name(logical);
    if (withheld_.contains(name) || name.rfind("audio/", 0) != 0) return std::nullopt;
    return dir_.path() / wavName(name);
  }

  // Leaves out the filler, so only effects are listed, in the order they were played.
  std::vector<std::string> played() const {
    std::vector<std::string> names;
    for (const auto& p : audio_.plays()) {
      if (p.logical != "filler") names.push_back(p.logical);
    }
    return names;
  }

  void occupy(int from, int to) {
    for (int c = from; c <= to; ++c) ASSERT_TRUE(audio_.play(c, filler_, Audio::kLoopForever));
  }

  // dir_ and withheld_ come before audio_, whose resolver reads both.
  test::TempDir dir_;
  std::set<std::string> withheld_;
  SilentAudio audio_;
  SoundId filler_{};
  bool soundsOn_ = true;
};

TEST_F(SoundEffectsTest, TableBindsIdsToFiles) {
  const auto& table = SoundEffects::table();
  // 16 combo sounds and 28 others, 44 in all; adding an effect means changing this sum.
  EXPECT_EQ(table.size(), 16u + 28u);
  std::set<std::string> ids;
  for (const auto& [id, file] : table) EXPECT_TRUE(ids.insert(id).second) << "duplicate id " << id;
  const std::vector<std::pair<std::string, std::string>> samples = {
      {"combo1", "audio/select_1.mp3"},
      {"combo16", "audio/select_16.mp3"},
      {"combo9", "audio/select_9.mp3"},
      {"fall", "audio/fallDown.mp3"},
      {"match1", "audio/1.mp3"},
      {"shovel", "audio/free_rororo.mp3"},
      {"won", "audio/you_win.mp3"},
      {"star3", "audio/star3.mp3"},
      {"web_removed", "audio/web_removed.mp3"},
  };
  for (const auto& sample : samples) {
    EXPECT_NE(std::find(table.begin(), table.end(), sample), table.end()) << sample.first;
  }
  // Without a sounds-on function the effects count as on, as the tests that play with nullptr
  // show.
  SoundEffects effects(audio_, nullptr);
  for (const auto& [id, file] : table) EXPECT_TRUE(effects.isLoaded(id)) << id;
}

TEST_F(SoundEffectsTest, OnePlayPerIdPerFrame) {
  SoundEffects effects(audio_, [this] { return soundsOn_; });
  effects.PlaySoundEffect("fall", 0.2f);
  effects.PlaySoundEffect("fall", 0.4f);
  effects.PlaySoundEffect("pop", 0.1f);
  effects.PlaySoundEffect("fall");
  EXPECT_EQ(played(), (std::vector<std::string>{"audio/fallDown.mp3", "audio/pop.mp3"}));
  EXPECT_FLOAT_EQ(audio_.volume(1), 0.2f) << "the first caller's volume holds";
  EXPECT_FLOAT_EQ(audio_.volume(2), 0.1f);

  effects.newFrame();
  effects.PlaySoundEffect("fall");
  ASSERT_EQ(played().size(), 3u);
  // The first two effects still hold channels 1 and 2, as no audio time has passed; newFrame frees
  // the id, not the channel.
  EXPECT_EQ(audio_.plays().back().channel, 3) << "the lowest free channel";
  EXPECT_FLOAT_EQ(audio_.volume(3), 1.0f) << "no volume given plays at 1";
}

TEST_F(SoundEffectsTest, SoundsOffStillBlocksTheIdForTheFrame) {
  SoundEffects effects(audio_, [this] { return soundsOn_; });
  soundsOn_ = false;
  effects.PlaySoundEffect("gem");
  EXPECT_TRUE(played().empty());
  soundsOn_ = true;
  // Turning sounds on within the same frame does not help gem, whose turn was used up while they
  // were off; gift, not yet asked for, plays.
  effects.PlaySoundEffect("gem");
  EXPECT_TRUE(played().empty());
  effects.PlaySoundEffect("gift");
  EXPECT_EQ(played(), std::vector<std::string>{"audio/collect_gift.mp3"});
  effects.newFrame();
  effects.PlaySoundEffect("gem");
  EXPECT_EQ(played().back(), "audio/gem_shimmer.mp3");
}

TEST_F(SoundEffectsTest, VolumeZeroPlaysSilently) {
  SoundEffects effects(audio_, nullptr);
  // Zero is a volume like any other: the effect still takes a channel and is recorded as played.
  effects.PlaySoundEffect("fall", 0.0f);
  ASSERT_EQ(played().size(), 1u);
  EXPECT_TRUE(audio_.isChannelActive(1));
  EXPECT_FLOAT_EQ(audio_.volume(1), 0.0f);
  EXPECT_FLOAT_EQ(audio_.heardVolume(1), 0.0f);
}

TEST_F(SoundEffectsTest, AnEffectFreesItsChannelWhenItEnds) {
  SoundEffects effects(audio_, nullptr);
  effects.PlaySoundEffect("pop");
  effects.PlaySoundEffect("rock");
  EXPECT_EQ(audio_.lowestFreeChannel(), 3);
  // Exactly the length of the effect files, so channels 1 and 2 are free again and the next effect
  // gets 1.
  audio_.advance(100);
  effects.newFrame();
  effects.PlaySoundEffect("snow", 0.5f);
  EXPECT_EQ(audio_.plays().back().channel, 1);
  EXPECT_EQ(audio_.soundOn(1), "audio/snowremove.mp3");
}

TEST_F(SoundEffectsTest, UnknownIdsPlayNothingAndReportNothing) {
  SoundEffects effects(audio_, nullptr);
  // Started after the effects have loaded, so only lines from the play calls can appear. The ids
  // tried are one past the last combo, an empty one, and a known one in the wrong case.
  log::Capture capture;
  effects.PlaySoundEffect("combo17");
  effects.PlaySoundEffect("");
  effects.PlaySoundEffect("Pop");
  EXPECT_TRUE(played().empty());
  EXPECT_TRUE(capture.lines().empty());
}

TEST_F(SoundEffectsTest, EffectChannelsFullGivesTheWarning) {
  SoundEffects effects(audio_, nullptr);
  // Every effect channel is busy, while 31 and 32 are still free.
  occupy(1, 30);
  log::Capture capture;
  effects.PlaySoundEffect("won");
  EXPECT_TRUE(played().empty());
  EXPECT_FALSE(audio_.isChannelActive(31)) << "music channels stay free for the music";
  EXPECT_EQ(capture.lines(), std::vector<std::string>{kWarning});

  occupy(31, 31);
  effects.PlaySoundEffect("failed");
  EXPECT_EQ(capture.lines().size(), 2u);

  occupy(32, 32);  // no channel at all: skipped with the same warning
  effects.PlaySoundEffect("moves");
  EXPECT_TRUE(played().empty());
  EXPECT_EQ(capture.lines(), (std::vector<std::string>{kWarning, kWarning, kWarning}));

  // One channel freed in the middle is enough: 12 is now the lowest free one and lies within the
  // effects' range.
  audio_.stop(12);
  effects.PlaySoundEffect("booster");
  EXPECT_EQ(audio_.soundOn(12), "audio/used_booster.mp3");
}

TEST_F(SoundEffectsTest, AFreeChannelAboveABusyMusicChannelIsNotUsed) {
  SoundEffects effects(audio_, nullptr);
  occupy(1, 30);
  // The lowest free channel is now 32, which is above the effects' range just as 31 is.
  occupy(31, 31);
  log::Capture capture;
  effects.PlaySoundEffect("whoosh");
  EXPECT_TRUE(capture.contains(kWarning));
  EXPECT_FALSE(audio_.isChannelActive(32));
}

// The same fixture with two effect files withheld, star2 and bonus_3, while all the others load.
class SoundEffectsWithMissingFiles : public SoundEffectsTest {
 protected:
  SoundEffectsWithMissingFiles() : SoundEffectsTest({"audio/star2.mp3", "audio/bonus_3.mp3"}) {}
};

TEST_F(SoundEffectsWithMissingFiles, AMissingFileIsNamedOnceAtLoadAndSilentAfter) {
  // Started before the effects are made, since the report comes while they load.
  log::Capture capture;
  SoundEffects effects(audio_, nullptr);
  // Both missing files share one line, so the log does not grow with each file.
  ASSERT_EQ(capture.lines().size(), 1u);
  EXPECT_TRUE(capture.contains("audio/star2.mp3"));
  EXPECT_TRUE(capture.contains("audio/bonus_3.mp3"));
  EXPECT_FALSE(effects.isLoaded("star2"));
  EXPECT_TRUE(effects.isLoaded("star1"));
  capture.clear();
  effects.PlaySoundEffect("star2");
  effects.PlaySoundEffect("star1");
  EXPECT_EQ(played(), std::vector<std::string>{"audio/star1.mp3"});
  EXPECT_TRUE(capture.lines().empty());
}

TEST_F(SoundEffectsTest, ReleasesItsSoundsWhenDestroyed) {
  {
    SoundEffects effects(audio_, nullptr);
    effects.PlaySoundEffect("pop");
    EXPECT_TRUE(audio_.isChannelActive(1));
  }
  // No audio time has passed, so the 100 ms effect has not run out: destroying the effects is what
  // stopped it.
  EXPECT_FALSE(audio_.isChannelActive(1));
}

}  // namespace
}  // namespace hv
