// The way a run starts, headless: the launch picture, the splash and its logins, where the splash
// leads, and what a resume, a notification and an escaped error do.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "app/app_context.h"
#include "game/game_scene.h"
#include "platform/log.h"
#include "platform/services/url_services.h"
#include "shell/login_popup.h"
#include "shell/splash_screen.h"
#include "support/temp_dir.h"
#include "ui/sprite_sheets.h"

namespace hv {
namespace {

// Plays whole start-ups by hand, from the launch picture to the splash and on to level 1 or the
// map. Time passes only as frames are run, at this constant's sixtieth of a second each. Logins go
// to a recording account that keeps their callbacks, and a test answers one by calling its
// callback or leaves it unanswered. The device clock, which tells how long the player was away,
// moves only when a test advances it. Saved files, the account and its logged-in flag must be in
// place before start(), which hands them to the application.
constexpr double kFrameMs = 1000.0 / 60;

class AppStartupTest : public ::testing::Test {
 protected:
  test::TempDir docs;
  log::Capture logs;
  // Shared with the application, so a test can count the logins asked for and answer them while
  // the application goes on using the same object.
  std::shared_ptr<RecordingAccount> account = std::make_shared<RecordingAccount>();
  std::shared_ptr<ManualDeviceClock> clock = std::make_shared<ManualDeviceClock>(
      std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
          .count());
  std::unique_ptr<AppContext> app;

