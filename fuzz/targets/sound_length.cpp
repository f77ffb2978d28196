// A sound file's headers as the silent audio measures a sound's length.
#include "fuzz_support.h"
#include "platform/audio_sound_length.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto& dir = hv::fuzz::scratch("sound_length");
  hv::fuzz::writeFile(dir / "sound", data, size);
  (void)hv::soundLengthMs(dir / "sound");
  return 0;
}
