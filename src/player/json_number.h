#pragma once
// Reading whole numbers out of save files, which older writers may have stored as 5.0.
#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

namespace hv {

// The value as a T when it is a JSON number with a whole value that fits; nullopt otherwise.
template <typename T>
std::optional<T> wholeNumber(const nlohmann::json& value) {
  constexpr auto low = std::numeric_limits<T>::min();
  constexpr auto high = std::numeric_limits<T>::max();
  if (value.is_number_integer()) {
    if (value.is_number_unsigned()) {
      auto v = value.get<std::uint64_t>();
      if (v > static_cast<std::uint64_t>(high)) return std::nullopt;
      return static_cast<T>(v);
    }
    auto v = value.get<std::int64_t>();
    if (v < static_cast<std::int64_t>(low) || v > static_cast<std::int64_t>(high)) return std::nullopt;
    return static_cast<T>(v);
  }
  if (value.is_number_float()) {
    double v = value.get<double>();
    // The bounds are compared as doubles; 2^63 itself does not fit, so the upper test is strict.
    if (!std::isfinite(v) || v != std::floor(v) || v < static_cast<double>(low) ||
        v >= static_cast<double>(high) + 1.0) {
      return std::nullopt;
    }
    return static_cast<T>(v);
  }
  return std::nullopt;
}

}  // namespace hv
