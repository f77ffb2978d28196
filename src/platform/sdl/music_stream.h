#pragma once
// Long Ogg Vorbis sounds (the music) played from the file as they are heard instead of decoded
// whole: the mixer's voice asks the stream for each buffer it mixes. So the channel's volume,
// fades, pauses and the two-deck crossfade work as for any sound, and a track costs a decoder's
// state instead of its whole length in PCM.
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "platform/sdl/sound_mixer.h"

struct stb_vorbis;

namespace hv {

class VorbisDecoder;

class MusicStream final : public SoundStream {
 public:
  // The facts of a file that can be streamed at the mixer's rate; none (with the reason) when it
  // is not Ogg Vorbis, cannot be read, or has another sample rate (it is then decoded whole).
  struct Info {
    int lengthMs = 0;
  };
  static std::optional<Info> probe(const std::filesystem::path& file, int mixerRate, std::string& error);

  // Opens the file for one play: `loops` extra passes, or -1 for ever.
  static std::unique_ptr<MusicStream> open(const std::filesystem::path& file, int loops);
  ~MusicStream() override;
  MusicStream(const MusicStream&) = delete;
  MusicStream& operator=(const MusicStream&) = delete;

  // Fills `frames` of interleaved 16-bit stereo, looping as asked; silence once the passes are
  // over. Runs on the audio thread.
  void fill(std::int16_t* stereo, int frames) override;
  // Every pass has been heard.
  bool finished() const override { return finished_.load(); }

 private:
  MusicStream(std::unique_ptr<VorbisDecoder> decoder, int loops);
  std::unique_ptr<VorbisDecoder> owned_;
  stb_vorbis* decoder_;
  int loopsLeft_;
  std::atomic<bool> finished_{false};
};

}  // namespace hv
