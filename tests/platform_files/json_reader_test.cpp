/*
 * Checks the JSON reader at its edges: text it must refuse with a message naming the fault, the
 * nesting depth it still accepts, and the length limit on excerpts. The refusals are one
 * parameterised test fed by a table, so another bad input needs just another row.
 */
#include "platform/json_reader.h"

#include <gtest/gtest.h>

#include <string>

namespace hv {
namespace {

struct BadJson {
  const char* name;
  std::string text;
  const char* errorPart;
};

class JsonReaderRefuses : public testing::TestWithParam<BadJson> {};

TEST_P(JsonReaderRefuses, WithAMessageNamingTheFault) {
  auto read = readJson(GetParam().text);
  EXPECT_FALSE(read.value.has_value());
  EXPECT_NE(read.error.find(GetParam().errorPart), std::string::npos) << read.error;
}

INSTANTIATE_TEST_SUITE_P(Inputs, JsonReaderRefuses,
                         testing::Values(BadJson{"truncated", R"({"lives": 3)", "not valid JSON"},
                                         BadJson{"hugeNumber", R"({"lives": 5e308})", "too large"},
                                         BadJson{"deepNesting",
                                                 std::string(100000, '[') + std::string(100000, ']'),
                                                 "nested deeper"},
                                         BadJson{"empty", "", "not valid JSON"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(JsonReader, ReadsNestingUpToTheLimit) {
  // Exactly kMaxJsonDepth brackets must pass and one more pair must fail, which pins the limit to
  // the level.
  std::string text = std::string(kMaxJsonDepth, '[') + std::string(kMaxJsonDepth, ']');
  EXPECT_TRUE(readJson(text).value.has_value());
  text = "[" + text + "]";
  EXPECT_FALSE(readJson(text).value.has_value());
}

TEST(JsonReader, ExcerptIsBounded) {
  nlohmann::json big = std::string(1000, 'x');
  std::string excerpt = jsonExcerpt(big, 50);
  // The limit counts the kept text alone: 50 characters plus three dots make 53.
  EXPECT_EQ(excerpt.size(), 53u);
  EXPECT_TRUE(excerpt.ends_with("..."));
  EXPECT_EQ(jsonExcerpt(nlohmann::json{{"a", 1}}), R"({"a":1})");
}

}  // namespace
}  // namespace hv
