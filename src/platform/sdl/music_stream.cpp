/*
 * Plays an Ogg Vorbis file by decoding only the frames each buffer asks for. probe() opens a
 * decoder just to check the rate, channels and length; open() makes a new one for each play, which
 * fill() drains, rewinding between passes until the loop count runs out. The finished flag is
 * atomic, so another thread can read it while fill() runs.
 */
#include "platform/sdl/music_stream.h"

#include <cstring>

#define STB_VORBIS_HEADER_ONLY
#include <stb_vorbis.h>

#include "platform/sdl/vorbis_decoder.h"

namespace hv {

std::optional<MusicStream::Info> MusicStream::probe(const std::filesystem::path& file, int mixerRate,
                                                    std::string& error) {
  const auto opened = VorbisDecoder::open(file, error);
  if (!opened) return std::nullopt;
  const stb_vorbis_info info = stb_vorbis_get_info(opened->get());
  const unsigned samples = stb_vorbis_stream_length_in_samples(opened->get());
  if (int(info.sample_rate) != mixerRate || info.channels < 1 || info.channels > 2) {
    error = "sampled at " + std::to_string(info.sample_rate) + " Hz with " + std::to_string(info.channels) +
            " channel(s), not the mixer's";
    return std::nullopt;
  }
  // Widened before the multiplication: 100 s at 48 kHz is 4,800,000 samples, and a thousand times
  // that overflows 32 bits.
  return Info{.lengthMs = int(static_cast<long long>(samples) * 1000 / mixerRate)};
}

std::unique_ptr<MusicStream> MusicStream::open(const std::filesystem::path& file, int loops) {
  std::string why;
  auto decoder = VorbisDecoder::open(file, why);
  if (!decoder) return nullptr;
  return std::unique_ptr<MusicStream>(new MusicStream(std::move(decoder), loops));
}

MusicStream::MusicStream(std::unique_ptr<VorbisDecoder> decoder, int loops)
    : owned_(std::move(decoder)), decoder_(owned_->get()), loopsLeft_(loops) {}

MusicStream::~MusicStream() = default;

void MusicStream::fill(std::int16_t* stereo, int frames) {
  short* out = stereo;
  int framesWanted = frames;
  while (framesWanted > 0 && !finished_.load()) {
    // The length argument counts shorts across both channels, while the result counts frames.
    const int got = stb_vorbis_get_samples_short_interleaved(decoder_, 2, out, framesWanted * 2);
    out += got * 2;
    framesWanted -= got;
    if (got > 0) continue;
    // The end of a pass: the next one, or silence from here on.
    if (loopsLeft_ == 0 || !stb_vorbis_seek_start(decoder_)) {
      finished_ = true;
    } else if (loopsLeft_ > 0) {
      // A negative count never gets here, so -1 repeats for ever.
      --loopsLeft_;
    }
  }
  if (framesWanted > 0) std::memset(out, 0, std::size_t(framesWanted) * 2 * sizeof(short));
}

}  // namespace hv
