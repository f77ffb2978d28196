// The Facebook login against the real backend and the graph stand-in: the browser step through
// the loopback listener, the first login of a new player, the second device, the merge's limits,
// the permission declined twice, the logout and the next start, pushes on both phones.
#include "online/graph_standin.h"
#include "online/test_backend.h"
#include "online/user_module.h"
#include "platform/services/recording_alerts.h"
#include "platform/services/social_service.h"
#include "player/score_table.h"
#include "support/temp_dir.h"

namespace hv {
namespace {

// Both clocks handed to the social service come from here, and the expiry check in the first test
// compares against it too, so stored expiries and test values share one time base.
std::int64_t wallSeconds() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// A test makes a Device, calls start(), then tempLogin(), then facebookLogin(). Nothing moves by
// itself: requests and the browser step advance only while pump() runs, so whatever a test reads
// back must come after a pump() or settle().
class FacebookLoginTest : public test::OnlineTest {
 protected:
  void SetUp() override {
    OnlineTest::SetUp();
    // A skip in the base SetUp() only leaves that function, so without this check the rest of this
    // one would still run in a test already skipped.
    if (IsSkipped()) return;
    if (!test::graphUrl()) GTEST_SKIP() << test::kNoGraph;
  }

  // One device of a player: its files, its balances, what it played and showed; each start()
  // makes a new client, social service and account, as a new run of the game does.
  struct Device {
    // start() hands out lambdas that hold a reference to the Device, so it must stay at the same
    // address and outlive its user and social service.
    explicit Device(std::string platform = "iPhone OS") { info.platformName = std::move(platform); }
    test::TempDir dir{"device"};
    // Reads dir, so dir has to stay declared above it.
    Files files{{.resourceDir = dir.path(), .documentsDir = dir.path(), .temporaryDir = dir.path() / "tmp"}};
    DeviceInfo info{.model = "iPhone", .platformVersion = "7.1", .deviceId = test::uniqueName("device")};
    // The starting balance behind the sums below: 20 plus the 40 of a first login gives 60.
    int gems = 20, tokens = 0;
    bool notifications = true;
    std::vector<std::string> sounds;
    RecordingAlerts alerts;
    // Left empty, the login page is cancelled, which the cancel test relies on.
    std::string pickAtBrowser;  // the player the person picks on the login page
    std::vector<std::string> opened;
    std::optional<std::string> pushPlayerId;  // Android: what the push service names this device
    // The order of these three matters: members are destroyed in reverse, so the user goes first,
    // then the social service, then the client that the user was built on.
    std::unique_ptr<ParseClient> client;
    std::unique_ptr<GraphSocialService> social;
    std::unique_ptr<UserModule> user;
  };

  // Files, balances, sounds and opened pages stay in the Device across calls, so a second start()
  // meets what the earlier run saved. A test that counts sounds after a restart has to clear them
  // itself.
  void start(Device& d) {
    // The old user and social service go before the client is replaced, since the user was given a
    // reference to that client.
    d.user.reset();
    d.social.reset();
    d.client = std::make_unique<ParseClient>(net);
    ASSERT_TRUE(d.client->init(settings()));
    d.social = std::make_unique<GraphSocialService>(
        net, GraphSocialService::Options{.graphUrl = *test::graphUrl(),
                                         .openUrl =
                                             [this, &d](const std::string& url) {
                                               // Runs each time the service opens a page, so
                                               // opened.size() counts the login pages. The pick is
                                               // read at that moment, not when start() is called.
                                               d.opened.push_back(url);
                                               test::browse(net, url, d.pickAtBrowser);
                                               return true;
                                             },
                                         .nowMs = [] { return double(wallSeconds()) * 1000; },
                                         .nowSeconds = wallSeconds});
    // The balance hooks read and write the Device's own numbers at each call, so a test may change
    // gems or tokens after start() and the module sees the new value.
    UserModule::Context context{.parse = *d.client,
                                .files = d.files,
                                .device = d.info,
                                .currency = [&d] { return d.gems; },
                                .tokens = [&d] { return d.tokens; },
                                .social = d.social.get(),
                                .socialAppId = "100000000000001",
                                .alerts = &d.alerts,
                                .playSound = [&d](std::string_view id) { d.sounds.emplace_back(id); },
                                .addCurrency = [&d](int gems) { d.gems += gems; },
                                .setCurrency = [&d](int gems) { d.gems = gems; },
                                .setTokens = [&d](int count) { d.tokens = count; },
                                .notificationsOn = [&d] { return d.notifications; }};
    // Decided once per start(): a test that sets the id later must call start() again. Without the
    // id the hook stays empty, which stands for a phone with no push service; with it, the answer
    // comes inside the call itself.
    if (d.pushPlayerId)
      context.pushPlayerId = [&d](std::function<void(std::string)> answer) { answer(*d.pushPlayerId); };
    d.user = std::make_unique<UserModule>(std::move(context));
    d.user->registerForPush();
  }

