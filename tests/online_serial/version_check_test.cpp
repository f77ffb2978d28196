// The version check against the backend's "Version" objects. These tests run alone: each one
// sets what every client of the backend reads from that class.
#include "player/version_check.h"
#include "online/test_backend.h"
#include "platform/anim/frame_clock.h"
#include "platform/anim/timers.h"
#include "platform/log.h"
#include "platform/services/recording_alerts.h"

namespace hv {
namespace {

// The Version class is shared by every client of the server, so each test starts from an empty
// one, publishes what it needs and removes it again.
class VersionCheckTest : public test::OnlineTest {
 protected:
  // GTEST_SKIP in the base only leaves the base's SetUp, so the skip has to be asked for here;
  // without it admin() would use a null `backend`.
  void SetUp() override {
    OnlineTest::SetUp();
    if (IsSkipped()) return;
    // Parse Server returns 100 objects when no limit is given, so a larger one is asked for to
    // find everything left behind.
    auto [status, all] = admin("GET", "classes/Version?limit=1000");
    ASSERT_EQ(status, 200);
    for (const auto& v : all["results"])
      admin("DELETE", "classes/Version/" + v["objectId"].get<std::string>());
  }
  // GoogleTest runs TearDown after a skipped SetUp too, when there is no backend to clean.
  void TearDown() override {
    if (!backend) return;
    auto [status, all] = admin("GET", "classes/Version?limit=1000");
    for (const auto& v : all["results"])
      admin("DELETE", "classes/Version/" + v["objectId"].get<std::string>());
  }

  // The objects are posted one by one, each after the reply to the last, so they are created in
  // the order of the list. 201 is the status of a created object.
  void publish(const std::vector<std::pair<std::string, std::string>>& versions) {
    for (const auto& [version, status] : versions) {
      auto [code, body] = admin("POST", "classes/Version", {{"version", version}, {"status", status}});
      ASSERT_EQ(code, 201) << body.dump();
    }
  }

  // Checks and waits until the check's fetch has been answered.
  void check(VersionCheck& versions, std::int64_t installed) {
    // The wait watches the queue of the fixture's `parse`, so this helper suits only a
    // VersionCheck built on that client.
    versions.check(installed);
    EXPECT_TRUE(test::pumpUntil(net, [&] { return parse.requestQueue().empty(); }));
  }

  // Time stands still unless a test moves clock.now, and a timer fires only in timers.update().
  // The clock, timers, alerts and indicator come before `versions`, which is given them when it is
  // constructed.
  FrameClock clock;
  Timers timers{clock};
  RecordingAlerts alerts;
  RecordingActivityIndicator indicator;
  int storePages = 0;
  VersionCheck versions{{.parse = parse,
                         .alerts = alerts,
                         .timers = timers,
                         .openStorePage = [this] { ++storePages; },
                         .indicator = &indicator}};
};

TEST_F(VersionCheckTest, ANewerCurrentVersionRecommendsAndAnOlderMinimumDoesNotRequire) {
  // The results fit versions compared by their digits, 1.2.0 as 120 and 1.0.0 as 100. With 110
  // installed, 120 is newer and brings the recommendation, while the minimum of 100 is already
  // met.
  publish({{"1.2.0", "current_version"}, {"1.0.0", "minimum_version"}});
  check(versions, 110);
  ASSERT_EQ(alerts.calls().size(), 1u);
  EXPECT_EQ(alerts.calls()[0].title, "Update Recommended");
  EXPECT_EQ(alerts.calls()[0].message, "A new version of the game is available. Would you like to update?");
  EXPECT_EQ(alerts.calls()[0].buttons, (std::vector<std::string>{"Cancel", "Update Now"}));
  // Presses button 1, "Update Now", of alert 0.
  alerts.answer(0, 1);
  EXPECT_EQ(storePages, 1);
  check(versions, 110);  // a resume: asked already in this run
  EXPECT_EQ(alerts.calls().size(), 1u);
}

TEST_F(VersionCheckTest, ARequiredUpdateComesBackTwoSecondsAfterEveryUpdate) {
  publish({{"1.2.0", "minimum_version"}});
  check(versions, 111);
  for (std::size_t round = 0; round < 3; ++round) {
    ASSERT_EQ(alerts.calls().size(), round + 1);
    const auto& alert = alerts.calls()[round];
    EXPECT_EQ(alert.title, "Update Required");
    EXPECT_EQ(alert.message,
              "The current version of the game is out of date. Please go to the store and update");
    EXPECT_EQ(alert.buttons, (std::vector<std::string>{"Update"}));
    alerts.answer(round, 0);
    EXPECT_TRUE(indicator.isShowing());
    EXPECT_EQ(storePages, int(round) + 1);
    // 1990 ms is just short of the two seconds and must bring nothing; 20 more make 2010 and the
    // alert is due. The assertion at the top of the next round is what sees it.
    clock.now += 1990;
    timers.update();
    EXPECT_EQ(alerts.calls().size(), round + 1);
    clock.now += 20;
    timers.update();
  }
}

TEST_F(VersionCheckTest, AMinimumAfterAnOlderCurrentStillRequiresAndTheCurrentVersionOnlyLogs) {
  // Installed is 120, below both 130 and the minimum of 125. The unreadable entry must be passed
  // over without ending the search, and the requirement must win over the recommendation that
  // comes first in the list.
  publish({{"1.3.0", "current_version"}, {"junk", "minimum_version"}, {"1.2.5", "minimum_version"}});
  check(versions, 120);
  ASSERT_EQ(alerts.calls().size(), 1u);
  EXPECT_EQ(alerts.calls()[0].title, "Update Required");

  // A new object, because the first has already asked in this run. At 130 the current version is
  // matched and the minimum is met, so only the log line is left, and neither a store page nor an
  // indicator is needed.
  VersionCheck upToDate{{.parse = parse, .alerts = alerts, .timers = timers}};
  log::Capture captured;
  check(upToDate, 130);
  EXPECT_EQ(alerts.calls().size(), 1u);
  EXPECT_TRUE(captured.contains("VERSION CHECK: This is the current version available."));
}

TEST_F(VersionCheckTest, AFailedFetchDoesNothingAndTheNextCheckTriesAgain) {
  publish({{"2.0.0", "current_version"}});
  ParseClient down(net);
  ASSERT_TRUE(down.init({.baseUrl = "http://127.0.0.1:9/1/", .appId = "x", .apiKey = "y"}));
  VersionCheck offline{{.parse = down, .alerts = alerts, .timers = timers}};
  // Not the check() helper, which would watch the queue of the wrong client. The failed fetch must
  // leave hasAsked() false, or the player would not be asked later in the run.
  offline.check(110);
  EXPECT_TRUE(test::pumpUntil(net, [&] { return down.requestQueue().empty(); }));
  EXPECT_TRUE(alerts.calls().empty());
  EXPECT_FALSE(offline.hasAsked());
  check(versions, 110);
  EXPECT_EQ(alerts.calls().size(), 1u);
}

}  // namespace
}  // namespace hv
