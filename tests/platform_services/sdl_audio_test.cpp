/*
 * Runs the SDL sound player without a real sound card. SDL's "dummy" driver swallows the output
 * and its "disk" driver writes it to a file, where the samples can be compared. The driver is
 * picked through an environment variable that has to be set before SdlAudio::open(). Fades move
 * only when a test calls advance(), so their volumes can be checked exactly, while the device
 * takes samples in real time. The second half tests MusicStream, which decodes long music piece by
 * piece, first alone and then on the two music channels.
 */
#include "platform/sdl/sdl_audio.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <thread>

#include "platform/audio_silent.h"
#include "platform/log.h"
#include "platform/sdl/music_stream.h"
#include "platform_services/wav_file.h"
#include "support/temp_dir.h"

namespace hv {
namespace {

// Writes a mono sound of 3000 ms at 22050 Hz for each test, a rate that differs from the device's
// and so exercises the conversion.
class SdlAudioTest : public ::testing::Test {
 protected:
  SdlAudioTest() : dir_("sdl_audio") { test::writeWav(dir_.path() / "beep.wav", 3000, 22050, 1); }

  // Maps the logical .mp3 names to WAV files in the test's directory. known.wav is not created
  // here: a test that loads it writes it first. The function captures this, so a player must not
  // outlive the fixture.
  SoundResolver resolver() {
    return [this](std::string_view logical) -> std::optional<std::filesystem::path> {
      if (logical == "audio/beep.mp3") return dir_.path() / "beep.wav";
      if (logical == "audio/known.mp3") return dir_.path() / "known.wav";
      return std::nullopt;
    };
  }

  test::TempDir dir_;
};

TEST_F(SdlAudioTest, ChannelsDriveTheMixersVoices) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  log::Capture capture;
  auto opened = SdlAudio::open(resolver());
  // open() returns the general interface and may fall back to a silent player; the cast tells
  // which one came back.
  auto* audio = dynamic_cast<SdlAudio*>(opened.get());
  ASSERT_NE(audio, nullptr) << "the dummy driver opens";
  EXPECT_TRUE(capture.lines().empty());

  const auto beep = audio->load("audio/beep.mp3");
  ASSERT_TRUE(beep);
  EXPECT_NEAR(audio->lengthMs(*beep), 3000, 1);  // resampled to 48 kHz, same length
  // Kept mono: two bytes a frame at 48 kHz, not four.
  EXPECT_NEAR(double(audio->decodedBytes()), 3.0 * 48000 * 2, 2 * 64);

  // Covers effect channels and both music channels, 31 and 32. Each is stopped again, so the
  // search for free channels below starts with all of them free.
  for (int channel : {1, 30, 31, 32}) {
    ASSERT_TRUE(audio->play(channel, *beep, Audio::kLoopForever)) << channel;
    EXPECT_TRUE(audio->mixerPlaying(channel)) << channel;
    EXPECT_TRUE(audio->isChannelActive(channel));
    audio->setVolume(channel, 0.5f);
    EXPECT_FLOAT_EQ(audio->mixerVolume(channel), 0.5f);
    audio->stop(channel);
    EXPECT_FALSE(audio->mixerPlaying(channel)) << channel;
    EXPECT_FALSE(audio->isChannelActive(channel));
  }

  // A free channel is never a music channel.
  for (int channel = 1; channel <= Audio::kLastEffectChannel; ++channel) {
    // The lowest free channel is taken first. Looping keeps each one busy, so the numbers run up
    // without gaps.
    EXPECT_EQ(audio->playOnFreeChannel(*beep, Audio::kLoopForever), channel);
  }
  // With every effect channel busy the answer is 0, not a music channel.
  EXPECT_EQ(audio->playOnFreeChannel(*beep), 0);
  EXPECT_FALSE(audio->mixerPlaying(31));
  EXPECT_FALSE(audio->mixerPlaying(32));

  audio->setVolume(31, 1.0f);
  ASSERT_TRUE(audio->fadeIn(31, *beep, Audio::kLoopForever, 1000));
  EXPECT_FLOAT_EQ(audio->mixerVolume(31), 0.0f);
  // The fade runs from 0 to the channel's volume of 1.0 in 1000 ms, so 500 ms brings it to 0.5.
  audio->advance(500);
  EXPECT_NEAR(audio->mixerVolume(31), 0.5f, 1e-4);
  audio->setMuted(true);
  EXPECT_FLOAT_EQ(audio->mixerVolume(31), 0.0f);
  audio->setMuted(false);

  audio->pauseAll();
  EXPECT_TRUE(audio->mixerPaused(31));
  // A paused channel still counts as active, so its sound is not taken for finished.
  EXPECT_TRUE(audio->isChannelActive(31));
  audio->resumeAll();
  EXPECT_FALSE(audio->mixerPaused(31));

