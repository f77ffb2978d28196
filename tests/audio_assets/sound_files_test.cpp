// Every sound the game plays resolves through res/audio.index.json to a file that decodes, has a
// sane length, is neither silent nor clipped, starts and ends without a click, and the music loops
// without a seam.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "audio_assets/resource_index.h"

namespace {

// An empty error means the decode succeeded. The error stays the first member because
// decodeLogical builds failures as Decoded{"message"}, which fills the members in order.
struct Decoded {
  std::string error;
  int channels = 0;
  int sampleRate = 0;
  int format = 0;
  std::vector<float> samples;  // interleaved
  // Samples count every channel, so 88200 of them in stereo at 44100 Hz last one second. The guard
  // avoids dividing by zero for a file that never opened.
  double seconds() const { return channels ? double(samples.size()) / channels / sampleRate : 0.0; }
};

Decoded decode(const std::filesystem::path& path) {
  Decoded out;
  // Zeroed because libsndfile expects the format field to be 0 when it opens an ordinary file for
  // reading.
  SF_INFO info{};
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  if (!file) {
    // There is no handle after a failed open, so the message is asked for with null.
    out.error = sf_strerror(nullptr);
    return out;
  }
  out.channels = info.channels;
  out.sampleRate = info.samplerate;
  out.format = info.format;
  out.samples.resize(std::size_t(info.frames) * info.channels);
  // This call counts frames, not single floats, so the buffer needs frames times channels values
  // while the result is compared with frames alone.
  const sf_count_t read = sf_readf_float(file, out.samples.data(), info.frames);
  sf_close(file);
  if (read != info.frames) out.error = "read " + std::to_string(read) + " of " + std::to_string(info.frames);
  return out;
}

std::vector<std::string> effectNames() {
  std::vector<std::string> names;
  for (int n = 1; n <= 16; ++n) names.push_back("audio/select_" + std::to_string(n) + ".mp3");
  for (const char* file : {"fallDown",
                           "button_press",
                           "button_release",
                           "pop",
                           "you_win",
                           "collect_weed",
                           "gem_shimmer",
                           "collect_gift",
                           "whoosh",
                           "used_powerup",
                           "level_failed",
                           "no_moves",
                           "unlocked",
                           "used_booster",
                           "bonus_1",
                           "bonus_2",
                           "bonus_3",
                           "1",
                           "2",
                           "3",
                           "rockremove",
                           "free_rororo",
                           "snowremove",
                           "web_spread",
                           "web_removed",
                           "star1",
                           "star2",
                           "star3"}) {
    // Every name has the form audio/NAME.mp3. The suite below cuts a fixed number of characters
    // from each end to make the test names, so a different prefix or extension needs a change
    // there too.
    names.push_back(std::string("audio/") + file + ".mp3");
  }
  return names;
}

// The order matters: the suite below labels the first entry level_select and any other game.
const std::vector<std::string> kMusic = {"audio/level_select_music.mp3", "audio/game_music.mp3"};

Decoded decodeLogical(const std::string& logical) {
  static const nlohmann::json index = hv::test::readIndex("audio");
  if (!index.is_object() || !index["files"].contains(logical)) return Decoded{"not in res/audio.index.json"};
  const auto path = hv::test::resourceDir() / index["files"][logical].get<std::string>();
  if (!std::filesystem::exists(path)) return Decoded{"missing file " + path.string()};
  return decode(path);
}

float peakOf(const Decoded& d) {
  float peak = 0.0f;
  // The absolute value makes downward swings count as much as upward ones.
  for (float s : d.samples) peak = std::max(peak, std::fabs(s));
  return peak;
}

double rmsOf(const Decoded& d) {
  double sum = 0.0;
  for (float s : d.samples) sum += double(s) * s;
  // The lower bound of 1 keeps an empty recording from dividing by zero; its level is then 0.
  return std::sqrt(sum / std::max<std::size_t>(d.samples.size(), 1));
}

// Crossings of zero per second on the first channel: rises with the pitch of a simple tone.
double crossingsPerSecond(const Decoded& d) {
  int crossings = 0;
  // Stepping by the channel count compares only first-channel samples: 0, 2, 4 and so on in
  // stereo. A steady 440 Hz sine gives about 880 crossings a second, as it crosses twice per
  // cycle.
  for (std::size_t i = d.channels; i < d.samples.size(); i += d.channels) {
    if ((d.samples[i - d.channels] < 0.0f) != (d.samples[i] < 0.0f)) ++crossings;
  }
  return crossings / d.seconds();
}

class EffectFile : public testing::TestWithParam<std::string> {};

TEST_P(EffectFile, DecodesWithASaneLengthAndLevelAndNoClickAtEitherEnd) {
  const Decoded d = decodeLogical(GetParam());
  ASSERT_TRUE(d.error.empty()) << GetParam() << ": " << d.error;
  EXPECT_GE(d.sampleRate, 22050);
  EXPECT_GT(d.seconds(), 0.04) << GetParam();
  EXPECT_LT(d.seconds(), 4.0) << GetParam();
  const float peak = peakOf(d);
  EXPECT_GT(peak, 0.3f) << GetParam() << " is too quiet";
  EXPECT_LT(peak, 0.99f) << GetParam() << " clips";
  // -30 dB is an average amplitude of about 0.032 of full scale. A peak alone would let through a
  // file that is silent but for one spike.
  EXPECT_GT(20 * std::log10(rmsOf(d)), -30.0) << GetParam() << " is too quiet on average";
  // Playback starts from and returns to silence, so a first or last sample far from zero is a
  // sudden jump, heard as a click.
  EXPECT_LT(std::fabs(d.samples.front()), 0.02f) << GetParam() << " starts with a click";
  EXPECT_LT(std::fabs(d.samples.back()), 0.02f) << GetParam() << " ends with a click";
}

INSTANTIATE_TEST_SUITE_P(SoundTable, EffectFile, testing::ValuesIn(effectNames()), [](const auto& info) {
  // Drops the 6 characters of "audio/" and the 4 of ".mp3": audio/pop.mp3 has 13, so 3 remain,
  // "pop". GoogleTest names may not hold slashes or dots.
  std::string name = info.param.substr(6, info.param.size() - 10);
  return "audio_" + name;
});

class MusicFile : public testing::TestWithParam<std::string> {};

TEST_P(MusicFile, IsAStereoVorbisLoopOfTwentyToFortySecondsWithoutASeam) {
  const Decoded d = decodeLogical(GetParam());
  ASSERT_TRUE(d.error.empty()) << GetParam() << ": " << d.error;
  // The mask strips the subtype bits, so only the container format is compared.
  EXPECT_EQ(d.format & SF_FORMAT_TYPEMASK, SF_FORMAT_OGG);
  // Fatal, because the seam checks below index the samples as pairs.
  ASSERT_EQ(d.channels, 2);
  EXPECT_GE(d.seconds(), 20.0);
  EXPECT_LE(d.seconds(), 40.0);
  const float peak = peakOf(d);
  EXPECT_GT(peak, 0.3f);
  EXPECT_LT(peak, 0.99f);
  const double rmsDb = 20 * std::log10(rmsOf(d));
  EXPECT_GT(rmsDb, -30.0);
  EXPECT_LT(rmsDb, -12.0) << "music louder than the effects";
  // Across the seam the wave bends no more sharply than it does at nearly every frame inside the tune
  // (second differences, both sides of the seam), and neither end trails off into a gap.
  const std::size_t frames = d.samples.size() / 2;
  for (int c = 0; c < 2; ++c) {
    // The modulo wraps a frame past the end back to the start, as the loop does in play. Frame
    // numbers are unsigned, so the frame before 0 is written as frames - 1.
    auto at = [&](std::size_t frame) { return d.samples[2 * (frame % frames) + c]; };
    std::vector<float> bends;
    // The bounds keep all three points inside the tune, so the seam itself never enters the
    // measure it is judged by.
    for (std::size_t i = 1; i + 1 < frames; ++i)
      bends.push_back(std::fabs(at(i + 1) - 2 * at(i) + at(i - 1)));
    // Puts the 99th percentile in its place without a full sort. A 20 second tune at 44100 Hz has
    // 881998 bends, and the one at index 873178 is the limit.
    std::nth_element(bends.begin(), bends.begin() + bends.size() * 99 / 100, bends.end());
    const float usualBend = bends[bends.size() * 99 / 100];
    // Centred on the last frame, with the first frame as its right neighbour; the next check is
    // centred on the first frame, so a jump in level or in slope shows up.
    EXPECT_LE(std::fabs(at(0) - 2 * at(frames - 1) + at(frames - 2)), usualBend)
        << GetParam() << " channel " << c;
    EXPECT_LE(std::fabs(at(1) - 2 * at(0) + at(frames - 1)), usualBend) << GetParam() << " channel " << c;
    // A hundredth of a second: 441 frames at 44100 Hz.
    const std::size_t window = std::size_t(d.sampleRate) / 100;
    double head = 0.0, tail = 0.0;
    for (std::size_t i = 0; i < window; ++i) {
      head += at(i) * at(i);
      tail += at(frames - 1 - i) * at(frames - 1 - i);
    }
    // The sums are of squares, so the factor is 10 and not 20. -50 dB is an amplitude of about
    // 0.003, and pure silence gives minus infinity, which fails.
    EXPECT_GT(10 * std::log10(head / window), -50.0) << GetParam() << " starts with a gap";
    EXPECT_GT(10 * std::log10(tail / window), -50.0) << GetParam() << " ends with a gap";
  }
}

INSTANTIATE_TEST_SUITE_P(Tracks, MusicFile, testing::ValuesIn(kMusic), [](const auto& info) {
  return info.param == kMusic[0] ? std::string("level_select") : std::string("game");
});

TEST(SoundPitch, ChainSelectsRiseWithEachPieceAndStarChimesRiseWithEachStar) {
  for (const auto& series : std::vector<std::vector<std::string>>{
           {"audio/select_1.mp3", "audio/select_2.mp3", "audio/select_3.mp3", "audio/select_4.mp3",
            "audio/select_5.mp3", "audio/select_6.mp3", "audio/select_7.mp3", "audio/select_8.mp3",
            "audio/select_9.mp3", "audio/select_10.mp3", "audio/select_11.mp3", "audio/select_12.mp3",
            "audio/select_13.mp3", "audio/select_14.mp3", "audio/select_15.mp3", "audio/select_16.mp3"},
           {"audio/star1.mp3", "audio/star2.mp3", "audio/star3.mp3"}}) {
    // Reset for each series, so the star chimes are compared only with each other. Equal pitch
    // fails too, since each sound must be strictly higher.
    double previous = 0.0;
    for (const auto& name : series) {
      const Decoded d = decodeLogical(name);
      ASSERT_TRUE(d.error.empty()) << name << ": " << d.error;
      const double pitch = crossingsPerSecond(d);
      EXPECT_GT(pitch, previous) << name << " is not higher than the one before";
      previous = pitch;
    }
  }
}

}  // namespace
