#include "platform/sdl/sdl_audio.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/audio_silent.h"
#include "platform/log.h"
#include "platform/sdl/music_stream.h"
#include "platform_services/wav_file.h"
#include "support/temp_dir.h"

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

namespace hv {
namespace {

const std::filesystem::path kMusic =
    std::filesystem::path(HARVORA_BUILD_DIR) / "res" / "audio" / "game_music.ogg";

// Frames a stream gives before it says it is finished, filled as the mixer asks: 1024 at a time.
long long framesUntilFinished(MusicStream& stream) {
  std::vector<short> buffer(1024 * 2);
  long long frames = 0;
  int loudest = 0;
  for (int calls = 0; calls < 100000 && !stream.finished(); ++calls) {
    std::fill(buffer.begin(), buffer.end(), short(1));
    stream.fill(buffer.data(), int(buffer.size() * sizeof(short)));
    for (short sample : buffer) loudest = std::max(loudest, std::abs(int(sample)));
    frames += 1024;
  }
  EXPECT_GT(loudest, 1000) << "the music is heard, not silence";
  // The last buffer ends in silence, not in what was there before.
  EXPECT_EQ(buffer.back(), 0);
  return frames;
}

TEST(MusicStream, PlaysItsPassesAndThenSilence) {
  std::string why;
  const auto info = MusicStream::probe(kMusic, 48000, why);
  ASSERT_TRUE(info) << why;
  EXPECT_GT(info->lengthMs, SdlAudio::kStreamFromMs);
  const long long pass = (long long)info->lengthMs * 48;  // frames at 48 kHz
  for (int loops : {0, 1}) {
    auto stream = MusicStream::open(kMusic, loops);
    ASSERT_TRUE(stream);
    const long long frames = framesUntilFinished(*stream);
    EXPECT_NEAR(double(frames), double(pass * (loops + 1)), 48 * 50 + 1024) << loops << " extra passes";
  }
}

TEST(MusicStream, RefusesWhatItCannotStream) {
  test::TempDir dir("music_stream");
  test::writeWav(dir.path() / "beep.ogg", 3000, 22050, 1);  // a WAV under an Ogg name
  std::string why;
  EXPECT_FALSE(MusicStream::probe(dir.path() / "beep.ogg", 48000, why));
  EXPECT_NE(why.find("not an Ogg Vorbis file"), std::string::npos) << why;
  EXPECT_FALSE(MusicStream::probe(kMusic, 44100, why)) << "another rate is decoded whole";
  EXPECT_NE(why.find("48000 Hz"), std::string::npos) << why;
}

TEST(SdlAudioMusic, TwoDecksStreamAtOnceWithTheirOwnVolumes) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  auto opened = SdlAudio::open([](std::string_view logical) -> std::optional<std::filesystem::path> {
    if (logical == "audio/game_music.mp3") return kMusic;
    return std::nullopt;
  });
  auto* audio = dynamic_cast<SdlAudio*>(opened.get());
  ASSERT_NE(audio, nullptr);
  const auto music = audio->load("audio/game_music.mp3");
  ASSERT_TRUE(music);
  EXPECT_TRUE(audio->isStreamed(*music));
  ASSERT_TRUE(audio->play(31, *music, Audio::kLoopForever));
  audio->setVolume(31, 1.0f);
  ASSERT_TRUE(audio->fadeIn(32, *music, Audio::kLoopForever, 1000));
  audio->fadeOut(31, 1000);
  audio->advance(500);
  EXPECT_EQ(Mix_Playing(0), 1);
  EXPECT_EQ(Mix_Playing(1), 1);
  EXPECT_EQ(Mix_Volume(0, -1), 64);
  EXPECT_EQ(Mix_Volume(1, -1), 64);
  SDL_Delay(100);  // the mixer's thread fills a few buffers from both streams
  audio->advance(600);
  EXPECT_FALSE(audio->isChannelActive(31)) << "the faded deck stopped";
  EXPECT_EQ(Mix_Playing(0), 0);
  EXPECT_TRUE(audio->isChannelActive(32));
  audio->release(*music);
  EXPECT_EQ(Mix_Playing(1), 0);
}

}  // namespace
}  // namespace hv
