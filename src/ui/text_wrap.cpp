/*
 * Wraps text greedily: each paragraph is cut into units that must not be split, and units join a
 * line until the next would make it too wide.
 */
#include "ui/text_wrap.h"

#include <cctype>
#include <vector>

namespace hv {
namespace {

bool startsWithDigit(std::string_view word) {
  // The cast matters: std::isdigit is undefined for negative values, which a plain char may hold.
  return !word.empty() && std::isdigit(static_cast<unsigned char>(word.front()));
}

// The words of one paragraph, each number joined with the word after it.
std::vector<std::string> units(std::string_view paragraph) {
  std::vector<std::string> out;
  bool glue = false;
  std::size_t pos = 0;
  while (pos <= paragraph.size()) {
    std::size_t space = paragraph.find(' ', pos);
    if (space == std::string_view::npos) space = paragraph.size();
    const std::string_view word = paragraph.substr(pos, space - pos);
    pos = space + 1;
    // Repeated spaces collapse here, and a number before them still joins the next word.
    if (word.empty()) continue;
    if (glue && !out.empty())
      out.back() += " " + std::string(word);
    else
      out.emplace_back(word);
    // Numbers in a row chain together: "2 3 Moves" is one unit.
    glue = startsWithDigit(word);
  }
  return out;
}

}  // namespace

std::string wrapKeepingNumbers(std::string_view text, float width, const LineWidth& lineWidth) {
  std::string out;
  std::size_t start = 0;
  while (true) {
    const std::size_t end = text.find('\n', start);
    const std::string_view paragraph =
        text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    std::string line;
    for (const std::string& unit : units(paragraph)) {
      std::string candidate = line.empty() ? unit : line + " " + unit;
      // A line's first unit is not measured, so one that is too wide is still placed.
      if (!line.empty() && lineWidth(candidate) > width) {
        out += line + "\n";
        line = unit;
      } else {
        line = std::move(candidate);
      }
    }
    out += line;
    if (end == std::string_view::npos) break;
    // The text's own line breaks are kept, empty lines included.
    out += "\n";
    start = end + 1;
  }
  return out;
}

}  // namespace hv
