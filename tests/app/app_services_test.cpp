// Start-up's local notifications and rate count, on a headless application (whose notifications
// stay in memory).
#include <gtest/gtest.h>

#include <chrono>

#include <nlohmann/json.hpp>

#include "app/app_context.h"
#include "platform/log.h"
#include "support/temp_dir.h"

namespace hv {
namespace {

// Builds a headless application on a temporary data folder and checks what its constructor alone
// has done: no test here calls AppContext::start() or runs a frame. The files in that folder are
// the input, so a test writes them before it calls the fixture's start(), and then reads
// notifications, lives and rate count from the object returned.
class AppServicesTest : public ::testing::Test {
 protected:
  test::TempDir docs;
  log::Capture logs;

  std::unique_ptr<AppContext> start() {
    return std::make_unique<AppContext>(
        AppOptions{.headless = true,
                   .dataDir = docs.path(),
                   .resourceDir = std::filesystem::path(HARVORA_BUILD_DIR) / "res",
                   .sound = false});
  }

  static int count(AppContext& app, std::string_view type) {
    int n = 0;
    for (const auto& s : app.notify().scheduled()) n += s.type == type;
    return n;
  }
};

TEST_F(AppServicesTest, AStartSchedulesTheFiveRemindersAndNoLivesReminder) {
  auto app = start();
  EXPECT_EQ(count(*app, "retention"), 5);
  EXPECT_EQ(count(*app, "lives"), 0);
}

TEST_F(AppServicesTest, NotificationsSwitchedOffScheduleNothing) {
  test::writeText(docs.path() / "settings_data.json",
                  R"({"sounds": true, "music": true, "notifications": false, "hints": true})");
  auto app = start();
  EXPECT_TRUE(app->notify().scheduled().empty());
}

TEST_F(AppServicesTest, ALifeLeftAtStakeIsSpentAndRenewsTheLivesReminder) {
  const auto now =
      std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
          .count();
  // Five lives and one used ten seconds ago: the start takes that life, leaving 4, and schedules
  // one lives reminder beside the five retention ones.
  test::writeText(docs.path() / "player_data.json",
                  nlohmann::json{{"lives", 5}, {"usedLifeAt", now - 10}}.dump());
  auto app = start();
  EXPECT_EQ(app->player().lives(), 4);
  EXPECT_EQ(count(*app, "lives"), 1);
  EXPECT_EQ(count(*app, "retention"), 5);
}

TEST_F(AppServicesTest, EveryStartIsCountedForTheRatePrompt) {
  // The returned pointer is dropped at once, so the first application is gone before the second is
  // built; the two share only the data folder, through which the count reaches 2.
  start();
  auto app = start();
  EXPECT_EQ(app->rate().sessionCount, 2);
}

}  // namespace
}  // namespace hv
