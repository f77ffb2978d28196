/*
 * Checks when RateModule offers its rating popup, from the number of starts, the highest level
 * won, the time of the last popup and the version already rated. A start is imitated by building a
 * new module on the same documents folder, so whatever must outlast a run has to pass through the
 * file. The clock is moved by hand to test the waiting time to the second.
 */
#include "player/rate_module.h"

#include <gtest/gtest.h>

#include "player_fixture.h"

namespace hv::test {
namespace {

constexpr std::int64_t kVersion = 110;
// Five days of 86400 seconds.
constexpr std::int64_t kDays5 = 432000;

class RateTest : public PlayerTest {
 protected:
  std::filesystem::path rateFile() const { return files.documentsPath(RateModule::fileName); }

  std::unique_ptr<RateModule> startRate(std::int64_t version = kVersion) {
    auto rate = std::make_unique<RateModule>(files, clock);
    rate->init(version);
    return rate;
  }

  // Starts the game `count` times and gives the last start.
  std::unique_ptr<RateModule> startTimes(int count, std::int64_t version = kVersion) {
    // Each module loads what the one before saved, so the session count grows through the file. A
    // count of 0 would return null.
    std::unique_ptr<RateModule> rate;
    for (int i = 0; i < count; ++i) rate = startRate(version);
    return rate;
  }
};

TEST_F(RateTest, AFirstStartWritesTheDefaults) {
  auto rate = startRate();
  EXPECT_EQ(rate->sessionCount, 1);
  EXPECT_EQ(rate->currentLevel, 1);
  EXPECT_EQ(rate->didUserRate, std::nullopt);
  // The rated version and the time of the last popup are left out of the file until they are set.
  EXPECT_EQ(nlohmann::json::parse(readText(rateFile())),
            (nlohmann::json{{"currentLevel", 1}, {"sessionCount", 1}}));
}

TEST_F(RateTest, NeverBeforeTheSixthStart) {
  auto rate = startRate();
  // Level 20 meets the level condition from the first start, so the number of starts alone decides
  // in the loop.
  rate->completedLevel(20);
  for (int start = 2; start <= 6; ++start) {
    rate = startRate();
    EXPECT_EQ(rate->sessionCount, start);
    EXPECT_EQ(rate->shouldShowPopup(), start == 6) << "start " << start;
  }
}

TEST_F(RateTest, NeverBeforeLevelSixteenIsWon) {
  // Six starts meet the session condition, which leaves the level to decide: 15 is too low and 16
  // is enough.
  auto rate = startTimes(6);
  rate->completedLevel(15);
  EXPECT_FALSE(rate->shouldShowPopup());
  rate->completedLevel(3);  // a lower level won keeps the highest
  EXPECT_EQ(rate->currentLevel, 15);
  rate->completedLevel(16);
  EXPECT_TRUE(rate->shouldShowPopup());
  EXPECT_EQ(startRate()->currentLevel, 16);
}

TEST_F(RateTest, ClosingWithoutRatingBringsItBackFiveDaysLater) {
  auto rate = startTimes(6);
  rate->completedLevel(16);
  ASSERT_TRUE(rate->shouldShowPopup());
  rate->logPopup();
  EXPECT_FALSE(rate->shouldShowPopup());
  // One second short of five days the popup stays away; at exactly five days it may return. The
  // restart in between shows that the time was saved, and the last check needs no restart because
  // the clock is read at each question.
  clock.advance(kDays5 - 1);
  rate = startRate();
  EXPECT_FALSE(rate->shouldShowPopup());
  clock.advance(1);
  EXPECT_TRUE(rate->shouldShowPopup());
  EXPECT_TRUE(logs.contains("RATE MOD: "));
}

// Rating sets the session count back to 1, and further starts of the rated version leave it there.
// Each start of version 120 adds one, so its fifth start reaches 1 + 5 = 6, the number the popup
// needs.
TEST_F(RateTest, AfterRatingNotAgainForThisVersionButFromTheFifthStartOfTheNext) {
  auto rate = startTimes(6);
  rate->completedLevel(16);
  rate->userDidRate();
  EXPECT_FALSE(rate->shouldShowPopup());
  EXPECT_TRUE(logs.contains("RATE MOD: User Already Rated"));
  rate = startTimes(10);
  EXPECT_EQ(rate->sessionCount, 1);  // starts of a rated version are not counted
  EXPECT_FALSE(rate->shouldShowPopup());
  for (int start = 1; start <= 5; ++start) {
    rate = startRate(120);
    EXPECT_EQ(rate->shouldShowPopup(), start == 5) << "start " << start << " of the new version";
  }
}

TEST_F(RateTest, AnUnsoundFileIsOneLineKeptAsideAndDefaultsStandIn) {
  // Bad fields fall back to their defaults and the start is then counted: 4 becomes 5, and a
  // refused -3 becomes 1 + 1 = 2. Text that cannot be parsed at all is treated as a first start,
  // so its count stays at 1.
  struct Case {
    std::string text;
    std::string fields;  // named in the log line; empty: not JSON, told by the file reader
    int level, sessions;
  } cases[] = {
      {R"({"currentLevel": "twelve", "sessionCount": 4})", "currentLevel", 1, 5},
      {R"({"currentLevel": 20, "sessionCount": -3, "lastTime": 1.5})", "lastTime, sessionCount", 20, 2},
      {R"([1, 2])", "not a JSON object", 1, 2},
      {R"({"currentLevel": 20, )", "", 1, 1},
  };
  for (const auto& c : cases) {
    logs.clear();
    std::filesystem::remove_all(files.documentsDir());
    std::filesystem::create_directories(files.documentsDir());
    writeText(rateFile(), c.text);
    auto rate = startRate();
    EXPECT_EQ(rate->currentLevel, c.level) << c.text;
    EXPECT_EQ(rate->sessionCount, c.sessions) << c.text;
    // Two bad fields in one file still give a single line, which names both.
    ASSERT_EQ(logs.lines().size(), 1u) << c.text;
    EXPECT_NE(logs.lines()[0].find(rateFile().string()), std::string::npos) << logs.lines()[0];
    if (!c.fields.empty()) {
      EXPECT_NE(logs.lines()[0].find(c.fields), std::string::npos) << logs.lines()[0];
    }
    // The file as found is still there, beside the new one.
    bool kept = false;
    for (const auto& name : fileNames(files.documentsDir()))
      if (name.starts_with("rate_data.json.corrupt")) kept = readText(files.documentsDir() / name) == c.text;
    EXPECT_TRUE(kept) << c.text;
    EXPECT_TRUE(nlohmann::json::parse(readText(rateFile())).is_object());
  }
}

TEST_F(RateTest, AnUnwritableFileIsLoggedAndTheStateStaysInMemory) {
  // Neither reading nor writing can succeed on a folder, so the saves fail while the level in
  // memory still moves on.
  std::filesystem::create_directories(rateFile());  // a directory where the file should be
  auto rate = startRate();
  rate->completedLevel(9);
  EXPECT_EQ(rate->currentLevel, 9);
  EXPECT_FALSE(rate->save());
  EXPECT_TRUE(logs.contains(rateFile().string()));
}

TEST_F(RateTest, TheFileKeepsTheSavedFields) {
  auto rate = startTimes(6);
  rate->completedLevel(16);
  rate->logPopup();
  rate->userDidRate();
  // The six starts show as 1 because userDidRate resets the count, and lastTime is T because the
  // clock was not moved.
  EXPECT_EQ(nlohmann::json::parse(readText(rateFile())),
            (nlohmann::json{
                {"currentLevel", 16}, {"sessionCount", 1}, {"didUserRate", kVersion}, {"lastTime", T}}));
}

}  // namespace
}  // namespace hv::test
