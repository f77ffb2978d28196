// The device's own backend user, against the real server: first and second start, the merge, the
// copies of gems and scores, the purchase record, and a backend that is not there.
#include "online/user_module.h"
#include "online/loopback_http.h"
#include "online/test_backend.h"
#include "platform/log.h"
#include "player/score_table.h"
#include "support/temp_dir.h"

namespace hv {
namespace {

// A Device stands for what survives a restart of the game. Calling start() again with the same
// Device and a new ParseClient is the next start on that device, and a second Device is another
// player.
class UserModuleTest : public test::OnlineTest {
 protected:
  // One device: its files, its id, its gems; each start makes a new client and account.
  struct Device {
    // Must stay declared before `files`, whose paths are built from it: members are initialised in
    // the order of their declaration.
    test::TempDir dir{"device"};
    Files files{{.resourceDir = dir.path(), .documentsDir = dir.path(), .temporaryDir = dir.path() / "tmp"}};
    // The device id becomes the username on the server, which keeps its users between tests, so a
    // fixed id would log in to the user of an earlier test.
    DeviceInfo info{.model = "Desktop", .platformVersion = "6.1", .deviceId = test::uniqueName("device")};
    int gems = 20;
  };

  // The currency callback holds a reference to `device`: the device must outlive the module, and a
  // later change to device.gems is seen without a new start.
  std::unique_ptr<UserModule> start(Device& device, ParseClient& client) {
    return std::make_unique<UserModule>(UserModule::Context{.parse = client,
                                                            .files = device.files,
                                                            .device = device.info,
                                                            .currency = [&device] { return device.gems; },
                                                            .tokens = [] { return 0; }});
  }

  // Runs the device login to its end; false when `done` was not called exactly once.
  bool login(UserModule& user, ParseClient& client) {
    // A counter and not a flag, so that a second call of the callback is noticed. The wait for an
    // empty queue comes after the first call: it lets such a call happen, and it lets requests
    // still queued reach the server before a test reads the record.
    int done = 0;
    user.doTempParseLogin([&] { ++done; });
    EXPECT_TRUE(test::pumpUntil(net, [&] { return done > 0; }));
    EXPECT_TRUE(test::pumpUntil(net, [&] { return client.requestQueue().empty(); }));
    return done == 1;
  }

  nlohmann::json record(const std::string& id) { return admin("GET", "users/" + id).second; }

