#pragma once
// Note names ("C5", "F#4", "Bb3") to frequencies in equal temperament, A4 = 440 Hz.
#include <optional>
#include <string_view>

namespace hv::sfx {

// The frequency of a note name, or nothing when the text is not one.
std::optional<double> noteFrequency(std::string_view name);

}  // namespace hv::sfx
