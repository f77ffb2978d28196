#pragma once
// Words the level texts are built from: an objective that names weeds says WEED plus "s".
#include <string_view>

namespace hv {

inline constexpr std::string_view WEED = "Weed";
inline constexpr std::string_view ROCK = "Rock";

}  // namespace hv
