// The desktop's social login: the answer the loopback listener takes from the browser, and the
// listener itself (the state it checks, requests that are not the answer, the time-out).
#include "platform/services/social_service.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/log.h"

namespace hv {
namespace {

// 32 characters, the same length that state() cuts out of a real login address.
const std::string kState = "0123456789abcdef0123456789abcdef";

// The empty line at the end closes the headers, which makes this a complete request without a
// body.
std::string get(const std::string& target) {
  return "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
}

// Feeds raw requests to the parser without a socket. Escapes are decoded before the checks: %2B
// turns t0k%2B1 into t0k+1, whereas a bare plus is a blank, which makes a+b unusable as a token.
// In a refusal the decoded control characters are dropped, so the text can be shown on one line.
TEST(LoginRedirectTest, TakesTheTokenOnlyWithTheStateItSent) {
  struct Case {
    const char* what;
    std::string request;
    bool ok;
    std::string error;  // the start of it
  };
  const std::vector<Case> cases = {
      {"the answer", get("/?access_token=t0k%2B1&expires_in=3600&state=" + kState), true, ""},
      {"another login's state", get("/?access_token=t&expires_in=3600&state=ffff"), false,
       "the login's answer is for another"},
      {"no state at all", get("/?access_token=t&expires_in=3600"), false, "not the login's answer"},
      {"the page's refusal", get("/?error=access_denied&state=" + kState), false, "access_denied"},
      {"a refusal without a word", get("/?error=&state=" + kState), false,
       "the login page turned the login down"},
      {"a refusal with control characters", get("/?error=no%0D%0Away&state=" + kState), false, "noway"},
      {"no token", get("/?expires_in=3600&state=" + kState), false, "the login's answer has no usable token"},
      {"a token with a blank", get("/?access_token=a+b&expires_in=3600&state=" + kState), false,
       "the login's answer has no usable token"},
      {"no expiry", get("/?access_token=t&state=" + kState), false,
       "the login's answer has no usable expiry"},
      {"an expiry of years", get("/?access_token=t&expires_in=999999999&state=" + kState), false,
       "the login's answer has no usable expiry"},
      {"a broken escape", get("/?access_token=%G1&expires_in=1&state=" + kState), false,
       "the login's answer has a broken escape"},
      {"the browser's icon", get("/favicon.ico"), false, "not the login's answer"},
      {"a POST", "POST /?state=" + kState + " HTTP/1.1\r\n\r\n", false, "not the login's answer"},
      {"too long", get("/?state=" + kState + "&x=" + std::string(9000, 'a')), false,
       "the login's answer is too long"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto answer = readLoginRedirect(c.request, kState);
    EXPECT_EQ(answer.ok, c.ok);
    // Only the start is compared. The good case has an empty prefix, which matches anything, so it
    // is judged by its flag, token and expiry instead.
    EXPECT_TRUE(answer.error.starts_with(c.error)) << answer.error;
    if (c.ok) {
      EXPECT_EQ(answer.token, "t0k+1");
      EXPECT_EQ(answer.expiresIn, 3600);
    }
  }
}

// The person's browser: one request to the game's loopback listener; the listener's reply.
std::string browserSends(GraphSocialService& social, const std::string& request) {
  const std::string address = social.loginAddress();
  // The port sits inside the percent-encoded redirect address, where the colon is %3A. The marker
  // is 12 characters long, and stoi stops at the first character after the digits.
  const auto at = address.find("127.0.0.1%3A");
  EXPECT_NE(at, std::string::npos);
  const int port = std::stoi(address.substr(at + 12));
  // Client and listener share this one thread. Connecting and sending work before the listener has
  // been polled because the kernel completes the handshake and buffers the bytes for a listening
  // socket.
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(std::uint16_t(port));
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  EXPECT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to), 0);
  EXPECT_EQ(::send(fd, request.data(), request.size(), 0), ssize_t(request.size()));
  std::string reply;
  // Without a receive time-out the first recv could block for ever, since the listener only moves
  // on when poll is called from this same loop.
  timeval wait{.tv_sec = 0, .tv_usec = 20000};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
  // Each round gives the listener one poll and then waits up to 20 ms for bytes, so a listener
  // that doesn't reply costs about two seconds rather than hanging the test.
  for (int i = 0; i < 100; ++i) {
    social.poll();
    char buffer[1024];
    const auto got = ::recv(fd, buffer, sizeof buffer, 0);
    if (got > 0) reply.append(buffer, std::size_t(got));
    // Zero means the listener closed the connection and the reply is complete. A time-out gives -1
    // and goes round again.
    if (got == 0) break;
  }
  ::close(fd);
  return reply;
}

// Runs the real listener with a fake browser and fake clocks. The service's callbacks reach into
// the clock and the list of opened addresses, so those members are declared before it and outlive
// it.
class GraphLoginTest : public ::testing::Test {
 protected:
  Net net;
  // Milliseconds, moved by hand; the time-out is measured on this clock, so no test has to wait
  // for it.
  double now = 0;
  std::vector<std::string> opened;
  std::vector<SocialEvent> events;
  log::Capture quiet;
  GraphSocialService social{net,
                            {.graphUrl = "http://127.0.0.1:9/",
                             .openUrl =
                                 [this](const std::string& url) {
                                   // Records the address and reports success, as if a browser had
                                   // opened.
                                   opened.push_back(url);
                                   return true;
                                 },
                             .nowMs = [this] { return now; },
                             .nowSeconds = [] { return std::int64_t(1000); },
                             .loginTimeoutMs = 5000}};