  // Releasing a sound stops it on each channel that plays it, effects and music alike, and frees
  // its samples.
  audio->release(*beep);
  EXPECT_FALSE(audio->mixerPlaying(1));
  EXPECT_FALSE(audio->mixerPlaying(31));
  EXPECT_EQ(audio->decodedBytes(), 0u);
}

TEST_F(SdlAudioTest, WithoutASoundDeviceItPlaysSilently) {
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  log::Capture capture;
  auto audio = SdlAudio::open(resolver());
  // The environment belongs to the whole process, so the driver is put back before the first check
  // that could end this test early.
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  ASSERT_NE(dynamic_cast<SilentAudio*>(audio.get()), nullptr);
  EXPECT_EQ(capture.lines().size(), 1u);
  EXPECT_TRUE(capture.contains("playing silently"));
  const auto beep = audio->load("audio/beep.mp3");
  ASSERT_TRUE(beep);
  // The silent player keeps track of channels as the real one does, so callers need not know which
  // they have.
  EXPECT_EQ(audio->playOnFreeChannel(*beep), 1);
  EXPECT_TRUE(audio->isChannelActive(1));
}

TEST_F(SdlAudioTest, OnlyOnePlayerHoldsTheDevice) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  // The first player has to stay alive while the second is opened; the second then falls back to
  // silence and logs why.
  auto first = SdlAudio::open(resolver());
  ASSERT_NE(dynamic_cast<SdlAudio*>(first.get()), nullptr);
  log::Capture capture;
  auto second = SdlAudio::open(resolver());
  EXPECT_NE(dynamic_cast<SilentAudio*>(second.get()), nullptr);
  EXPECT_TRUE(capture.contains("already in use")) << capture.lines().size();
  second.reset();
  first.reset();
  auto again = SdlAudio::open(resolver());
  EXPECT_NE(dynamic_cast<SdlAudio*>(again.get()), nullptr) << "a closed device can be opened again";
}

// The file starts like a real WAV for 12 bytes. The next eight are read as a chunk's name, "not ",
// and its size, "real", a number of about 1.8 billion with only two bytes left in the file.
TEST_F(SdlAudioTest, BadSoundFilesAreRefusedNamingWhy) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  { std::ofstream(dir_.path() / "known.wav") << "RIFF....WAVEnot really"; }
  auto audio = SdlAudio::open(resolver());
  log::Capture capture;
  EXPECT_FALSE(audio->load("audio/known.mp3"));
  // One failed load logs exactly one line, which must give both the file and the reason.
  ASSERT_EQ(capture.lines().size(), 1u);
  EXPECT_TRUE(capture.contains("known.wav")) << capture.lines()[0];
  EXPECT_TRUE(capture.contains("chunk claims")) << capture.lines()[0];
}

// Reads what SDL's disk driver wrote: interleaved 16-bit stereo.
std::vector<std::int16_t> readRaw(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Two bytes make a sample, so an odd byte at the end is dropped. Copying with memcpy avoids
  // reading a char buffer through a pointer of another type.
  std::vector<std::int16_t> samples(bytes.size() / 2);
  std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
  return samples;
}

TEST_F(SdlAudioTest, TheDeviceHearsTheMixedSamples) {
  // A mono sound of 0.2 s that is never zero, so where it starts in the output is plain.
  std::vector<std::int16_t> known;
  // 9600 frames at 48000 Hz are 0.2 s. The values lie between 1000 and 20999, so they are not zero
  // after halving either, and no two are equal, so a lost or repeated frame shows as a mismatch.
  // The sound has the device's own rate, which lets the samples be compared exactly.
  for (int i = 0; i < 9600; ++i) known.push_back(static_cast<std::int16_t>(1000 + (i * 37) % 20000));
  test::writeWavSamples(dir_.path() / "known.wav", known, 48000, 1);
  const auto out = dir_.path() / "device.raw";
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", out.c_str(), 1);
  {
    auto opened = SdlAudio::open(resolver());
    // The driver name has done its work once the device is open, so it is put back for later tests
    // before a check can end this one.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    auto* audio = dynamic_cast<SdlAudio*>(opened.get());
    ASSERT_NE(audio, nullptr) << "the disk driver opens";
    const auto sound = audio->load("audio/known.mp3");
    ASSERT_TRUE(sound);
    audio->setVolume(5, 0.5f);
    ASSERT_TRUE(audio->play(5, *sound));
    // The device plays in real time, so the test waits for the channel to fall idle, at most about
    // 3 s.
    for (int waited = 0; waited < 3000 && audio->isChannelActive(5); waited += 10) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_FALSE(audio->isChannelActive(5)) << "the sound ended";
    std::this_thread::sleep_for(std::chrono::milliseconds(60));  // a few buffers of silence after it
  }
  // Read only after the block above has destroyed the player, when the device no longer writes to
  // the file.
  const auto samples = readRaw(out);
  std::size_t first = 0;
  while (first < samples.size() && samples[first] == 0) ++first;
  // Left and right samples alternate, so an even index is the left side of a frame.
  ASSERT_EQ(first % 2, 0u) << "both sides start together";
  // 9600 frames make 19200 samples; the extra 2 are one frame of silence.
  ASSERT_GE(samples.size(), first + known.size() * 2 + 2) << "the whole sound and silence after it";
  int wrong = 0;
  for (std::size_t i = 0; i < known.size(); ++i) {
    // Halving cuts towards zero, so 1037 becomes 518 on both sides.
    const std::int16_t half = static_cast<std::int16_t>(known[i] / 2);
    wrong += samples[first + 2 * i] != half || samples[first + 2 * i + 1] != half;
  }
  EXPECT_EQ(wrong, 0) << "each frame is the sound at half volume on both sides";
  for (std::size_t i = first + known.size() * 2; i < samples.size(); ++i) {
    ASSERT_EQ(samples[i], 0) << "silence after the sound, sample " << i;
  }
}

}  // namespace
}  // namespace hv