  // What the device's own file holds, without asking the server. A table that cannot be loaded
  // reads as an empty list.
  std::vector<std::int64_t> localScores(Device& device) {
    return ScoreTable::load(device.files).value_or(ScoreTable{}).scores();
  }
};

TEST_F(UserModuleTest, FirstStartCreatesTheDeviceUserAndTheSecondLogsInToIt) {
  Device device;
  ScoreTable({1500, 800, 0}).save(device.files);
  device.gems = 12;
  std::string id;
  // Capturing starts before the first login, so that the search for secrets below covers the lines
  // written while the user is created.
  log::Capture captured;
  {
    // The inner block destroys the module before the second start, so the later login has just the
    // device's files and id to go by, not anything held in memory.
    auto user = start(device, parse);
    EXPECT_TRUE(login(*user, parse));
    ASSERT_TRUE(user->isLoggedInTemp());
    ASSERT_TRUE(user->userID());
    id = *user->userID();
  }
  const auto stored = record(id);
  EXPECT_EQ(stored["username"], device.info.deviceId);
  EXPECT_EQ(stored["currency"], 12);
  EXPECT_EQ(stored["scores"], (nlohmann::json{1500, 800, 0}));

  // The password is the secret kept among the player's files, not the device id.
  const auto secret = readSmallFile(device.files.documentsPath(UserModule::secretFileName), 256).text;
  // The length matters to the log check below too: an empty string is found in every line, so a
  // missing secret would make each one look like a leak.
  EXPECT_EQ(secret.size(), 48u);
  // No password, key or session token reaches the log.
  ASSERT_TRUE(parse.sessionToken());
  for (const auto& line : captured.lines()) {
    for (const std::string& kept : {secret, backend->restKey(), backend->appId(), *parse.sessionToken()})
      EXPECT_EQ(line.find(kept), std::string::npos) << line;
  }
  auto byId = waitFor([&](auto cb) {
    return parse.loginUser({{"username", device.info.deviceId}, {"password", device.info.deviceId}}, cb);
  });
  EXPECT_EQ(byId.error, "invalid login parameters");

  // A new client has no session from the first start. Getting the same id back means that the
  // secret was read from the files and accepted as the password.
  ParseClient again(net);
  ASSERT_TRUE(again.init(settings()));
  auto user = start(device, again);
  EXPECT_TRUE(login(*user, again));
  EXPECT_EQ(user->userID(), id);
  auto [status, same] = admin("GET", "users?" + queryText({{"where", {{"username", device.info.deviceId}}}}));
  EXPECT_EQ(same["results"].size(), 1u) << "no second user for the same device";
}

TEST_F(UserModuleTest, ADeviceUserWhosePasswordIsTheDeviceIdMovesToTheSecret) {
  Device device;
  // Sets up the older state by hand: a user on the server whose password equals its username, and
  // no secret among the device's files yet.
  ParseClient old(net);
  ASSERT_TRUE(old.init(settings()));
  const std::string id =
      signUp(old, {{"username", device.info.deviceId}, {"password", device.info.deviceId}});
  ScoreTable({400}).save(device.files);
  auto user = start(device, parse);
  EXPECT_TRUE(login(*user, parse));
  EXPECT_EQ(user->userID(), id);
  drain();
  // The new password ended the old session; what follows goes with the new one.
  EXPECT_EQ(record(id)["scores"], (nlohmann::json{400}));
  user->updateUser({{"currency", 7}});
  drain();
  EXPECT_EQ(record(id)["currency"], 7);
  const auto secret = readSmallFile(device.files.documentsPath(UserModule::secretFileName), 256).text;
  auto byId = waitFor([&](auto cb) {
    return old.loginUser({{"username", device.info.deviceId}, {"password", device.info.deviceId}}, cb);
  });
  EXPECT_EQ(byId.error, "invalid login parameters");
  // Both halves are needed. The refusal above shows that the device id stopped working, and this
  // login shows that the password on the server is the very one in the file, without which the
  // next start would be locked out.
  auto bySecret = waitFor([&](auto cb) {
    return old.loginUser({{"username", device.info.deviceId}, {"password", secret}}, cb);
  });
  EXPECT_FALSE(bySecret.failed());
}

TEST_F(UserModuleTest, BestScoresMergeLevelByLevelBothWays) {
  Device device;
  auto user = start(device, parse);
  ASSERT_TRUE(login(*user, parse));
  const std::string userId = *user->userID();
  // The record as another device left it, and the device's own progress made offline.
  admin("PUT", "users/" + userId, {{"scores", {900, 500, 400, 700}}});
  ScoreTable({1200, 0, 300}).save(device.files);

  ParseClient next(net);
  ASSERT_TRUE(next.init(settings()));
  auto again = start(device, next);
  ASSERT_TRUE(login(*again, next));
  // Each level keeps the higher of the two scores: 1200 against 900 gives 1200, 0 against 500
  // gives 500, 300 against 400 gives 400. The fourth level is known to the server alone and is
  // added to the device with its 700.
  EXPECT_EQ(localScores(device), (std::vector<std::int64_t>{1200, 500, 400, 700}));
  EXPECT_EQ(record(userId)["scores"], (nlohmann::json{1200, 500, 400, 700}));
}

TEST_F(UserModuleTest, ChangesGoToTheBackendButARiseWithoutAReasonStaysOnTheDevice) {
  Device device;
  auto user = start(device, parse);
  ASSERT_TRUE(login(*user, parse));
  const std::string id = *user->userID();

  // A fall needs no reason: the device starts with 20 gems, so 5 is accepted. The 500 further down
  // is a rise with no purchase behind it and is held back with a log line.
  user->updateUser({{"currency", 5}, {"scores", {100, 200}}});
  drain();
  EXPECT_EQ(record(id)["currency"], 5);
  EXPECT_EQ(record(id)["scores"], (nlohmann::json{100, 200}));

  log::Capture captured;
  user->updateUser({{"currency", 500}});
  drain();
  EXPECT_EQ(record(id)["currency"], 5);
  EXPECT_TRUE(captured.contains("currency rose on this device"));
}

TEST_F(UserModuleTest, APurchaseIsRecordedLinkedToTheBuyerAndItsGemsCredited) {
  Device device;
  device.gems = 20;
  auto user = start(device, parse);
  ASSERT_TRUE(login(*user, parse));
  const std::string id = *user->userID();

  device.gems = 140;  // the store credited Gem Pack 2 on the device
  user->updateUser({{"currency", device.gems}});
  user->saveTransaction("com.harvora.game.pack2", true);
  // The rise from 20 to 140 is the pack's 120 gems. As the test before shows, a rise without a
  // reason stays on the device, so it takes the recorded purchase to bring the server to 140.
  // Waiting on serverCurrency() waits for that credit to be known to the module.
  ASSERT_TRUE(test::pumpUntil(net, [&] { return user->serverCurrency() == 140; }));
  drain();
  EXPECT_EQ(record(id)["currency"], 140);
  auto [status, found] =
      admin("GET", "classes/Transactions?" + queryText({{"where", {{"deviceId", device.info.deviceId}}}}));
  ASSERT_EQ(found["results"].size(), 1u);
  const auto& purchase = found["results"][0];
  EXPECT_EQ(purchase["productId"], "com.harvora.game.pack2");
  EXPECT_EQ(purchase["device"], "6.1");
  EXPECT_EQ(purchase["verified"], true);
  EXPECT_EQ(purchase["user"]["objectId"], id);
  EXPECT_EQ(purchase["credited"], true);
  // A credited purchase must leave the pending list, or it would be sent again. A file that was
  // never written counts as an empty list.
  EXPECT_FALSE(
      device.files.load(UserModule::pendingPurchasesFileName).value_or(nlohmann::json::array()).size());
}

TEST_F(UserModuleTest, WithoutTheBackendTheLoginEndsAndWhatChangedReachesItAtTheNextLogin) {
  Device device;
  std::string id;
  {
    auto user = start(device, parse);
    ASSERT_TRUE(login(*user, parse));
    id = *user->userID();
  }
  // Nothing listens here: the backend is down.
  int closedPort = 0;
  ::close(test::loopback::listenOnFreePort(closedPort));
  // The port was free a moment ago and its listener is closed again, so connections are refused at
  // once and the test need not sit through a time-out.
  ParseClient offline(net);
  ASSERT_TRUE(offline.init({.baseUrl = "http://127.0.0.1:" + std::to_string(closedPort) + "/1/",
                            .appId = backend->appId(),
                            .apiKey = backend->restKey()}));
  {
    auto user = start(device, offline);
    // The login calls `done` even though it failed, so the game can go on; what tells the failure
    // is that there is no login and no user id.
    EXPECT_TRUE(login(*user, offline));
    EXPECT_FALSE(user->isLoggedInTemp());
    EXPECT_FALSE(user->userID());
    ScoreTable({3000, 2500}).save(device.files);  // levels won offline
    device.gems = 3;
    user->updateUser({{"currency", 3}});  // not logged in: nothing is sent
    user->saveTransaction("com.harvora.game.pack1", true);
    drain();
  }
  // The purchase made while offline waits in a file, not in the module, which has been destroyed
  // by now. That is how the next start can find it.
  EXPECT_EQ(device.files.load(UserModule::pendingPurchasesFileName)->size(), 1u);

  ParseClient back(net);
  ASSERT_TRUE(back.init(settings()));
  auto user = start(device, back);
  ASSERT_TRUE(login(*user, back));
  EXPECT_EQ(user->userID(), id);
  drain();
  const auto stored = record(id);
  // Neither change was sent when it was made. The login picks the scores up from the saved table
  // and the gems from the currency callback: the server had 20, the device has 3, and 3 is what
  // the record ends with, even though the waiting purchase is cleared as well.
  EXPECT_EQ(stored["scores"], (nlohmann::json{3000, 2500}));
  EXPECT_EQ(stored["currency"], 3);
  EXPECT_EQ(device.files.load(UserModule::pendingPurchasesFileName)->size(), 0u);
}

// A backend that answers badly, or not at all, never holds the player up and costs nothing.
TEST_F(UserModuleTest, EveryFaultOfTheBackendEndsTheLoginWithNothingLost) {
  using Mode = test::FaultProxy::Mode;
  // The proxy stands between the client and the real server. The client is pointed at it through
  // baseUrl, while admin() and record() still go straight to the backend.
  test::FaultProxy proxy(backend->port());
  for (const Mode mode : {Mode::cutReply, Mode::garbleBody, Mode::badGateway, Mode::stall, Mode::hangUp}) {
    SCOPED_TRACE(int(mode));
    proxy.setMode(mode);
    // Each fault gets a device and a client of its own, so every round is a first start and no
    // session, secret or queued request carries over from the round before.
    Device device;
    ScoreTable({700, 600}).save(device.files);
    ParseClient client(net);
    auto through = settings();
    through.baseUrl = proxy.url("/1/");
    through.timeoutMs = 1500;  // the stalled proxy answers never
    ASSERT_TRUE(client.init(through));
    auto user = start(device, client);
    const auto began = std::chrono::steady_clock::now();
    EXPECT_TRUE(login(*user, client));
    // The limit leaves room for several time-outs of 1.5 s in a row, but catches a login that
    // keeps retrying for as long as the backend misbehaves.
    EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::seconds(10));
    EXPECT_FALSE(user->isLoggedInTemp());
    EXPECT_EQ(localScores(device), (std::vector<std::int64_t>{700, 600}));
  }
  // The control for the rounds above: the same route with the fault switched off must log in,
  // otherwise those failures could come from the proxy and not from its faults.
  proxy.setMode(Mode::pass);
  Device device;
  ParseClient client(net);
  auto through = settings();
  through.baseUrl = proxy.url("/1/");
  ASSERT_TRUE(client.init(through));
  auto user = start(device, client);
  EXPECT_TRUE(login(*user, client));
  EXPECT_TRUE(user->isLoggedInTemp()) << "the proxy itself passes a sound reply";
}

}  // namespace
}  // namespace hv
