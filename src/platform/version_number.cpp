/*
 * Turns a version text into an integer by joining its digit runs as text and parsing the result.
 */
#include "platform/version_number.h"

#include <charconv>
#include <regex>
#include <string>

namespace hv {

std::optional<std::int64_t> versionNumber(std::string_view text) {
  const std::string version = text.empty() ? std::string("1.1") : std::string(text);
  static const std::regex threeRuns(R"((\d+)\D(\d+)\D(\d+))");
  static const std::regex twoRuns(R"((\d+)\D(\d+))");
  std::smatch match;
  std::string digits;
  // Tried first, because twoRuns would also match "1.2.35" and lose the patch. The search is not
  // anchored, so a prefix as in "v1.2.3" is skipped.
  if (std::regex_search(version, match, threeRuns)) {
    digits = match.str(1) + match.str(2) + match.str(3).substr(0, 1);
  } else if (std::regex_search(version, match, twoRuns)) {
    digits = match.str(1) + match.str(2) + "0";
  } else {
    return std::nullopt;
  }
  std::int64_t number = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
  if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  return number;
}

}  // namespace hv