  // Later events, such as those of a logout or a request, arrive in the same list, so tests read
  // it as one sequence.
  void login(std::vector<std::string> permissions = {}) {
    social.login(
        "100000000000001", [this](const SocialEvent& e) { events.push_back(e); }, std::move(permissions));
  }
  // Reads the state from the address the service made, because each answer has to repeat it. It
  // skips the 6 characters of the key and takes the 32 of the value.
  std::string state() const {
    const auto at = social.loginAddress().find("state=");
    return social.loginAddress().substr(at + 6, 32);
  }
};

TEST_F(GraphLoginTest, TheBrowsersAnswerWithTheRightStateLogsIn) {
  login({"user_friends"});
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_TRUE(
      opened[0].starts_with("http://127.0.0.1:9/dialog/oauth?client_id=100000000000001&redirect_uri="));
  EXPECT_NE(opened[0].find("&scope=user_friends"), std::string::npos);
  // The icon a browser asks for first is not the answer: the listener waits on.
  EXPECT_TRUE(browserSends(social, get("/favicon.ico")).starts_with("HTTP/1.1 404"));
  EXPECT_TRUE(social.waitingForLogin());
  const auto page = browserSends(social, get("/?access_token=tok&expires_in=60000&state=" + state()));
  EXPECT_TRUE(page.starts_with("HTTP/1.1 200 OK"));
  EXPECT_NE(page.find("You are logged in"), std::string::npos);
  // Events are read after a further poll, as sending the page and reporting the login need not
  // happen in the same one.
  social.poll();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].type, "session");
  EXPECT_EQ(events[0].phase, "login");
  EXPECT_EQ(events[0].token, "tok");
  // The answer gives a lifetime but the event gives a point in time: the fixed clock's 1000 plus
  // 60000 seconds.
  EXPECT_EQ(events[0].expiration, 61000);
  EXPECT_FALSE(social.waitingForLogin());

  // A login that asks nothing new answers at once from the session that stands.
  login({"user_friends"});
  social.poll();
  EXPECT_EQ(opened.size(), 1u);
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[1].phase, "login");
  // One that asks more goes back to the browser.
  login({"publish_actions"});
  EXPECT_EQ(opened.size(), 2u);
  // The new request carries the permission already held as well as the new one, joined by an
  // encoded comma, so the second login doesn't give up the first one's rights.
  EXPECT_NE(opened[1].find("&scope=user_friends%2Cpublish_actions"), std::string::npos);
}

// The state has the right length and the wrong value. Unlike the icon request, which leaves the
// listener waiting, this ends the login.
TEST_F(GraphLoginTest, AnAnswerForAnotherLoginFailsIt) {
  login();
  browserSends(social, get("/?access_token=tok&expires_in=600&state=ffffffffffffffffffffffffffffffff"));
  social.poll();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].phase, "loginFailed");
  EXPECT_FALSE(social.waitingForLogin());
}

TEST_F(GraphLoginTest, NoAnswerInTimeFailsTheLogin) {
  login();
  // The login began at 0 with a limit of 5000 ms, so 4000 is within it and 5001 is just past it.
  now = 4000;
  social.poll();
  EXPECT_TRUE(events.empty());
  now = 5001;
  social.poll();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].phase, "loginFailed");
  EXPECT_FALSE(social.waitingForLogin());
}

// The first request comes while the login is still pending, the second after the logout. The three
// events keep the order of the calls, and the login cut short by the logout adds none of its own.
TEST_F(GraphLoginTest, RequestsWithoutALoginAndUnsafePathsFailWithoutBeingSent) {
  login();
  social.request("me", "GET", {});
  social.logout();
  social.request("me/../admin", "GET", {});
  social.poll();
  ASSERT_EQ(events.size(), 3u);
  EXPECT_TRUE(events[0].isError);
  EXPECT_EQ(events[1].phase, "logout");
  EXPECT_TRUE(events[2].isError);
  // Nothing was handed to the network, so both errors were decided locally.
  EXPECT_EQ(net.pendingCount(), 0u);
}

TEST(GraphAddressTest, OnlyHttpsOrALoopbackAddressIsTaken) {
  log::Capture captured;
  Net net;
  // Plain http is taken only for the loopback host; another scheme is refused even there.
  for (const auto& [url, ok] : std::vector<std::pair<std::string, bool>>{{"https://graph.example/", true},
                                                                         {"http://127.0.0.1:4000", true},
                                                                         {"http://graph.example/", false},
                                                                         {"ftp://127.0.0.1/", false},
                                                                         {"", false}}) {
    SCOPED_TRACE(url);
    GraphSocialService social(net, {.graphUrl = url});
    EXPECT_EQ(social.isAvailable(), ok);
    std::vector<SocialEvent> events;
    social.login("1", [&](const SocialEvent& e) { events.push_back(e); }, {});
    // A refused address still answers a login with a failure event, so a caller isn't left waiting
    // for a callback.
    if (!ok) {
      social.poll();
      ASSERT_EQ(events.size(), 1u);
      EXPECT_EQ(events[0].phase, "loginFailed");
    }
  }
}

}  // namespace
}  // namespace hv
