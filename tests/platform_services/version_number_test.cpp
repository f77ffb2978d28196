/*
 * Pins how versionNumber turns version text into one integer: the first three runs of digits are
 * joined, a missing third run counts as 0, and text that gives no usable number yields nullopt.
 */
#include "platform/version_number.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace hv {
namespace {

struct VersionCase {
  std::string text;
  std::optional<std::int64_t> expected;
};

TEST(VersionNumber, ReadsRunsOfDigits) {
  // "1.10" joins 1, 10 and the filled-in 0 into 1100, while "1.2.35" keeps one digit of its third
  // run.
  const std::vector<VersionCase> cases = {
      {"1.1.1", 111},
      {"1.1", 110},
      {"1.2.35", 123},
      {"", 110},
      {"1.10", 1100},
      {"2.0.0", 200},
      {"1.1.0", 110},
      {"10.2.3", 1023},
      {"v1.2.3", 123},
      {"1.2.3-beta4", 123},
      {"1-2-3", 123},
      {"1.2 (build 77)", 120},
      {"3.0.10.4", 301},
      {"release", std::nullopt},
      {"7", std::nullopt},
      {"1..2", std::nullopt},
      {"99999999999999999999.1", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(versionNumber(c.text), c.expected) << "text \"" << c.text << "\"";
}

TEST(VersionNumber, LaterReleasesOfOneLineCompareGreater) {
  EXPECT_LT(*versionNumber("1.1"), *versionNumber("1.1.1"));
  EXPECT_LT(*versionNumber("1.1.9"), *versionNumber("1.2"));
  EXPECT_LT(*versionNumber("1.9"), *versionNumber("2.0.0"));
}

}  // namespace
}  // namespace hv
