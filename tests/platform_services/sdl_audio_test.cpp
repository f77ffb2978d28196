#include "platform/sdl/sdl_audio.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/audio_silent.h"
#include "platform/log.h"
#include "platform_services/wav_file.h"

namespace hv {
namespace {

class SdlAudioTest : public ::testing::Test {
 protected:
  SdlAudioTest() : dir_("sdl_audio") { test::writeWav(dir_.path() / "beep.wav", 3000, 22050, 1); }

  SoundResolver resolver() {
    return [this](std::string_view logical) -> std::optional<std::filesystem::path> {
      if (logical == "audio/beep.mp3") return dir_.path() / "beep.wav";
      return std::nullopt;
    };
  }

  test::TempDir dir_;
};

TEST_F(SdlAudioTest, ChannelsMapOntoTheMixersReservedLayout) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  log::Capture capture;
  auto audio = SdlAudio::open(resolver());
  ASSERT_EQ(dynamic_cast<SilentAudio*>(audio.get()), nullptr) << "the dummy driver opens";
  EXPECT_TRUE(capture.lines().empty());
  EXPECT_EQ(Mix_AllocateChannels(-1), 32);

  const auto beep = audio->load("audio/beep.mp3");
  ASSERT_TRUE(beep);
  EXPECT_NEAR(audio->lengthMs(*beep), 3000, 1);  // resampled to 48 kHz stereo, same length

  const std::vector<std::pair<int, int>> mapping = {{1, 2}, {30, 31}, {31, 0}, {32, 1}};
  for (const auto& [ours, mixers] : mapping) {
    EXPECT_EQ(SdlAudio::mixerChannel(ours), mixers);
    ASSERT_TRUE(audio->play(ours, *beep, Audio::kLoopForever)) << ours;
    EXPECT_EQ(Mix_Playing(mixers), 1) << ours;
    EXPECT_TRUE(audio->isChannelActive(ours));
    audio->setVolume(ours, 0.5f);
    EXPECT_EQ(Mix_Volume(mixers, -1), 64);
    audio->stop(ours);
    EXPECT_EQ(Mix_Playing(mixers), 0) << ours;
    EXPECT_FALSE(audio->isChannelActive(ours));
  }

  // The mixer's own choice of a channel never takes the music channels.
  EXPECT_EQ(audio->playOnFreeChannel(*beep), 1);
  EXPECT_EQ(Mix_Playing(2), 1);
  EXPECT_EQ(Mix_Playing(0), 0);

  audio->setVolume(31, 1.0f);
  ASSERT_TRUE(audio->fadeIn(31, *beep, Audio::kLoopForever, 1000));
  EXPECT_EQ(Mix_Volume(0, -1), 0);
  audio->advance(500);
  EXPECT_EQ(Mix_Volume(0, -1), 64);
  audio->setMuted(true);
  EXPECT_EQ(Mix_Volume(0, -1), 0);
  audio->setMuted(false);

  audio->pauseAll();
  EXPECT_EQ(Mix_Paused(0), 1);
  EXPECT_TRUE(audio->isChannelActive(31));
  audio->resumeAll();
  EXPECT_EQ(Mix_Paused(0), 0);
}

TEST_F(SdlAudioTest, WithoutASoundDeviceItPlaysSilently) {
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  log::Capture capture;
  auto audio = SdlAudio::open(resolver());
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  ASSERT_NE(dynamic_cast<SilentAudio*>(audio.get()), nullptr);
  EXPECT_EQ(capture.lines().size(), 1u);
  EXPECT_TRUE(capture.contains("playing silently"));
  const auto beep = audio->load("audio/beep.mp3");
  ASSERT_TRUE(beep);
  EXPECT_EQ(audio->playOnFreeChannel(*beep), 1);
  EXPECT_TRUE(audio->isChannelActive(1));
}

}  // namespace
}  // namespace hv
