// The sounds switch reaches the sound effects; the music is not affected by it.
#include <gtest/gtest.h>

#include "platform/anim/timers.h"
#include "platform/audio_silent.h"
#include "platform/files.h"
#include "platform_services/wav_file.h"
#include "player/background_music.h"
#include "player/settings.h"
#include "support/temp_dir.h"
#include "ui/sound_effects.h"

namespace hv {
namespace {

TEST(SoundsSwitch, OffPlaysNoEffectAndLeavesTheMusicPlaying) {
  test::TempDir sounds("sounds_switch");
  test::writeWav(sounds.path() / "pop.wav", 100);
  test::writeWav(sounds.path() / "map.wav", 300);
  // Two logical names resolve to the short test sounds. The lambda holds the folder by reference,
  // so the folder must outlive the audio, as the declaration order ensures.
  SilentAudio audio([&](std::string_view logical) -> std::optional<std::filesystem::path> {
    if (logical == "audio/pop.mp3") return sounds.path() / "pop.wav";
    if (logical == "audio/level_select_music.mp3") return sounds.path() / "map.wav";
    return std::nullopt;
  });
  test::TempDir docs;
  Files files({.documentsDir = docs.path()});
  SettingsModule settings(files);
  settings.init();
  FrameClock clock;
  Timers timers(clock);
  MusicManager music(audio, timers);
  music.setMusicTrack("audio/level_select_music.mp3");
  // The switch is read when the lambda is called, not copied here, so a later changeValue reaches
  // effects that already exist.
  SoundEffects effects(audio, [&] { return settings.sounds; });

  effects.PlaySoundEffect("pop");
  ASSERT_EQ(audio.soundOn(1), "audio/pop.mp3");
  // Frees channel 1, so that finding it free after the muted pop means that nothing was played
  // there.
  audio.stop(1);

  ASSERT_TRUE(settings.changeValue("sounds", false));
  effects.newFrame();
  effects.PlaySoundEffect("pop");
  EXPECT_EQ(audio.lowestFreeChannel(), 1);
  // The stopped pop still counts, so this is a tally of plays started, and a muted effect would
  // have made it three.
  EXPECT_EQ(audio.plays().size(), 2u);  // the music and the first pop
  EXPECT_EQ(audio.soundOn(31), "audio/level_select_music.mp3");

  ASSERT_TRUE(settings.changeValue("sounds", true));
  effects.newFrame();
  effects.PlaySoundEffect("pop");
  EXPECT_EQ(audio.soundOn(1), "audio/pop.mp3");
}

}  // namespace
}  // namespace hv
