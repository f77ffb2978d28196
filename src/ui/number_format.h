#pragma once
// Numbers as the player reads them: thousands separated by commas (5000 -> "5,000").
#include <cstdint>
#include <string>
#include <string_view>

namespace hv {

// Groups the leading digits (after an optional minus sign) in threes; a fraction keeps its
// decimals unseparated, and text that does not begin with a number comes back unchanged.
std::string ToCommaValue(std::string_view text);
std::string ToCommaValue(std::int64_t value);

}  // namespace hv
