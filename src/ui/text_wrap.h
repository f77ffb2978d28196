#pragma once
// Breaks a sentence into lines for a text box, keeping a number on the line of the word after it
// ("20 Moves!" never splits into "20" and "Moves!").
#include <functional>
#include <string>
#include <string_view>

namespace hv {

// The width of one line of text as it will be drawn.
using LineWidth = std::function<float(std::string_view line)>;

// `text` with '\n' where its lines break so that none is wider than `width`; a word that begins
// with a digit stays with the next word, and a unit wider than `width` keeps a line of its own.
std::string wrapKeepingNumbers(std::string_view text, float width, const LineWidth& lineWidth);

}  // namespace hv
