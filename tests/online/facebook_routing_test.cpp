// The account's steps of the Facebook login, driven through the recording social service: which
// event each step takes, what it keeps, and where a failure goes. The backend is not reached here
// (the client has no address, so the backend half fails at once); the online tests cover it.
#include "online/user_module.h"
#include "platform/log.h"
#include "platform/services/recording_alerts.h"
#include "platform/services/social_service.h"
#include "support/temp_dir.h"

namespace hv {
namespace {

// Token and expiry are the same for every phase, also for those that end a session; the expiry is
// the number the saved file is checked against.
SocialEvent session(std::string phase) {
  return {.type = "session", .phase = std::move(phase), .token = "tok", .expiration = 1900000000};
}
SocialEvent reply(std::string json, bool error = false) {
  return {.type = "request", .isError = error, .response = std::move(json)};
}
const std::string kGranted = R"({"data":[{"permission":"user_friends","status":"granted"}]})";
const std::string kDeclined = R"({"data":[{"permission":"user_friends","status":"declined"}]})";

// The social service here records what it is asked and answers only when a test calls emit(). An
// event is handled inside that call, so state() can be checked on the next line without polling.
class FacebookRoutingTest : public ::testing::Test {
 protected:
  test::TempDir dir{"routing"};
  Files files{{.resourceDir = dir.path(), .documentsDir = dir.path(), .temporaryDir = dir.path() / "tmp"}};
  DeviceInfo device{.platformName = "iPhone OS", .deviceId = "device-1"};
  Net net;
  ParseClient parse{net};  // no address: every request is refused
  RecordingSocialService social;
  RecordingAlerts alerts;
  log::Capture quiet;
  // Declared after the objects it refers to, so it is built after them and destroyed before them.
  UserModule user{{.parse = parse,
                   .files = files,
                   .device = device,
                   .social = &social,
                   .socialAppId = "100000000000001",
                   .alerts = &alerts}};
  int success = 0, failure = 0;