namespace hv {
namespace {

// Lies in the build directory, so the build must have produced it before these tests run.
const std::filesystem::path kMusic =
    std::filesystem::path(HARVORA_BUILD_DIR) / "res" / "audio" / "game_music.ogg";

// Frames a stream gives before it says it is finished, filled as the mixer asks: 1024 at a time.
long long framesUntilFinished(MusicStream& stream) {
  std::vector<std::int16_t> buffer(1024 * 2);
  long long frames = 0;
  int loudest = 0;
  // The limit on calls keeps a stream that never finishes from hanging the test.
  for (int calls = 0; calls < 100000 && !stream.finished(); ++calls) {
    // Filled with ones beforehand, so a part that fill() leaves untouched can be told from silence
    // it wrote.
    std::fill(buffer.begin(), buffer.end(), std::int16_t(1));
    stream.fill(buffer.data(), 1024);
    for (std::int16_t sample : buffer) loudest = std::max(loudest, std::abs(int(sample)));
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
  // loops counts the passes after the first: 0 plays the music once, 1 plays it twice.
  for (int loops : {0, 1}) {
    auto stream = MusicStream::open(kMusic, loops);
    ASSERT_TRUE(stream);
    const long long frames = framesUntilFinished(*stream);
    // The allowance is 50 ms, or 2400 frames, plus one buffer of 1024, because the count goes up
    // in whole buffers.
    EXPECT_NEAR(double(frames), double(pass * (loops + 1)), 48 * 50 + 1024) << loops << " extra passes";
  }
}

TEST(MusicStream, RefusesWhatItCannotStream) {
  test::TempDir dir("music_stream");
  test::writeWav(dir.path() / "beep.ogg", 3000, 22050, 1);  // a WAV under an Ogg name
  std::string why;
  EXPECT_FALSE(MusicStream::probe(dir.path() / "beep.ogg", 48000, why));
  EXPECT_NE(why.find("not an Ogg Vorbis file"), std::string::npos) << why;
  // A stream is not converted to another rate, so music at 48000 Hz is refused for a device at
  // 44100 Hz and the reason names the file's rate.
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
  // Streamed music is decoded as it plays, so loading it adds nothing to the decoded total.
  EXPECT_EQ(audio->decodedBytes(), 0u) << "nothing of the music is held decoded";
  ASSERT_TRUE(audio->play(31, *music, Audio::kLoopForever));
  audio->setVolume(31, 1.0f);
  // Both channels play the same loaded music, each at its own position. While 32 fades in, 31
  // fades out over the same 1000 ms, so after 500 ms both stand at 0.5.
  ASSERT_TRUE(audio->fadeIn(32, *music, Audio::kLoopForever, 1000));
  audio->fadeOut(31, 1000);
  audio->advance(500);
  EXPECT_TRUE(audio->mixerPlaying(31));
  EXPECT_TRUE(audio->mixerPlaying(32));
  EXPECT_NEAR(audio->mixerVolume(31), 0.5f, 1e-4);
  EXPECT_NEAR(audio->mixerVolume(32), 0.5f, 1e-4);
  SDL_Delay(100);  // the device's thread fills a few buffers from both streams
  // 500 + 600 ms is past the end of both fades: the channel faded out stops by itself, the one
  // faded in plays on.
  audio->advance(600);
  EXPECT_FALSE(audio->isChannelActive(31)) << "the faded deck stopped";
  EXPECT_FALSE(audio->mixerPlaying(31));
  EXPECT_TRUE(audio->isChannelActive(32));
  // Releasing the music must also stop a stream that is still playing it.
  audio->release(*music);
  EXPECT_FALSE(audio->mixerPlaying(32));
}

}  // namespace
}  // namespace hv
