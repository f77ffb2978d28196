// A sound effect's bytes as the mixer decodes them: WAVE or Ogg Vorbis to 16-bit PCM, or an error.
#include <cstdlib>

#include "fuzz_support.h"
#include "platform/sdl/sound_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto decoded = hv::decodeSound({data, size});
  if (const auto* sound = std::get_if<hv::PcmSound>(&decoded)) {
    // What comes out is whole frames of one or two channels, within the bound of an effect.
    if (sound->channels < 1 || sound->channels > 2 ||
        sound->samples.size() % std::size_t(sound->channels) != 0 || sound->frames() <= 0 ||
        sound->frames() > (hv::kMaxSoundSeconds + 1LL) * hv::SoundMixer::kRate) {
      std::abort();
    }
  } else if (std::get<std::string>(decoded).empty()) {
    std::abort();  // a refusal always says why
  }
  return 0;
}