  // Tests the condition before polling, so one that already holds returns true with no traffic. On
  // timeout it returns false and leaves it to the caller to judge. Only the given device's social
  // service is polled; a second device's login would stand still meanwhile.
  bool pump(Device& d, const std::function<bool()>& done, int timeoutMs = 30000) {
    // The steady clock keeps the limit right even if the system time is changed during a run.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done()) {
      if (std::chrono::steady_clock::now() > end) return false;
      net.poll();
      d.social->poll();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
  }
  // A callback can come while other requests are still queued. Waiting for an empty queue lets a
  // test read the backend's records straight afterwards.
  void settle(Device& d) {
    EXPECT_TRUE(pump(d, [&] { return d.client->requestQueue().empty(); }));
  }

  // Logs in the device's own user, the state the game is in before anyone uses Facebook. The queue
  // is drained so that later checks on it start from empty.
  void tempLogin(Device& d) {
    bool done = false;
    d.user->doTempParseLogin([&] { done = true; });
    ASSERT_TRUE(pump(d, [&] { return done; }));
    settle(d);
    ASSERT_TRUE(d.user->isLoggedInTemp());
  }

  // "success", "failure", or "none" when neither came within the time.
  std::string facebookLogin(Device& d) {
    // Counters instead of flags, so that a second answer arriving during settle() is caught by the
    // check below.
    int success = 0, failure = 0;
    d.user->LoginToFacebook([&] { ++success; }, [&] { ++failure; });
    // The result is not needed: after a timeout both counters are still 0 and the answer becomes
    // "none".
    pump(d, [&] { return success + failure > 0; });
    settle(d);
    EXPECT_LE(success + failure, 1) << "one answer only";
    return success ? "success" : failure ? "failure" : "none";
  }

