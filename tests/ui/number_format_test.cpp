/*
 * ToCommaValue is checked on text and on 64-bit integers, which follow the same rules: digits are
 * grouped in threes from the units, a leading minus stays outside the groups, and text without
 * leading digits comes back unchanged.
 */
#include "ui/number_format.h"

#include <gtest/gtest.h>

namespace hv {
namespace {

TEST(ToCommaValueTest, GroupsTheLeadingDigitsInThrees) {
  struct Case {
    const char* text;
    const char* shown;
  };
  // Digits after the point are not grouped: 12345.6789 becomes 12,345.6789.
  for (const Case c : {Case{"0", "0"}, Case{"999", "999"}, Case{"1000", "1,000"}, Case{"5000", "5,000"},
                       Case{"1234567", "1,234,567"}, Case{"-1234", "-1,234"}, Case{"-1000000", "-1,000,000"},
                       Case{"-12", "-12"}, Case{"12345.6789", "12,345.6789"}, Case{"", ""},
                       Case{"abc", "abc"}, Case{"-", "-"}}) {
    EXPECT_EQ(ToCommaValue(std::string_view(c.text)), c.shown) << c.text;
  }
}

TEST(ToCommaValueTest, NumbersAreShownTheSameWay) {
  EXPECT_EQ(ToCommaValue(std::int64_t{0}), "0");
  EXPECT_EQ(ToCommaValue(std::int64_t{1000}), "1,000");
  EXPECT_EQ(ToCommaValue(std::int64_t{-1000000}), "-1,000,000");
  EXPECT_EQ(ToCommaValue(std::int64_t{987654321}), "987,654,321");
}

}  // namespace
}  // namespace hv
