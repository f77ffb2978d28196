/*
 * Turns the bytes of a sound file into 16-bit samples at the rate asked for, or into a text that
 * says why not. decodeSoundFile() loads the file and hands it to decodeSound(), which picks the
 * WAVE or the Vorbis path by the leading tags. Both paths end in convert(), which checks channels,
 * rate and length and then copies or resamples. Size and shape limits are tested ahead of the
 * large allocations they bound, so that order has to stay.
 */
#include "platform/sdl/sound_decoder.h"

#include <SDL.h>
#include <fmt/format.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <memory>

#define STB_VORBIS_HEADER_ONLY
#include <stb_vorbis.h>

#include "platform/sdl/vorbis_decoder.h"

namespace hv {
namespace {

constexpr int kLowestRate = 1000;
constexpr int kHighestRate = 384000;

using Result = std::variant<PcmSound, std::string>;

// An empty text means the shape is accepted. The rate is checked before the length because the
// message about length divides by it. At 44100 Hz the limit is 60 * 44100 = 2646000 frames, and
// exactly that many still pass.
std::string checkShape(int channels, int frequency, long long frames) {
  if (channels < 1 || channels > 8) return fmt::format("{} channels (1 to 8 can be played)", channels);
  if (frequency < kLowestRate || frequency > kHighestRate) {
    return fmt::format("sampled at {} Hz (from {} to {} Hz can be played)", frequency, kLowestRate,
                       kHighestRate);
  }
  if (frames > static_cast<long long>(kMaxSoundSeconds) * frequency) {
    return fmt::format("{:.1f} s long, more than the {} s an effect may last", double(frames) / frequency,
                       kMaxSoundSeconds);
  }
  if (frames <= 0) return "no sound in it";
  return {};
}

// Converts interleaved samples to 16-bit at `rate`, with one or two channels.
Result convert(const std::uint8_t* data, std::size_t bytes, SDL_AudioFormat format, int channels,
               int frequency, int rate) {
  const int outChannels = std::min(channels, 2);
  // A frame is one sample for each channel: 16-bit stereo takes 16 / 8 * 2 = 4 bytes, so 1003
  // bytes hold 250 frames and the last 3 bytes are dropped below.
  const int frameBytes = SDL_AUDIO_BITSIZE(format) / 8 * channels;
  const long long frames = frameBytes > 0 ? static_cast<long long>(bytes / std::size_t(frameBytes)) : 0;
  if (auto why = checkShape(channels, frequency, frames); !why.empty()) return why;
  bytes = std::size_t(frames) * std::size_t(frameBytes);  // a torn last frame is left out
  PcmSound sound;
  sound.channels = outChannels;
  // Samples already in the wanted form are copied as they are, without SDL's converter.
  if (format == AUDIO_S16SYS && frequency == rate && channels == outChannels) {
    sound.samples.resize(bytes / sizeof(std::int16_t));
    std::memcpy(sound.samples.data(), data, bytes);
    return sound;
  }
  SDL_AudioCVT cvt;
  // Only a negative result is an error; 0 means that there is nothing to convert.
  if (SDL_BuildAudioCVT(&cvt, format, Uint8(channels), frequency, AUDIO_S16SYS, Uint8(outChannels), rate) <
      0) {
    return fmt::format("cannot be converted to {} Hz: {}", rate, SDL_GetError());
  }
  // The conversion works in place in a buffer of len_mult times the sound (bounded by the checks
  // above: at most a minute at the highest rate).
  cvt.len = int(bytes);
  // The largest shape let through, a minute of 8 channels of 32-bit samples at 384000 Hz, is
  // 737280000 bytes, so the length above fits an int.
  std::vector<std::uint8_t> work(bytes * std::size_t(std::max(cvt.len_mult, 1)));
  std::memcpy(work.data(), data, bytes);
  cvt.buf = work.data();
  if (SDL_ConvertAudio(&cvt) != 0)
    return fmt::format("cannot be converted to {} Hz: {}", rate, SDL_GetError());
  const std::size_t out = std::size_t(std::max(cvt.len_cvt, 0)) / sizeof(std::int16_t);
  // Keeps whole frames only: 2001 stereo samples become 2000.
  sound.samples.resize(out - out % std::size_t(outChannels));
  std::memcpy(sound.samples.data(), work.data(), sound.samples.size() * sizeof(std::int16_t));
  // A very short sound can shrink to nothing when its rate is lowered, so emptiness is tested
  // again after the conversion.
  if (sound.samples.empty()) return "no sound in it";
  return sound;
}

// SDL's WAVE reader allocates what a chunk's header claims before it reads it: a few bytes that
// claim a gigabyte would take one. Every chunk must fit in what the file holds.
std::string checkChunks(std::span<const std::uint8_t> bytes) {
  std::size_t at = 12;  // after "RIFF", its size and "WAVE"
  while (at + 8 <= bytes.size()) {
    const std::uint8_t* head = bytes.data() + at;
    // The size is little-endian in the file; putting it together byte by byte works whatever the
    // machine's own order.
    const std::uint32_t size = std::uint32_t(head[4]) | std::uint32_t(head[5]) << 8 |
                               std::uint32_t(head[6]) << 16 | std::uint32_t(head[7]) << 24;
    const std::size_t left = bytes.size() - at - 8;
    if (size > left) {
      std::string id(reinterpret_cast<const char*>(head), 4);
      // The id comes from the file and may hold any bytes, so unprintable ones become '?' in the
      // message.
      for (char& ch : id) ch = (ch >= ' ' && ch <= '~') ? ch : '?';
      return fmt::format("its \"{}\" chunk claims {} bytes where the file has {} left", id, size, left);
    }
    // Chunks start at even offsets: a size of 5 moves on by 8 + 5 + 1 = 14 bytes. If the pad byte
    // is absent at the end, `at` lands past the data and the loop stops.
    at += 8 + std::size_t(size) + (size & 1u);
  }
  return {};
}

Result decodeWave(std::span<const std::uint8_t> bytes, int rate) {
  if (auto why = checkChunks(bytes); !why.empty()) return why;
  // SDL reads straight from `bytes` without copying, so they must outlive the load. The cast to
  // int relies on decodeSound()'s limit on file size.
  SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), int(bytes.size()));
  if (!rw) return fmt::format("cannot be read: {}", SDL_GetError());
  SDL_AudioSpec heard{};  // the sound's own format, as the file gives it
  Uint8* data = nullptr;
  Uint32 length = 0;
  // The 1 makes SDL close `rw` itself, on failure too.
  if (!SDL_LoadWAV_RW(rw, 1, &heard, &data, &length))
    return fmt::format("not a WAVE file SDL reads: {}", SDL_GetError());
  std::unique_ptr<Uint8, decltype(&SDL_FreeWAV)> owned(data, &SDL_FreeWAV);
  return convert(data, length, heard.format, heard.channels, heard.freq, rate);
}