  // admin() gives a status and a body; only the body is kept here, so a test that cares about a
  // missing user must look at the status itself, as the 404 check does.
  nlohmann::json record(const std::string& id) { return admin("GET", "users/" + id).second; }
  // Reads the table from the device's files, not from the module, so it proves the merge was
  // saved. With no table the result is an empty list.
  std::vector<std::int64_t> scores(Device& d) {
    return ScoreTable::load(d.files).value_or(ScoreTable{}).scores();
  }
};

TEST_F(FacebookLoginTest, AFirstLoginLinksTheDeviceUserAndGivesFortyGemsOnce) {
  auto friendOf = test::addGraphPlayer("Bo");
  auto ada = test::addGraphPlayer("Ada", {friendOf.id});
  // Bo plays already: a backend user with that identity.
  auto bo = waitFor([&](auto cb) {
    return parse.loginUser(
        {{"authData", {{"facebook", {{"id", friendOf.id}, {"access_token", friendOf.token}}}}}}, cb);
  });
  ASSERT_FALSE(bo.failed()) << bo.error.value_or("");
  const std::string boUser = bo.response->value("objectId", "");
  // The friend entry checked near the end of the test must show this name and these scores.
  admin("PUT", "users/" + boUser, {{"facebookID", friendOf.id}, {"name", "Bo"}, {"scores", {300, 200}}});

  Device device;
  // Saved before the login, so that the scores expected in the backend record can only have come
  // from the device.
  ScoreTable({1500, 800}).save(device.files);
  device.pickAtBrowser = ada.id;
  start(device);
  tempLogin(device);
  const std::string deviceUser = *device.user->userID();

  EXPECT_EQ(facebookLogin(device), "success");
  EXPECT_TRUE(device.user->isLoggedIn());
  ASSERT_EQ(device.opened.size(), 1u) << "the browser opened once";
  EXPECT_EQ(test::queryValue(device.opened[0], "client_id"), "100000000000001");
  EXPECT_EQ(device.user->userID(), deviceUser) << "the device user became the player's";
  EXPECT_EQ(device.user->fbUserID(), ada.id);
  EXPECT_EQ(device.user->name(), "Ada");
  // 20 at the start plus 40 for the first login.
  EXPECT_EQ(device.gems, 60);
  EXPECT_EQ(device.sounds, (std::vector<std::string>{"gem"}));

  const auto stored = record(deviceUser);
  EXPECT_EQ(stored["facebookID"], ada.id);
  EXPECT_EQ(stored["name"], "Ada");
  EXPECT_EQ(stored["email"], ada.email);
  EXPECT_EQ(stored["devices"], nlohmann::json::array({device.info.deviceId}));
  EXPECT_EQ(stored["scores"], (nlohmann::json{1500, 800}));
  // The stored balance already includes the 40; a record still at 20 would hand the old balance to
  // the next device.
  EXPECT_EQ(stored["currency"], 60);
  EXPECT_EQ(stored["authData"]["facebook"]["id"], ada.id);

  ASSERT_EQ(device.user->appFriends().size(), 1u);
  const AppFriend& f = device.user->appFriends()[0];
  EXPECT_EQ(f.userID, boUser);
  EXPECT_EQ(f.fbID, friendOf.id);
  EXPECT_EQ(f.name, "Bo");
  EXPECT_EQ(f.scores, (std::vector<std::int64_t>{300, 200}));

  // Only the expiry is kept on the device, never the token.
  const auto saved = device.files.load(UserModule::facebookFileName);
  ASSERT_TRUE(saved && saved->is_object());
  EXPECT_EQ(saved->size(), 1u);
  EXPECT_GT(saved->value("fb_sessionExpiry", std::int64_t(0)), wallSeconds());

  // The promotion is the backend's: a record that lost its Facebook id gets no second 40.
  admin("PUT", "users/" + deviceUser, {{"facebookID", {{"__op", "Delete"}}}});
  // A new run with the same files and 60 gems. The sounds are emptied first, so that one more
  // "gem" would show a second gift.
  start(device);
  device.sounds.clear();
  EXPECT_EQ(facebookLogin(device), "success");
  EXPECT_EQ(device.gems, 60);
  EXPECT_TRUE(device.sounds.empty());
}

TEST_F(FacebookLoginTest, ASecondDeviceTakesTheBalancesMergesTheScoresAndIsAddedToTheDevices) {
  auto ada = test::addGraphPlayer("Ada");
  Device first;
  first.pickAtBrowser = ada.id;
  start(first);
  tempLogin(first);
  ASSERT_EQ(facebookLogin(first), "success");
  const std::string userId = *first.user->userID();
  // What the first device and the backend made of the record since.
  admin("PUT", "users/" + userId, {{"scores", {900, 500, 700}}, {"currency", 75}, {"tokens", 7}});

  Device second;
  second.pickAtBrowser = ada.id;
  // Differs from the 75 in the record, so the check can tell taking the balance (75) from keeping
  // the device's (3) or adding both (78).
  second.gems = 3;
  ScoreTable({1200}).save(second.files);
  start(second);
  tempLogin(second);
  const std::string secondDeviceUser = *second.user->userID();
  // Without two distinct users the check that the login switched to the identity's user would
  // prove nothing.
  ASSERT_NE(secondDeviceUser, userId);

  EXPECT_EQ(facebookLogin(second), "success");
  EXPECT_EQ(second.user->userID(), userId) << "the identity's user, not the device's own";
  EXPECT_EQ(second.gems, 75);
  EXPECT_EQ(second.tokens, 7);
  EXPECT_TRUE(second.sounds.empty()) << "no login gems on another device";
  // 1200 against 900 keeps 1200; none against 500 and 700 takes them.
  EXPECT_EQ(scores(second), (std::vector<std::int64_t>{1200, 500, 700}));
  const auto stored = record(userId);
  EXPECT_EQ(stored["scores"], (nlohmann::json{1200, 500, 700}));
  // The order counts: the new device is appended after the one that was there.
  EXPECT_EQ(stored["devices"], (nlohmann::json{first.info.deviceId, second.info.deviceId}));
  EXPECT_EQ(stored["currency"], 75);
  EXPECT_EQ(admin("GET", "users/" + secondDeviceUser).first, 404) << "the second device's own user is gone";
}

TEST_F(FacebookLoginTest, TheMergeStopsWhereNeitherSideHasALevelAndNeverPassesLevel300) {
  struct Case {
    const char* what;
    nlohmann::json online;
    std::vector<std::int64_t> local;
    std::size_t expectedLength;
  };
  nlohmann::json long_ = nlohmann::json::array();
  for (int i = 0; i < 310; ++i) long_.push_back(100 + i);
  // Traced by level: {100, null, 300} with nothing local keeps 100, finds no score for level 2 on
  // either side and stops, so the 300 is dropped. {100} against {50, 60, 70} gives {100, 60, 70}.
  // The 310 scores run from 100 to 409 and are cut after 300, so the last one kept, at index 299,
  // is 399.
  const std::vector<Case> cases = {
      {"a level neither has ends it", {100, nullptr, 300}, {}, 1},
      {"the device's own levels stay", {100}, {50, 60, 70}, 3},
      {"never past level 300", long_, {}, 300},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto player = test::addGraphPlayer("Cy");
    Device device;
    device.pickAtBrowser = player.id;
    start(device);
    tempLogin(device);
    // The first login only makes the backend user. The scores of the case are then written on both
    // sides, and the login after the restart does the merge under test.
    ASSERT_EQ(facebookLogin(device), "success");
    admin("PUT", "users/" + *device.user->userID(), {{"scores", c.online}});
    ScoreTable(c.local).save(device.files);
    start(device);
    ASSERT_EQ(facebookLogin(device), "success");
    const auto merged = scores(device);
    ASSERT_EQ(merged.size(), c.expectedLength);
    // Holds in each case, because the first online score is 100 and the only local rival is 50.
    EXPECT_EQ(merged[0], 100);
    if (c.expectedLength == 300) {
      EXPECT_EQ(merged[299], 399);
    }
  }
}

TEST_F(FacebookLoginTest, FriendsDeclinedTwiceFailTheLogin) {
  auto dee = test::addGraphPlayer("Dee");
  test::declinePermission(dee.id, "user_friends");
  Device device;
  device.pickAtBrowser = dee.id;
  start(device);
  tempLogin(device);
  EXPECT_EQ(facebookLogin(device), "failure");
  EXPECT_FALSE(device.user->isLoggedIn());
  // One page for the plain login and one that names the permissions; the second refusal ends it
  // without a third.
  ASSERT_EQ(device.opened.size(), 2u) << "asked once more, for the friends";
  EXPECT_EQ(test::queryValue(device.opened[1], "scope"), "public_profile,user_friends,email");
  EXPECT_TRUE(device.user->isLoggedInTemp()) << "the device user stays";
}

TEST_F(FacebookLoginTest, AGraphThatFailsFailsTheLoginAndASlowOneOnlyMakesItWait) {
  struct Case {
    const char* what;
    int delayMs;
    std::string fail;
    std::string result;
  };
  const std::vector<Case> cases = {
      {"the player's data fails", 0, "me", "failure"},
      {"the friends fail", 0, "me/friends", "failure"},
      {"everything is slow", 400, "", "success"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto player = test::addGraphPlayer("Eve");
    test::setGraphBehaviour(player.id, c.delayMs, c.fail);
    Device device;
    device.pickAtBrowser = player.id;
    start(device);
    tempLogin(device);
    // Taken after the device login, so that only the Facebook login is measured.
    const auto began = std::chrono::steady_clock::now();
    EXPECT_EQ(facebookLogin(device), c.result);
    EXPECT_EQ(device.user->isLoggedIn(), c.result == "success");
    if (c.delayMs) {
      // The login asks the graph for permissions, player data and friends one after another, each
      // held back 400 ms, so it cannot end before 1200 ms.
      EXPECT_GE(std::chrono::steady_clock::now() - began, std::chrono::milliseconds(3 * c.delayMs));
    }
    EXPECT_EQ(device.gems, c.result == "success" ? 60 : 20) << "no gems for a login that failed";
  }
}

TEST_F(FacebookLoginTest, ACancelledLoginAtTheBrowserFails) {
  Device device;  // the person presses "Cancel"
  start(device);
  tempLogin(device);
  EXPECT_EQ(facebookLogin(device), "failure");
  EXPECT_FALSE(device.user->isLoggedIn());
  // The listener must not go on waiting after a cancel.
  EXPECT_FALSE(device.social->waitingForLogin());
}

TEST_F(FacebookLoginTest, LogoutForgetsTheIdentityAndTheNextStartUsesTheDeviceUser) {
  auto ada = test::addGraphPlayer("Ada");
  Device device;
  device.pickAtBrowser = ada.id;
  start(device);
  tempLogin(device);
  ASSERT_EQ(facebookLogin(device), "success");

  int success = 0, failure = 0;
  device.user->logout([&] { ++success; }, [&] { ++failure; });
  ASSERT_TRUE(pump(device, [&] { return success + failure > 0; }));
  EXPECT_EQ(success, 1);
  EXPECT_FALSE(device.user->isLoggedIn());
  EXPECT_TRUE(device.user->fbUserID().empty());
  EXPECT_FALSE(device.user->userID());
  EXPECT_TRUE(device.user->appFriends().empty());
  const auto saved = device.files.load(UserModule::facebookFileName);
  ASSERT_TRUE(saved);
  // The file stays and holds null, which is what a saved login looks like after a logout.
  EXPECT_TRUE(saved->is_null());
  // Nothing is sent for a user the account no longer has.
  device.user->updateUser({{"currency", 1}});
  // Read with no polling in between, so a request made by updateUser() would still be in the
  // queue.
  EXPECT_TRUE(device.client->requestQueue().empty());

  // The next start: the saved login holds nothing, so the splash logs the device user in.
  start(device);
  // tempLogin() itself asserts that the device user is logged in, so this also shows that the
  // logout did not block it.
  tempLogin(device);
  EXPECT_FALSE(device.user->isLoggedIn());
}

TEST_F(FacebookLoginTest, AnIPhoneRegistersWithItsPushTokenAndSwitchesOff) {
  auto ada = test::addGraphPlayer("Ada");
  Device device;
  device.pickAtBrowser = ada.id;
  start(device);
  // A device's token is its own: Parse keeps one installation per token.
  std::string token = test::uniqueName("a1b2c3");
  token.erase(std::remove(token.begin(), token.end(), '-'), token.end());
  device.user->notificationEvent({{"type", "remoteRegistration"}, {"token", "not a token!"}});
  EXPECT_FALSE(device.user->pushToken());
  // The token comes before any user is logged in; the installation checked below still carries the
  // user's id.
  device.user->notificationEvent({{"type", "remoteRegistration"}, {"token", token}});
  EXPECT_EQ(device.user->pushToken(), token);
  tempLogin(device);
  ASSERT_TRUE(pump(device, [&] { return device.user->installId().has_value(); }));
  const auto installation = admin("GET", "installations/" + *device.user->installId()).second;
  EXPECT_EQ(installation["deviceToken"], token);
  EXPECT_EQ(installation["deviceType"], "ios");
  EXPECT_EQ(installation["userID"], *device.user->userID());
  EXPECT_EQ(installation["channels"], nlohmann::json::array({"enabled"}));

  // Copied first, because installId() is empty once the switch-off has been answered.
  const std::string id = *device.user->installId();
  device.user->uninstallDevice();
  ASSERT_TRUE(pump(device, [&] { return !device.user->installId(); }));
  // Switching off keeps the installation record and changes only its channel.
  EXPECT_EQ(admin("GET", "installations/" + id).second["channels"], nlohmann::json::array({"disabled"}));
}

TEST_F(FacebookLoginTest, AnAndroidPhoneSendsNothingBeforeItsIdIsKnownThenRegistersAndSwitchesOff) {
  Device device("Android");
  start(device);
  tempLogin(device);
  device.user->uninstallDevice();
  EXPECT_TRUE(device.client->requestQueue().empty())
      << "no id of the push service yet: nothing to switch off";
  device.user->installDevice();  // this phone has no push service here
  EXPECT_TRUE(device.client->requestQueue().empty());

  // Needs the new start() below, since the hook for the id is set up only there.
  device.pushPlayerId = test::uniqueName("player");
  start(device);
  tempLogin(device);
  settle(device);
  // The same query by push id is used for all three reads, so a duplicate record would show up as
  // a second result.
  const auto where = queryText({{"where", {{"playerID", *device.pushPlayerId}}}});
  auto found = admin("GET", "classes/AndroidInstallation?" + where).second["results"];
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0]["isEnabled"], true);
  EXPECT_EQ(found[0]["userID"], *device.user->userID());

