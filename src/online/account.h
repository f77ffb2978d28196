#pragma once
// The player's online identity as the rest of the game sees it: whether a Facebook login or the
// device's own backend user stands, the logins, copying changes of gems and scores to the backend,
// the purchase record and the gift check. `OfflineAccount` is the game with no backend: every login
// ends as a failed one would (the device login still calls its done callback), and copies go
// nowhere. The backend's account implements the same interface.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace hv {

class Account {
 public:
  using Callback = std::function<void()>;
  virtual ~Account() = default;

  // The Facebook login has completed, including the backend login, the friends and the gifts.
  virtual bool isLoggedIn() const = 0;
  // Logged in to the backend with the device's own user.
  virtual bool isLoggedInTemp() const = 0;
  // The backend user the account is logged in as.
  virtual std::optional<std::string> userID() const = 0;
  // The Facebook step under way ("login", "logout", …); empty while the account is idle.
  virtual std::string state() const = 0;

  // Ends with `isLoggedIn` and `success`, or with `failure`; exactly one of them is called.
  virtual void LoginToFacebook(Callback success, Callback failure) = 0;
  // Logs in with, or creates, the device's own backend user; `done` is called in every outcome.
  virtual void doTempParseLogin(Callback done) = 0;
  // Copies the given fields ({"currency": …}, {"scores": […]}, {"tokens": …}) to the backend user.
  virtual void updateUser(const nlohmann::json& fields) = 0;
  virtual void registerForPush() = 0;
  // Reloads the gifts; reports through `done` or `error`.
  virtual void getGiftObjects(Callback done, Callback error) = 0;
  // Records a purchase of the store on the backend.
  virtual void saveTransaction(const std::string& productId, bool verified) = 0;
};

class OfflineAccount final : public Account {
 public:
  bool isLoggedIn() const override { return false; }
  bool isLoggedInTemp() const override { return false; }
  std::optional<std::string> userID() const override { return std::nullopt; }
  std::string state() const override { return {}; }
  void LoginToFacebook(Callback success, Callback failure) override;
  void doTempParseLogin(Callback done) override;
  void updateUser(const nlohmann::json&) override {}
  void registerForPush() override {}
  void getGiftObjects(Callback done, Callback error) override;
  void saveTransaction(const std::string&, bool) override {}
};

// Keeps every call, and keeps the callbacks until the test answers them, so a test decides when
// (and whether) a login answers.
class RecordingAccount final : public Account {
 public:
  struct Login {
    Callback success, failure;
  };
  bool loggedIn = false, loggedInTemp = false;
  std::optional<std::string> user;
  std::string currentState;
  std::vector<Login> facebookLogins;
  std::vector<Callback> tempLogins;
  std::vector<nlohmann::json> updates;
  std::vector<std::pair<std::string, bool>> transactions;
  int giftChecks = 0;
  int pushRegistrations = 0;

  bool isLoggedIn() const override { return loggedIn; }
  bool isLoggedInTemp() const override { return loggedInTemp; }
  std::optional<std::string> userID() const override { return user; }
  std::string state() const override { return currentState; }
  void LoginToFacebook(Callback success, Callback failure) override {
    facebookLogins.push_back({std::move(success), std::move(failure)});
  }
  void doTempParseLogin(Callback done) override { tempLogins.push_back(std::move(done)); }
  void updateUser(const nlohmann::json& fields) override { updates.push_back(fields); }
  void registerForPush() override { ++pushRegistrations; }
  void getGiftObjects(Callback, Callback) override { ++giftChecks; }
  void saveTransaction(const std::string& productId, bool verified) override {
    transactions.emplace_back(productId, verified);
  }
};

}  // namespace hv