Result decodeVorbis(std::span<const std::uint8_t> bytes, int rate) {
  std::string why;
  const auto decoder = VorbisDecoder::open(bytes, why);
  if (!decoder) return why;
  const stb_vorbis_info info = stb_vorbis_get_info(decoder->get());
  const int channels = info.channels;
  // The cap keeps a huge unsigned rate from turning negative as an int; checkShape() then turns it
  // down as too high.
  const int frequency = int(std::min<unsigned>(info.sample_rate, 1u << 30));
  // The length is not known yet, so 1 stands in for it and only channels and rate are judged.
  if (auto why = checkShape(channels, frequency, 1); !why.empty()) return why;
  const int outChannels = std::min(channels, 2);
  const long long most = static_cast<long long>(kMaxSoundSeconds) * frequency;
  std::vector<std::int16_t> samples;
  constexpr int kPieceFrames = 4096;
  for (;;) {
    const std::size_t at = samples.size();
    samples.resize(at + std::size_t(kPieceFrames * outChannels));
    const int got = stb_vorbis_get_samples_short_interleaved(decoder->get(), outChannels, samples.data() + at,
                                                             kPieceFrames * outChannels);
    // `got` counts frames, not samples: 1000 frames of stereo keep 2000 samples, and the unused
    // rest of the piece is cut off.
    samples.resize(at + std::size_t(std::max(got, 0) * outChannels));
    if (got <= 0) break;
    // Tested after each piece, so a small file that unpacks to hours of sound is dropped at most
    // one piece past the limit.
    if (static_cast<long long>(samples.size()) / outChannels > most) {
      return fmt::format("more than the {} s an effect may last", kMaxSoundSeconds);
    }
  }
  return convert(reinterpret_cast<const std::uint8_t*>(samples.data()), samples.size() * sizeof(std::int16_t),
                 AUDIO_S16SYS, outChannels, frequency, rate);
}

}  // namespace

Result decodeSound(std::span<const std::uint8_t> bytes, int rate) {
  if (bytes.empty()) return std::string("the file is empty");
  if (bytes.size() > kMaxSoundFileBytes) {
    return fmt::format("{} bytes, more than the {} an effect may have", bytes.size(), kMaxSoundFileBytes);
  }
  auto starts = [&](std::size_t at, const char* tag) {
    const std::size_t n = std::strlen(tag);
    return bytes.size() >= at + n && std::memcmp(bytes.data() + at, tag, n) == 0;
  };
  // RIFF holds other kinds of data too, so both tags are needed. The match also proves the 12
  // bytes that checkChunks() skips.
  if (starts(0, "RIFF") && starts(8, "WAVE")) return decodeWave(bytes, rate);
  if (starts(0, "OggS")) return decodeVorbis(bytes, rate);
  return std::string("neither a RIFF WAVE nor an Ogg Vorbis file");
}

Result decodeSoundFile(const std::filesystem::path& file, int rate) {
  std::error_code error;
  const auto size = std::filesystem::file_size(file, error);
  if (error) return fmt::format("cannot be read: {}", error.message());
  if (size > kMaxSoundFileBytes) {
    return fmt::format("{} bytes, more than the {} an effect may have", size, kMaxSoundFileBytes);
  }
  std::vector<std::uint8_t> bytes(size);
  std::ifstream in(file, std::ios::binary);
  // A file that could not be opened, or that gave fewer bytes than its size promised, fails here.
  // An empty one passes and is reported by decodeSound().
  if (!in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(size)))
    return std::string("cannot be read");
  return decodeSound(bytes, rate);
}

}  // namespace hv
