#pragma once
// The social network: the install notice, the login with permissions, graph requests by path,
// the app-request dialog and the logout. Every answer comes to the one listener given to the
// last login, as a "session" event (a phase: "login" with the token and its expiry, "loginFailed",
// "logout") or a "request" event (whether it failed, and the reply's JSON text). Answers come from
// poll(), never from inside the call that asked, except where a service says otherwise.
//
//   social.login(appId, [](const SocialEvent& e) { ... }, {"public_profile", "user_friends"});
//   social.request("me/feed", "POST", {{"name", "Harvora"}, {"link", page}});
//   social.poll();  // once a frame
//
// GraphSocialService is the desktop's: an HTTP graph client whose base address is a setting. Its
// login opens the system browser at the graph's login page, which sends the browser back to a
// listener on 127.0.0.1 that takes one request (its `state` must be the one sent), or gives up
// after `loginTimeoutMs`. The token lives in memory only; nothing here writes it to the log.
// UnavailableSocialService is the game without social settings: a login fails at once.
// RecordingSocialService keeps every call for tests, which answer through emit().
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/net.h"

namespace hv {

struct SocialEvent {
  std::string type;                     // "session" or "request"
  std::string phase;                    // session: "login", "loginFailed", "logout", …
  std::string token;                    // session "login": the access token
  std::int64_t expiration = 0;          // session "login": the token's expiry, seconds since the epoch
  bool isError = false;                 // request: the request failed
  std::optional<std::string> response;  // request: the reply's JSON text, when one came
};

using SocialListener = std::function<void(const SocialEvent&)>;

class SocialService {
 public:
  virtual ~SocialService() = default;
  // False when the game has no social network to reach (a login then fails at once).
  virtual bool isAvailable() const = 0;
  // Tells the network the application was installed; once per run.
  virtual void publishInstall(std::string_view appId) = 0;
  // `listener` hears every later event, until the next login replaces it.
  virtual void login(std::string_view appId, SocialListener listener,
                     std::vector<std::string> permissions) = 0;
  virtual void request(std::string_view path, std::string_view method = "GET",
                       const nlohmann::json& parameters = nlohmann::json::object()) = 0;
  // A dialog of the network ("apprequests") with its parameters; its answer is a "request" event.
  virtual void showDialog(std::string_view action, const nlohmann::json& parameters) = 0;
  virtual void logout() = 0;
  // Moves the service on (the login's listener, queued events); once a frame.
  virtual void poll() {}
};

// What the login page sent the browser back with: the request line of the one request the
// loopback listener took. Bounded: more than kMaxRedirectBytes, or a token of more than 512
// characters, is refused.
struct LoginRedirect {
  bool ok = false;
  std::string token;
  std::int64_t expiresIn = 0;  // seconds from now
  std::string error;           // why it is refused, or the page's own error ("access_denied")
};
inline constexpr std::size_t kMaxRedirectBytes = 8192;
LoginRedirect readLoginRedirect(std::string_view request, std::string_view expectedState);

class UnavailableSocialService final : public SocialService {
 public:
  bool isAvailable() const override { return false; }
  void publishInstall(std::string_view) override {}
  // Answers "loginFailed" at once, from inside the call.
  void login(std::string_view, SocialListener listener, std::vector<std::string>) override;
  void request(std::string_view, std::string_view, const nlohmann::json&) override;
  void showDialog(std::string_view, const nlohmann::json&) override;
  void logout() override;

 private:
  SocialListener listener_;
};

class GraphSocialService final : public SocialService {
 public:
  struct Options {
    std::string graphUrl;                             // ends with "/"; http only on loopback
    std::function<bool(const std::string&)> openUrl;  // the system browser
    std::function<double()> nowMs;                    // the frame clock, for the login's time-out
    std::function<std::int64_t()> nowSeconds;         // the wall clock, for the token's expiry
    double loginTimeoutMs = 180000;
    int requestTimeoutMs = 15000;
  };
  static constexpr std::size_t kMaxReplyBytes = 1u << 20;

  GraphSocialService(Net& net, Options options);
  ~GraphSocialService() override;

  bool isAvailable() const override { return ready_; }
  void publishInstall(std::string_view appId) override;
  void login(std::string_view appId, SocialListener listener, std::vector<std::string> permissions) override;
  void request(std::string_view path, std::string_view method, const nlohmann::json& parameters) override;
  void showDialog(std::string_view action, const nlohmann::json& parameters) override;
  void logout() override;
  void poll() override;

  // The address the last login opened (for a player without a browser: the log names it too).
  const std::string& loginAddress() const { return loginAddress_; }
  bool waitingForLogin() const { return listenSocket_ >= 0; }

 private:
  void send(const SocialEvent& event);
  void endLogin(SocialEvent event);
  void closeLogin();

  Net& net_;
  Options options_;
  bool ready_ = false;
  SocialListener listener_;
  std::string token_;
  std::int64_t expiry_ = 0;
  std::vector<std::string> asked_;  // permissions asked for with the token held
  int listenSocket_ = -1, client_ = -1;
  std::string state_, received_, loginAddress_;
  double loginStartedMs_ = 0;
  std::vector<std::string> pendingPermissions_;
  std::vector<SocialEvent> queued_;
  std::shared_ptr<bool> alive_;
};

class RecordingSocialService final : public SocialService {
 public:
  struct Login {
    std::string appId;
    std::vector<std::string> permissions;
  };
  struct Request {
    std::string path, method;
    nlohmann::json parameters;
  };
  bool isAvailable() const override { return available; }
  void publishInstall(std::string_view appId) override { installs.emplace_back(appId); }
  void login(std::string_view appId, SocialListener listener, std::vector<std::string> permissions) override;
  void request(std::string_view path, std::string_view method, const nlohmann::json& parameters) override;
  void showDialog(std::string_view action, const nlohmann::json& parameters) override;
  void logout() override { ++logouts; }
  // Hands the listener an event, as the network would answer.
  void emit(const SocialEvent& event) const;

  bool available = true;
  std::vector<std::string> installs;
  std::vector<Login> logins;
  std::vector<Request> requests;
  std::vector<Request> dialogs;
  int logouts = 0;

 private:
  SocialListener listener_;
};

}  // namespace hv
