#pragma once
// An application version text read as one number: major, minor and patch written one after
// another ("1.1.1" -> 111, "1.1" -> 110, "1.2.35" -> 123, "1.10" -> 1100).
#include <cstdint>
#include <optional>
#include <string_view>

namespace hv {

// The first three runs of digits separated by single other characters are major, minor and patch;
// with only two, the patch is 0; a patch keeps only its first digit. An empty text, as in a
// development build, counts as "1.1". None when the text holds no such runs or the number is
// too long to hold.
std::optional<std::int64_t> versionNumber(std::string_view text);

}  // namespace hv
