#include "ui/number_format.h"

namespace hv {

std::string ToCommaValue(std::string_view text) {
  const std::size_t digitsFrom = (!text.empty() && text.front() == '-') ? 1 : 0;
  std::size_t digitsTo = digitsFrom;
  while (digitsTo < text.size() && text[digitsTo] >= '0' && text[digitsTo] <= '9') ++digitsTo;
  std::string out(text.substr(0, digitsFrom));
  for (std::size_t i = digitsFrom; i < digitsTo; ++i) {
    // A comma goes before every group of three digits that still follows in the run.
    if (i > digitsFrom && (digitsTo - i) % 3 == 0) out += ',';
    out += text[i];
  }
  out += text.substr(digitsTo);
  return out;
}

std::string ToCommaValue(std::int64_t value) {
  return ToCommaValue(std::to_string(value));
}

}  // namespace hv
