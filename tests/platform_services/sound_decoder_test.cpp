/*
 * Checks that decodeSoundFile returns either samples at the mixer's rate or a text saying why it
 * refused. The tests write small waves into a temporary directory, damage copies of them at known
 * offsets, and add files from the source tree for formats the writer isn't used for. The refusals
 * are matched by their reason, so a file turned down for the wrong cause also fails.
 */
#include "platform/sdl/sound_decoder.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform_services/wav_file.h"
#include "support/temp_dir.h"

namespace hv {
namespace {

// Binary mode keeps the bytes as they are on disk, which the edits at fixed offsets below depend
// on.
std::vector<std::uint8_t> bytesOf(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Turns a refusal into a test failure that shows its reason. The failure doesn't stop the test,
// and the empty sound returned then fails the caller's own checks without throwing.
PcmSound sound(std::variant<PcmSound, std::string> decoded) {
  if (const auto* why = std::get_if<std::string>(&decoded)) {
    ADD_FAILURE() << *why;
    return {};
  }
  return std::move(std::get<PcmSound>(decoded));
}

class SoundDecoderTest : public ::testing::Test {
 protected:
  test::TempDir dir_{"sound_decoder"};
};

TEST_F(SoundDecoderTest, AWaveAtTheMixersRateIsKeptSampleForSample) {
  std::vector<std::int16_t> samples;
  // The ramp runs from -30000 to 32387, inside the 16-bit range, and no two samples are equal, so
  // a lost or shifted one would show.
  for (int i = 0; i < 4800; ++i) samples.push_back(static_cast<std::int16_t>(i * 13 - 30000));
  test::writeWavSamples(dir_.path() / "mono.wav", samples, 48000, 1);
  const PcmSound mono = sound(decodeSoundFile(dir_.path() / "mono.wav"));
  EXPECT_EQ(mono.channels, 1);
  EXPECT_EQ(mono.samples, samples);
  EXPECT_EQ(mono.bytes(), samples.size() * 2) << "mono stays mono";
}

TEST_F(SoundDecoderTest, OtherRatesAndFormatsComeOutAtTheMixersRateWithTheirChannels) {
  struct Case {
    std::filesystem::path file;
    int channels;
    double seconds;
  };
  // The second argument is a length in milliseconds, not a count of samples: 3000 at 22050 Hz is
  // the 3.0 s expected below.
  test::writeWav(dir_.path() / "mono_22k.wav", 3000, 22050, 1);
  test::writeWav(dir_.path() / "stereo_8k.wav", 500, 8000, 2);
  const std::filesystem::path corpus =
      std::filesystem::path(HARVORA_SOURCE_DIR) / "fuzz/corpus/sound_decoder";
  const std::vector<Case> cases = {
      {dir_.path() / "mono_22k.wav", 1, 3.0},
      {dir_.path() / "stereo_8k.wav", 2, 0.5},
      {corpus / "unsigned_8bit_22k.wav", 1, 1100.0 / 22050},
      {std::filesystem::path(HARVORA_TEST_DIR) / "sounds/chime_44k_mono.ogg", 1, 0.28},
  };
  for (const Case& c : cases) {
    const PcmSound s = sound(decodeSoundFile(c.file));
    EXPECT_EQ(s.channels, c.channels) << c.file;
    // Frames are counted rather than samples, so stereo doesn't come out twice as long. Resampling
    // may shift the end a little, hence the tolerance of 10 ms.
    EXPECT_NEAR(double(s.frames()) / SoundMixer::kRate, c.seconds, 0.01) << c.file;
    // Length and channels alone would also fit a buffer of zeros, so the peak has to be clearly
    // audible.
    int loudest = 0;
    for (std::int16_t x : s.samples) loudest = std::max(loudest, std::abs(int(x)));
    EXPECT_GT(loudest, 1000) << c.file << ": heard, not silence";
  }
}

TEST_F(SoundDecoderTest, RefusesWhatItCannotPlayOrWhatCostsTooMuch) {
  test::writeWav(dir_.path() / "long.wav", 61000, 1000, 1);  // 61 s, small at 1 kHz
  test::writeWav(dir_.path() / "low.wav", 1000, 500, 1);
  test::writeWav(dir_.path() / "short.wav", 100, 8000, 1);
  auto cut = bytesOf(dir_.path() / "short.wav");
  // The RIFF header takes 12 bytes and the chunk's own header 8, which leaves 10 of the 16 bytes
  // the format chunk claims.
  cut.resize(30);  // the header stops in the format chunk
  std::ofstream(dir_.path() / "cut.wav", std::ios::binary)
      .write(reinterpret_cast<const char*>(cut.data()), 30);
  auto lying = bytesOf(dir_.path() / "short.wav");
  // The size is little-endian and its top byte stays 0, so it reads 0x00ffffff, or 16777215. The
  // real data is 100 ms at 8000 Hz in 16 bits: 1600 bytes.
  lying[40] = lying[41] = lying[42] = 0xff;  // the data chunk claims 16 MB more than it holds
  std::ofstream(dir_.path() / "lying.wav", std::ios::binary)
      .write(reinterpret_cast<const char*>(lying.data()), std::streamsize(lying.size()));
  auto mp3 = bytesOf(dir_.path() / "short.wav");
  mp3[20] = 0x55;  // MPEG layer 3 inside a WAVE: a format SDL does not decode
  std::ofstream(dir_.path() / "mp3.wav", std::ios::binary)
      .write(reinterpret_cast<const char*>(mp3.data()), std::streamsize(mp3.size()));
  std::ofstream(dir_.path() / "empty.wav");
  std::ofstream(dir_.path() / "text.wav") << "this is not a sound";
  std::ofstream(dir_.path() / "fake.ogg") << "OggS but nothing else";
  {
    // Seeking to the limit and writing one byte makes a file one byte too large without producing
    // 16 MB of data. The block closes the stream, so the size is on disk before decoding.
    std::ofstream big(dir_.path() / "big.wav", std::ios::binary);
    big.seekp(std::streamoff(kMaxSoundFileBytes));
    big.put(0);
  }
  struct Case {
    const char* file;
    const char* why;
  };
  std::vector<Case> cases = {
      {"long.wav", "more than the 60 s an effect may last"},
      {"low.wav", "sampled at 500 Hz"},
      {"cut.wav", "its \"fmt \" chunk claims 16 bytes where the file has 10 left"},
      {"lying.wav", "its \"data\" chunk claims 16777215 bytes where the file has 1600 left"},
      {"mp3.wav", "not a WAVE file SDL reads"},
      {"empty.wav", "empty"},
      {"text.wav", "neither a RIFF WAVE nor an Ogg Vorbis file"},
      {"fake.ogg", "not an Ogg Vorbis file"},
      {"big.wav", "more than the 16777216 an effect may have"},
      {"missing.wav", "cannot be read"},
  };
  // Files that once stopped the decoder, kept with the fuzz target's inputs.
  const std::filesystem::path crashers =
      std::filesystem::path(HARVORA_SOURCE_DIR) / "fuzz/crashers/sound_decoder";
  // Copied beside the generated files so that a single loop can open every case by its bare name.
  std::filesystem::copy_file(crashers / "comment_length_near_4_gb.ogg", dir_.path() / "comment.ogg");
  std::filesystem::copy_file(crashers / "data_chunk_claims_740_mb.wav", dir_.path() / "claims.wav");
  cases.push_back({"comment.ogg", "its comment header claims more than it holds"});
  cases.push_back({"claims.wav", "its \"data\" chunk claims 740630604 bytes"});
  for (const Case& c : cases) {
    const auto decoded = decodeSoundFile(dir_.path() / c.file);
    // Stops here if the file was decoded, since reading the reason from the other alternative
    // would throw.
    ASSERT_TRUE(std::holds_alternative<std::string>(decoded)) << c.file;
    EXPECT_NE(std::get<std::string>(decoded).find(c.why), std::string::npos)
        << c.file << ": " << std::get<std::string>(decoded);
  }
}

}  // namespace
}  // namespace hv