  void login() {
    user.LoginToFacebook([this] { ++success; }, [this] { ++failure; });
  }
  // A fixed number of rounds with no waiting is enough, because the refused requests need no
  // network time.
  void settle() {
    for (int i = 0; i < 10; ++i) net.poll();
  }
  std::vector<std::string> paths() const {
    std::vector<std::string> out;
    for (const auto& r : social.requests) out.push_back(r.path);
    return out;
  }
};

TEST_F(FacebookRoutingTest, TheInstallNoticeGoesOnceWithTheApplicationId) {
  // The notice was sent while the fixture built its UserModule; the test itself does nothing to
  // cause it.
  EXPECT_EQ(social.installs, (std::vector<std::string>{"100000000000001"}));
}

TEST_F(FacebookRoutingTest, TheStepsRunInOrderAndKeepWhatTheGraphSaid) {
  login();
  ASSERT_EQ(social.logins.size(), 1u);
  EXPECT_EQ(social.logins[0].appId, "100000000000001");
  // The first login names no permissions; the list is sent only when the friends turn out to be
  // missing.
  EXPECT_TRUE(social.logins[0].permissions.empty());
  EXPECT_EQ(user.state(), "login");
  social.emit(session("login"));
  EXPECT_EQ(user.state(), "permissions");
  social.emit(reply(kGranted));
  EXPECT_EQ(user.state(), "me");
  social.emit(reply(R"({"id":"100001","first_name":"Ada","email":"ada@harvora.test"})"));
  EXPECT_EQ(user.fbUserID(), "100001");
  EXPECT_EQ(user.name(), "Ada");
  EXPECT_EQ(user.email(), "ada@harvora.test");
  EXPECT_EQ(user.state(), "friends");
  social.emit(reply(R"({"data":[{"id":"100002","name":"Bo"},{"id":"100003"},{"name":"no id"}]})"));
  // An entry without a name is kept and one without an id is left out, so three entries give two
  // friends.
  EXPECT_EQ(user.fbFriends(), (std::vector<std::string>{"100002", "100003"}));
  EXPECT_EQ(paths(), (std::vector<std::string>{"me/permissions", "me", "me/friends"}));
  // Only the expiry is kept on the device.
  EXPECT_EQ(files.load(UserModule::facebookFileName), (nlohmann::json{{"fb_sessionExpiry", 1900000000}}));
  // The backend half cannot reach a backend here: the login fails, once.
  settle();
  EXPECT_EQ(success, 0);
  EXPECT_EQ(failure, 1);
  EXPECT_FALSE(user.isLoggedIn());
}

// Each case stops at a step and sends an event of the wrong kind for it. The step must keep
// waiting, send no new request and answer no callback.
TEST_F(FacebookRoutingTest, AnEventThatDoesNotFitTheWaitingStepIsIgnored) {
  struct Case {
    const char* what;
    std::vector<SocialEvent> before;  // brings the login to the step
    SocialEvent stray;
    std::string stillWaiting;
  };
  const std::vector<Case> cases = {
      {"a request while the login waits", {}, reply(kGranted), "login"},
      {"a session while the permissions wait", {session("login")}, session("login"), "permissions"},
      {"a logout while the data waits", {session("login"), reply(kGranted)}, session("logout"), "me"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    social.requests.clear();
    // All cases share one module; a new login() replaces the step at which the previous case was
    // left waiting.
    login();
    for (const auto& e : c.before) social.emit(e);
    const auto asked = social.requests.size();
    social.emit(c.stray);
    EXPECT_EQ(user.state(), c.stillWaiting);
    EXPECT_EQ(social.requests.size(), asked);
    EXPECT_EQ(success + failure, 0);
  }
  // Ends the login the last case left at "me". Empty callbacks are accepted, and the abandoned
  // login's own callbacks stay silent.
  user.logout({}, {});
  social.emit(session("logout"));
  EXPECT_EQ(user.state(), "");
  social.emit(reply(kGranted));  // nothing waits now
  EXPECT_EQ(success + failure, 0);
}

TEST_F(FacebookRoutingTest, ALoginThatEndsInAnotherPhaseAnswersNeither) {
  login();
  social.emit(session("closed"));
  EXPECT_EQ(user.state(), "");
  // "closed" is neither a login nor "loginFailed": the step is dropped and the caller hears
  // nothing, so nobody may count on an answer in this case.
  EXPECT_EQ(success + failure, 0);
  EXPECT_TRUE(social.requests.empty());
}

TEST_F(FacebookRoutingTest, FailuresOfEachStepReachTheFailureCallback) {
  struct Case {
    const char* what;
    std::vector<SocialEvent> events;
  };
  // The last case is valid JSON without a "data" list, so parsing alone is not enough for the
  // friends step. The login before it does get its player data.
  const std::vector<Case> cases = {
      {"the login fails", {session("loginFailed")}},
      {"the data is an error", {session("login"), reply(kGranted), reply("{}", true)}},
      {"the data is not JSON", {session("login"), reply(kGranted), reply("<html>")}},
      {"the friends have no list", {session("login"), reply(kGranted), reply(R"({"id":"1"})"), reply("{}")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Reset for each case so that 1 means one answer per login; success is never reset and must
    // stay 0 throughout.
    failure = 0;
    login();
    for (const auto& e : c.events) social.emit(e);
    EXPECT_EQ(failure, 1);
    EXPECT_EQ(success, 0);
    EXPECT_EQ(user.state(), "");
  }
}

TEST_F(FacebookRoutingTest, MissingFriendsAreAskedForOnceMore) {
  login();
  social.emit(session("login"));
  social.emit(reply(kDeclined));
  // The refusal is not reported yet: it leads to a second login that names the permissions, and
  // then the permissions are checked again.
  ASSERT_EQ(social.logins.size(), 2u);
  EXPECT_EQ(social.logins[1].permissions,
            (std::vector<std::string>{"public_profile", "user_friends", "email"}));
  EXPECT_EQ(user.state(), "login");
  social.emit(session("login"));
  social.emit(reply(kGranted));
  EXPECT_EQ(user.state(), "me") << "granted the second time: on with the login";
  EXPECT_EQ(failure, 0);

  // Declined twice: the login fails, and no third login is asked.
  login();
  social.emit(session("login"));
  social.emit(reply(kDeclined));
  social.emit(session("login"));
  social.emit(reply(kDeclined));
  EXPECT_EQ(failure, 1);
  // Two logins from the first half and two from this one. The one repeat is allowed afresh for
  // every login(), otherwise the count would be 3.
  EXPECT_EQ(social.logins.size(), 4u);
  EXPECT_FALSE(user.isLoggedIn());
}

TEST_F(FacebookRoutingTest, ALogoutThatFailsShowsTheAlertAndKeepsTheIdentity) {
  login();
  social.emit(session("login"));
  social.emit(reply(kGranted));
  social.emit(reply(R"({"id":"100001","first_name":"Ada"})"));
  // Called while the login still waits for the friends. The logout takes over the waiting step,
  // and the failure count of 1 below shows that the interrupted login does not answer as well.
  user.logout([this] { ++success; }, [this] { ++failure; });
  EXPECT_EQ(user.state(), "logout");
  social.emit(session("closed"));
  EXPECT_EQ(failure, 1);
  ASSERT_EQ(alerts.calls().size(), 1u);
  EXPECT_EQ(alerts.calls()[0].title, "Logout Unsuccessful");
  EXPECT_EQ(alerts.calls()[0].message,
            "We were not able to log you out of facebook. Please try again later.");
  EXPECT_EQ(alerts.calls()[0].buttons, (std::vector<std::string>{"Ok"}));
  EXPECT_EQ(user.fbUserID(), "100001");

  // After the failed attempt a logout can simply be tried again; only the "logout" phase clears
  // the identity and the saved file.
  user.logout([this] { ++success; }, [this] { ++failure; });
  social.emit(session("logout"));
  EXPECT_EQ(success, 1);
  EXPECT_TRUE(user.fbUserID().empty());
  EXPECT_TRUE(user.name().empty());
  ASSERT_TRUE(files.load(UserModule::facebookFileName));
  EXPECT_TRUE(files.load(UserModule::facebookFileName)->is_null());
}

TEST_F(FacebookRoutingTest, AnInvitationOpensTheDialogWithTheGamesTexts) {
  // No login comes first: the dialog opens directly, also for a player who is not logged in.
  user.inviteFriendsFromFacebook();
  ASSERT_EQ(social.dialogs.size(), 1u);
  EXPECT_EQ(social.dialogs[0].path, "apprequests");
  EXPECT_EQ(social.dialogs[0].parameters,
            (nlohmann::json{{"title", "Invite Friends!"},
                            {"filters", "app_non_users"},
                            {"message", "Download Harvora and come play with me!"}}));
}

TEST_F(FacebookRoutingTest, WithoutASocialNetworkEveryLoginAndPostFailsAtOnce) {
  UnavailableSocialService none;
  // A second module on the same client and files, with no alerts given. Its failures arrive inside
  // the calls, with no event and no polling, and leave no step waiting.
  UserModule offline{{.parse = parse, .files = files, .device = device, .social = &none}};
  offline.LoginToFacebook([this] { ++success; }, [this] { ++failure; });
  EXPECT_EQ(failure, 1);
  offline.postToWall([this] { ++success; }, [this] { ++failure; }, {{"name", "Harvora"}});
  EXPECT_EQ(failure, 2);
  EXPECT_EQ(success, 0);
  EXPECT_EQ(offline.state(), "");
}

TEST_F(FacebookRoutingTest, APostLogsInFirstThenAsksToPublish) {
  // Not logged in: the post starts the whole login, whose failure is the post's.
  user.postToWall([this] { ++success; }, [this] { ++failure; }, {{"name", "Harvora"}});
  EXPECT_EQ(user.state(), "login");
  social.emit(session("loginFailed"));
  EXPECT_EQ(failure, 1);
  // The post itself is never sent when the login in front of it fails.
  EXPECT_TRUE(social.requests.empty());
}

}  // namespace
}  // namespace hv
