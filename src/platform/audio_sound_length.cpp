#include "platform/audio_sound_length.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <vector>

namespace hv {
namespace {

using Bytes = std::vector<unsigned char>;

std::uint32_t le32(const unsigned char* p) {
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
std::uint16_t le16(const unsigned char* p) {
  return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
std::uint64_t le64(const unsigned char* p) {
  return le32(p) | (static_cast<std::uint64_t>(le32(p + 4)) << 32);
}

int toMs(std::uint64_t frames, std::uint64_t rate) {
  // Checked first, so that frames * 1000 below cannot wrap for a header with a wild position.
  if (frames / rate >= INT32_MAX / 1000 + 1) return INT32_MAX;
  return static_cast<int>(std::min<std::uint64_t>((frames * 1000 + rate / 2) / rate, INT32_MAX));
}

std::variant<int, std::string> wavLength(const Bytes& b) {
  std::uint32_t rate = 0;
  std::uint32_t blockAlign = 0;
  for (std::size_t at = 12; at + 8 <= b.size();) {
    const std::uint32_t size = le32(&b[at + 4]);
    const unsigned char* body = &b[at + 8];
    if (std::memcmp(&b[at], "fmt ", 4) == 0 && size >= 16 && at + 8 + 16 <= b.size()) {
      rate = le32(body + 4);
      blockAlign = le16(body + 12);
    } else if (std::memcmp(&b[at], "data", 4) == 0) {
      if (rate == 0 || blockAlign == 0) return std::string("WAVE data before a valid fmt chunk");
      // A writer that streamed may leave the size unset; what the file holds is the truth then.
      const std::uint64_t available = b.size() - (at + 8);
      const std::uint64_t bytes = std::min<std::uint64_t>(size, available);
      return toMs(bytes / blockAlign, rate);
    }
    // In 64 bits: a chunk size near 2^32 would wrap a 32-bit sum to 0 and loop for ever.
    at += 8 + std::uint64_t(size) + (size & 1);
  }
  return std::string("no WAVE data chunk");
}

std::variant<int, std::string> oggLength(const Bytes& b) {
  if (b.size() < 28) return std::string("truncated Ogg page");
  const std::size_t segments = b[26];
  const std::size_t packet = 27 + segments;
  if (b.size() < packet + 19) return std::string("truncated Ogg header");
  std::uint64_t rate = 0;
  std::uint64_t skip = 0;
  if (std::memcmp(&b[packet], "\x01vorbis", 7) == 0) {
    rate = le32(&b[packet + 12]);
  } else if (std::memcmp(&b[packet], "OpusHead", 8) == 0) {
    rate = 48000;  // Opus positions count at 48 kHz whatever the input rate was
    skip = le16(&b[packet + 10]);
  } else {
    return std::string("Ogg stream is neither Vorbis nor Opus");
  }
  if (rate == 0) return std::string("Ogg header gives a sample rate of 0");
  for (std::size_t at = b.size() - 27 + 1; at-- > 0;) {
    if (std::memcmp(&b[at], "OggS", 4) == 0) {
      const std::uint64_t position = le64(&b[at + 6]);
      if (position == ~0ULL) continue;  // a page on which no packet ends
      return toMs(position > skip ? position - skip : 0, rate);
    }
  }
  return std::string("no Ogg page with a position");
}

std::variant<int, std::string> flacLength(const Bytes& b) {
  // The first metadata block is STREAMINFO: rate (20 bits) and total samples (36 bits) at 18..25.
  if (b.size() < 8 + 34 || (b[4] & 0x7f) != 0) return std::string("no FLAC STREAMINFO block");
  const unsigned char* s = &b[8];
  const std::uint64_t rate = (s[10] << 12) | (s[11] << 4) | (s[12] >> 4);
  const std::uint64_t total = (static_cast<std::uint64_t>(s[13] & 0x0f) << 32) |
                              (static_cast<std::uint64_t>(s[14]) << 24) | (s[15] << 16) | (s[16] << 8) |
                              s[17];
  if (rate == 0) return std::string("FLAC sample rate of 0");
  return toMs(total, rate);
}

}  // namespace

std::variant<int, std::string> soundLengthMs(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::string("cannot open the file");
  const Bytes b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (b.size() >= 12 && std::memcmp(b.data(), "RIFF", 4) == 0 && std::memcmp(&b[8], "WAVE", 4) == 0) {
    return wavLength(b);
  }
  if (b.size() >= 4 && std::memcmp(b.data(), "OggS", 4) == 0) return oggLength(b);
  if (b.size() >= 4 && std::memcmp(b.data(), "fLaC", 4) == 0) return flacLength(b);
  return std::string("not a WAVE, Ogg or FLAC file");
}

}  // namespace hv
