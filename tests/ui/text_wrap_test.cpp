// Breaking a sentence into lines: greedy by words, a number stays with the word after it.
#include "ui/text_wrap.h"

#include <gtest/gtest.h>

#include <string>

namespace hv {
namespace {

struct WrapCase {
  std::string text;
  float width;  // in characters: each character is one unit wide here
  std::string lines;
};

class TextWrapTest : public ::testing::TestWithParam<WrapCase> {};

TEST_P(TextWrapTest, BreaksAtSpacesKeepingNumbersWithTheirNouns) {
  const auto& c = GetParam();
  const auto chars = [](std::string_view line) { return float(line.size()); };
  EXPECT_EQ(wrapKeepingNumbers(c.text, c.width, chars), c.lines);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TextWrapTest,
    ::testing::Values(
        // "Score 8,000 Points in 20" fits 24, yet the 20 goes down with its Moves.
        WrapCase{"Score 8,000 Points in 20 Moves!", 24, "Score 8,000 Points in\n20 Moves!"},
        WrapCase{"Score 8,000 Points in 20 Moves!", 40, "Score 8,000 Points in 20 Moves!"},
        // "Score 8,000" would fit 11; the number keeps to "Points".
        WrapCase{"Score 8,000 Points in 20 Moves!", 12, "Score\n8,000 Points\nin 20 Moves!"},
        // A unit wider than the box keeps a line of its own.
        WrapCase{"Dig up 3 Buried Rororos", 6, "Dig up\n3 Buried\nRororos"},
        WrapCase{"Clear 12 Mud\nin 20 Moves!", 30, "Clear 12 Mud\nin 20 Moves!"},
        WrapCase{"Move  it", 10, "Move it"}, WrapCase{"", 10, ""}));

}  // namespace
}  // namespace hv
