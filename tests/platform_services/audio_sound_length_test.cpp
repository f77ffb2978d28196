/*
 * Builds small sound files byte by byte and checks the length in milliseconds that soundLengthMs
 * reads from them. The helpers for Ogg and FLAC return headers with just enough content to carry a
 * rate and a sample count, and write() puts them in a temporary directory. The result is a
 * variant: an int for a length, a string for the reason there is none. One test covers good files,
 * including counts too large for an int, and the other covers the error texts.
 */
#include "platform/audio_sound_length.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "platform_services/wav_file.h"

namespace hv {
namespace {

using Bytes = std::vector<unsigned char>;

// Little-endian, lowest byte first, as both RIFF and Ogg store their numbers.
void put32(Bytes& b, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<unsigned char>(v >> (8 * i)));
}
void put64(Bytes& b, std::uint64_t v) {
  // The low half goes first, so the eight bytes together are little-endian too.
  put32(b, static_cast<std::uint32_t>(v));
  put32(b, static_cast<std::uint32_t>(v >> 32));
}

// One Ogg page holding one packet (checksums are not read, so they stay 0).
void oggPage(Bytes& b, std::uint64_t position, const Bytes& packet) {
  // The capture pattern, then the version and the header type flags.
  const Bytes head = {'O', 'g', 'g', 'S', 0, 0};
  b.insert(b.end(), head.begin(), head.end());
  put64(b, position);
  put32(b, 1);  // stream serial
  put32(b, 0);  // page sequence
  put32(b, 0);  // checksum
  // One segment, whose single size byte is the packet length. That holds only for packets under
  // 255 bytes; the largest one here has 100.
  b.push_back(1);
  b.push_back(static_cast<unsigned char>(packet.size()));
  b.insert(b.end(), packet.begin(), packet.end());
}

// The length follows from the last page's position: 22050 samples at 44100 Hz are 500 ms.
Bytes vorbis(std::uint32_t rate, std::uint64_t lastPosition) {
  // Packet type 1, the codec name, a four-byte version of 0, then two channels.
  Bytes id = {1, 'v', 'o', 'r', 'b', 'i', 's', 0, 0, 0, 0, 2};
  put32(id, rate);
  id.resize(30, 0);
  Bytes b;
  oggPage(b, 0, id);
  // A middle page with another position, so a reader that stops too early gets a wrong length.
  oggPage(b, 4096, Bytes(100, 0x55));
  oggPage(b, lastPosition, Bytes(80, 0x33));
  return b;
}

// The pre-skip is counted in the positions but not heard, so (48312 - 312) / 48 gives 1000 ms.
Bytes opus(std::uint16_t preSkip, std::uint64_t lastPosition) {
  Bytes id = {'O',
              'p',
              'u',
              's',
              'H',
              'e',
              'a',
              'd',
              1,
              2,
              static_cast<unsigned char>(preSkip & 0xff),
              static_cast<unsigned char>(preSkip >> 8)};
  put32(id, 44100);  // the input rate; positions still count at 48 kHz
  id.resize(19, 0);
  Bytes b;
  oggPage(b, 0, id);
  oggPage(b, lastPosition, Bytes(60, 0x11));
  oggPage(b, ~0ULL, Bytes(10, 0x22));  // a last page on which no packet ends
  return b;
}

Bytes flac(std::uint32_t rate, std::uint64_t total) {
  // 0x80 marks the last metadata block, of type 0 (stream info), and 34 is its size.
  Bytes b = {'f', 'L', 'a', 'C', 0x80, 0, 0, 34};
  Bytes info(34, 0);
  // The rate takes 20 bits, spread over two and a half bytes: 22050 is 0x05622, giving 0x05, 0x62
  // and then the upper half of 0x22.
  info[10] = static_cast<unsigned char>(rate >> 12);
  info[11] = static_cast<unsigned char>(rate >> 4);
  info[12] = static_cast<unsigned char>((rate & 0x0f) << 4) | 0x02;  // stereo
  // The high half finishes the sample size (16 bits, stored as 15); the low half holds the top
  // four bits of the 36-bit sample count.
  info[13] = static_cast<unsigned char>(0xf0 | ((total >> 32) & 0x0f));
  info[14] = static_cast<unsigned char>(total >> 24);
  info[15] = static_cast<unsigned char>(total >> 16);
  info[16] = static_cast<unsigned char>(total >> 8);
  info[17] = static_cast<unsigned char>(total);
  b.insert(b.end(), info.begin(), info.end());
  return b;
}

// The stream closes on return, so the bytes are on file before a test reads them.
void write(const std::filesystem::path& file, const Bytes& b) {
  std::ofstream o(file, std::ios::binary);
  o.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

TEST(SoundLength, ReadsTheHeadersOfEachFormat) {
  test::TempDir dir("sound_length");
  test::writeWav(dir.path() / "mono.wav", 250);
  test::writeWav(dir.path() / "stereo.wav", 1000, 44100, 2);
  write(dir.path() / "vorbis.ogg", vorbis(44100, 22050));
  write(dir.path() / "opus.ogg", opus(312, 48000 + 312));
  // 2^33 samples need more than 32 bits; divided by 48 per millisecond they give 178956970.67,
  // which is expected rounded to 178956971.
  write(dir.path() / "long.flac", flac(48000, 1ULL << 33));
  write(dir.path() / "short.flac", flac(22050, 11025));
  // Positions far beyond any sound must not wrap around to a short length.
  write(dir.path() / "endless.ogg", vorbis(44100, 1ULL << 62));
  write(dir.path() / "endless_opus.ogg", opus(0, 0xfffffffffffffff0ULL));
  const std::vector<std::pair<std::string, int>> cases = {
      {"mono.wav", 250},          {"stereo.wav", 1000},
      {"vorbis.ogg", 500},        {"opus.ogg", 1000},
      {"long.flac", 178956971},   {"short.flac", 500},
      {"endless.ogg", INT32_MAX}, {"endless_opus.ogg", INT32_MAX},
  };
  for (const auto& [name, ms] : cases) {
    const auto length = soundLengthMs(dir.path() / name);
    // The text after << is evaluated only when the check fails, so std::get<std::string> is not
    // reached while the variant holds an int.
    ASSERT_TRUE(std::holds_alternative<int>(length)) << name << ": " << std::get<std::string>(length);
    EXPECT_EQ(std::get<int>(length), ms) << name;
  }
}

TEST(SoundLength, SaysWhyAFileHasNoLength) {
  test::TempDir dir("sound_length_bad");
  write(dir.path() / "text.ogg", Bytes{'h', 'e', 'l', 'l', 'o'});
  // The RIFF size of 4 covers just the word WAVE, so no chunk follows.
  Bytes noData = {'R', 'I', 'F', 'F', 4, 0, 0, 0, 'W', 'A', 'V', 'E'};
  write(dir.path() / "nodata.wav", noData);
  Bytes truncated = vorbis(44100, 100);
  // 20 bytes keep the Ogg signature but end inside the first page's header.
  truncated.resize(20);
  write(dir.path() / "truncated.ogg", truncated);
  // A chunk size of 2^32 - 9: 8 + size + 1 wraps to 0 in 32 bits.
  Bytes wrapping = {'R', 'I', 'F', 'F', 4, 0, 0, 0, 'W', 'A', 'V', 'E', 'j', 'u', 'n', 'k'};
  // The extra 1 is the pad byte after a chunk of odd size. A step that wrapped to 0 would find
  // this same chunk again and again.
  put32(wrapping, 0xfffffff7u);
  wrapping.resize(40, 0);
  write(dir.path() / "wrapping.wav", wrapping);
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"text.ogg", "not a WAVE, Ogg or FLAC file"}, {"wrapping.wav", "no WAVE data chunk"},
      {"nodata.wav", "no WAVE data chunk"},         {"truncated.ogg", "truncated Ogg page"},
      {"missing.wav", "cannot open the file"},
  };
  for (const auto& [name, why] : cases) {
    const auto length = soundLengthMs(dir.path() / name);
    ASSERT_TRUE(std::holds_alternative<std::string>(length)) << name;
    EXPECT_EQ(std::get<std::string>(length), why) << name;
  }
}

}  // namespace
}  // namespace hv
