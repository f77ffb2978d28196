#pragma once
// The play length of a sound file read from its headers, without decoding it: RIFF WAVE,
// Ogg Vorbis, Ogg Opus and FLAC (the formats the sound build writes).
#include <filesystem>
#include <string>
#include <variant>

namespace hv {

// Milliseconds of one pass, or a text saying why the length could not be read.
std::variant<int, std::string> soundLengthMs(const std::filesystem::path& file);

}  // namespace hv
