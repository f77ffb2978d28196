#pragma once
// Sound effects decoded whole for the mixer: RIFF WAVE (whatever SDL reads: PCM, float, ADPCM,
// a-law, mu-law) and Ogg Vorbis, told apart by their first bytes. They come out as 16-bit at the
// mixer's rate with their own channel count (mono stays mono; more than two become stereo).
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <variant>

#include "platform/sdl/sound_mixer.h"

namespace hv {

// What one effect may cost: the bytes of its file, and the seconds of sound it holds.
inline constexpr std::size_t kMaxSoundFileBytes = 16u << 20;
inline constexpr int kMaxSoundSeconds = 60;

// The sound, or a text saying why it cannot be played.
std::variant<PcmSound, std::string> decodeSound(std::span<const std::uint8_t> bytes,
                                                int rate = SoundMixer::kRate);
std::variant<PcmSound, std::string> decodeSoundFile(const std::filesystem::path& file,
                                                    int rate = SoundMixer::kRate);

}  // namespace hv