  device.user->uninstallDevice();
  settle(device);
  found = admin("GET", "classes/AndroidInstallation?" + where).second["results"];
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0]["isEnabled"], false);
  device.user->installDevice();
  settle(device);
  found = admin("GET", "classes/AndroidInstallation?" + where).second["results"];
  ASSERT_EQ(found.size(), 1u) << "switched on again, not made twice";
  EXPECT_EQ(found[0]["isEnabled"], true);
}

TEST_F(FacebookLoginTest, PostsAndInvitationsReachTheGraph) {
  auto ada = test::addGraphPlayer("Ada");
  auto dee = test::addGraphPlayer("Dee", {ada.id}, false);
  Device device;
  device.pickAtBrowser = ada.id;
  start(device);
  tempLogin(device);
  int success = 0, failure = 0;
  // Not logged in yet: the post logs in first.
  device.user->postToWall(
      [&] { ++success; }, [&] { ++failure; },
      {{"name", "Harvora"}, {"link", "https://harvora.test"}, {"description", "Candy Cove"}});
  ASSERT_TRUE(pump(device, [&] { return success + failure > 0; }));
  EXPECT_EQ(success, 1);
  EXPECT_TRUE(device.user->isLoggedIn());
  device.user->uploadPhoto([&] { ++success; }, [&] { ++failure; },
                           {{"url", "https://harvora.test/p.png"}, {"place", "1"}, {"message", "Hi"}});
  // The counters still hold the post's answer, so the photo's answer is the second one.
  ASSERT_TRUE(pump(device, [&] { return success + failure > 1; }));
  EXPECT_EQ(success, 2);
  device.user->inviteFriendsFromFacebook();
  // An invitation takes no callbacks, so its arrival is seen only in the graph's records. The
  // result of the wait is not checked here; a missing invitation fails the count of three below.
  pump(
      device,
      [&] { return !test::graphRecords().empty() && test::graphRecords().back()["kind"] == "apprequest"; },
      5000);

  // Keeps Ada's entries in the order they arrived, so that records of other players cannot upset
  // the count or the order.
  std::vector<nlohmann::json> mine;
  for (const auto& r : test::graphRecords())
    if (r.value("from", "") == ada.id) mine.push_back(r);
  ASSERT_EQ(mine.size(), 3u);
  EXPECT_EQ(mine[0]["kind"], "feed");
  EXPECT_EQ(mine[0]["parameters"]["description"], "Candy Cove");
  EXPECT_EQ(mine[1]["kind"], "photo");
  EXPECT_EQ(mine[2]["kind"], "apprequest");
  EXPECT_EQ(mine[2]["parameters"]["title"], "Invite Friends!");
  EXPECT_EQ(mine[2]["parameters"]["filters"], "app_non_users");
  EXPECT_EQ(mine[2]["to"], nlohmann::json::array({dee.id}));
}

}  // namespace
}  // namespace hv