  void start(ServiceConfig services = {}, std::optional<nlohmann::json> launchNotification = {}) {
    app = std::make_unique<AppContext>(
        AppOptions{.headless = true,
                   .dataDir = docs.path(),
                   .resourceDir = std::filesystem::path(HARVORA_BUILD_DIR) / "res",
                   .sound = false,
                   .services = std::move(services),
                   .account = account,
                   .deviceClock = clock,
                   .launchNotification = std::move(launchNotification)});
    app->start();
  }
  // Counts frames rather than real time and rounds up: 110 ms is 6.6 frames, so 7 are run. A wait
  // may therefore overshoot by up to a frame, which is why the tests keep margins around each
  // deadline.
  void runMs(double ms) {
    for (double t = 0; t < ms; t += kFrameMs) app->runtime().frame();
  }
  // The launch picture's time and the change of scene: the splash stands.
  void toSplash() {
    runMs(AppContext::kLaunchMs + 100);
    ASSERT_EQ(scene(), "SplashScreen");
  }
  std::string scene() { return app->runtime().scenes().currentName(); }
  // Call it only while the splash is the current scene: a cast to a reference throws std::bad_cast
  // on any other. The reference goes stale once the scene changes, so the tests ask again each
  // time.
  SplashScreen& splash() { return dynamic_cast<SplashScreen&>(*app->runtime().scenes().current()); }
  int levelShown() {
    auto* game = dynamic_cast<GameScene*>(app->runtime().scenes().current());
    return game ? game->levelNumber() : 0;
  }
  void saveScores(const nlohmann::json& scores) {
    test::writeText(docs.path() / "score_data.json", scores.dump());
  }
  // With this file the splash asks for a Facebook login after kLoginDelayMs; without it, it asks
  // for the device account's login as soon as it stands.
  void saveFacebookLogin() {
    test::writeText(docs.path() / "facebook_data.json", R"({"fb_sessionExpiry": 1900000000})");
  }
};

TEST_F(AppStartupTest, AFirstStartGoesFromTheLaunchPictureThroughTheSplashIntoLevelOne) {
  start();
  runMs(100);
  EXPECT_NE(app->runtime().stage().findByName("launch_picture"), nullptr);
  EXPECT_TRUE(scene().empty()) << "nothing but the launch picture for the first half second";
  toSplash();
  EXPECT_EQ(app->runtime().stage().findByName("launch_picture"), splash().view().findByName("launch_picture"))
      << "the splash took the picture over; the launch's own is gone";
  EXPECT_TRUE(splash().indicator().isRunning());
  EXPECT_EQ(app->runtime().display().sheetsInUse(), menuSheets())
      << "the splash and its login draw from the menus' sheet; level 1's decode once it has gone";
  ASSERT_EQ(account->tempLogins.size(), 1u) << "no saved login: the device's account logs in";
  EXPECT_TRUE(account->facebookLogins.empty());
  account->tempLogins[0]();
  runMs(1200);
  // The welcome popup asks first; declined, a new player starts in level 1, not on the map.
  auto* welcome = dynamic_cast<LoginPopup*>(splash().view().findByName("LoginPopup"));
  ASSERT_NE(welcome, nullptr) << "a first start shows the welcome popup";
  EXPECT_EQ(scene(), "SplashScreen");
  // The welcome popup is walked through in order: "next" twice, then "no thanks". The handlers are
  // called directly, without touches, so no frame passes between the presses.
  for (Button* b : {&welcome->nextButton(), &welcome->nextButton(), &welcome->noThanksButton()})
    b->onRelease(*b);
  runMs(LoginPopup::kDeclineMs + 200);
  EXPECT_EQ(levelShown(), 1) << "a new player starts in level 1, not on the map";
  EXPECT_TRUE(std::filesystem::exists(docs.path() / "score_data.json")) << "the empty table is saved";
}

TEST_F(AppStartupTest, AReturningPlayerWithoutASavedLoginWaitsFourSecondsOnTheSplash) {
  saveScores({1200, 900});
  start();
  toSplash();
  EXPECT_EQ(app->runtime().display().sheetsInUse(), menuSheets()) << "the map comes next";
  ASSERT_EQ(account->tempLogins.size(), 1u);
  account->tempLogins[0]();
  // The login has already been answered, yet the splash must stay its full time. The first wait
  // stops 200 ms short of the limit and the next 400 ms end 200 ms past it.
  runMs(SplashScreen::kReturningPlayerMs - 200);
  EXPECT_EQ(scene(), "SplashScreen");
  EXPECT_TRUE(splash().indicator().isRunning());
  runMs(400);
  EXPECT_EQ(scene(), "LevelSelectScene");
}

TEST_F(AppStartupTest, ASavedLoginThatNeverAnswersOffersConnectAndPlayOfflineAfterThirtySeconds) {
  saveScores({1200});
  saveFacebookLogin();
  start();
  toSplash();
  EXPECT_TRUE(account->tempLogins.empty());
  runMs(SplashScreen::kLoginDelayMs + 50);
  ASSERT_EQ(account->facebookLogins.size(), 1u);
  EXPECT_FALSE(splash().connectButton().isVisible);
  // The login was asked for at most about 50 ms ago, so this wait ends about a second before the
  // timeout, and the second that follows carries it just past.
  runMs(SplashScreen::kLoginTimeoutMs - 1000);
  EXPECT_FALSE(splash().connectButton().isVisible) << "still waiting at 29 s";
  runMs(1000);
  EXPECT_TRUE(splash().connectButton().isVisible);
  EXPECT_TRUE(splash().playOfflineButton().isVisible);
  EXPECT_FALSE(splash().indicator().isRunning());

  // The answer that comes after the timeout decides nothing.
  account->facebookLogins[0].success();
  runMs(200);
  EXPECT_EQ(scene(), "SplashScreen");

  // "Connect" tries again; this time the login answers and the splash gives way to the map.
  splash().connectButton().onRelease(splash().connectButton());
  EXPECT_FALSE(splash().playOfflineButton().isVisible);
  runMs(SplashScreen::kLoginDelayMs + 50);
  // The account appends each request, so the late answer above went to entry 0 and the second try
  // is entry 1.
  ASSERT_EQ(account->facebookLogins.size(), 2u);
  account->facebookLogins[1].success();
  runMs(200);
  EXPECT_EQ(scene(), "LevelSelectScene");
}

TEST_F(AppStartupTest, AFailedLoginLeavesTheChoiceAndPlayOfflineGoesOn) {
  saveFacebookLogin();
  start();
  toSplash();
  runMs(SplashScreen::kLoginDelayMs + 50);
  ASSERT_EQ(account->facebookLogins.size(), 1u);
  account->facebookLogins[0].failure();
  // The choice shows as soon as the failure callback returns; no frame is run in between.
  EXPECT_TRUE(splash().playOfflineButton().isVisible);
  splash().playOfflineButton().onRelease(splash().playOfflineButton());
  runMs(200);
  EXPECT_EQ(levelShown(), 1) << "no best score yet: level 1";
}

TEST_F(AppStartupTest, AResumeLogsInAgainOnlyAfterFiveMinutesAwayAndOnlyAFacebookPlayer) {
  struct Case {
    std::int64_t away;
    bool loggedIn;
    std::size_t logins;
  };
  // The limit is tried from both sides: 299 s away asks for no login and 300 s asks for one. An
  // hour away asks for none when the player was not logged in.
  for (const Case& c : {Case{299, true, 0}, Case{300, true, 1}, Case{3600, false, 0}}) {
    // A new account for each case starts the login and gift counts at zero. It is set up before
    // start(), because the application takes the account it finds there.
    account = std::make_shared<RecordingAccount>();
    account->loggedIn = c.loggedIn;
    start();
    // Short enough that the launch picture still stands: the splash and its own login have not
    // begun, so the logins counted come from the resume alone.
    runMs(100);
    app->runtime().sendSystemEvent(SystemEvent::Suspend);
    // The clock is not set back between cases, so it runs 299, 599 and 4199 s ahead in turn. That
    // does no harm, as what counts is the time between the suspend and the resume.
    clock->advance(c.away);
    app->runtime().sendSystemEvent(SystemEvent::Resume);
    EXPECT_EQ(account->facebookLogins.size(), c.logins) << c.away << " s away, logged in " << c.loggedIn;
    // A logged-in player's gifts are checked at every resume while no login step runs.
    EXPECT_EQ(account->giftChecks, c.loggedIn ? 1 : 0);
    app.reset();
  }
}

TEST_F(AppStartupTest, ANotificationChecksGiftsAndCanOpenTheStorePage) {
  account->loggedIn = true;
  start({.storePageUrl = "https://store.example/harvora"}, nlohmann::json{{"appstore", true}});
  auto& urls = dynamic_cast<RecordingUrlServices&>(app->urls());
  ASSERT_EQ(urls.urls.size(), 1u) << "launched from a notification for the store";
  app->handleNotification({{"appstore", false}});
  EXPECT_EQ(urls.urls.size(), 1u);
  // One check in all, although the launch notification came before this one.
  EXPECT_EQ(account->giftChecks, 1);
  app->handleNotification({{"appstore", true}});
  EXPECT_EQ(urls.urls.size(), 2u);
  EXPECT_EQ(urls.urls.back(), "https://store.example/harvora");
}

TEST_F(AppStartupTest, AnEscapedErrorIsReportedAndTheGameGoesOn) {
  start();
  std::string reported;
  app->reportException = [&](const std::string& message, const std::filesystem::path&) {
    reported = message;
  };
  // The error is thrown inside a frame, while the launch picture still stands. The frame has to
  // catch it: one that got out would end runMs() and fail the test before the splash came.
  app->runtime().timers().after(10, [] { throw std::runtime_error("the gnome ate the board"); });
  runMs(AppContext::kLaunchMs + 100);
  EXPECT_TRUE(logs.contains("Handling the unhandled error >>> the gnome ate the board"));
  EXPECT_EQ(reported, "the gnome ate the board");
  EXPECT_EQ(scene(), "SplashScreen") << "the start-up went on after the error";
}

}  // namespace
}  // namespace hv
