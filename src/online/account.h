#pragma once
// The player's online identity as the rest of the game sees it: whether a Facebook login or the
// device's own backend user stands, the logins, copying changes of gems and scores to the backend,
// the purchase record and the gift check. `OfflineAccount` is the game with no backend: every login
// ends as a failed one would (the device login still calls its done callback), and copies go
// nowhere. The backend's account implements the same interface.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace hv {

// A Facebook friend who also plays: the friend's backend user, Facebook id, first name and best
// scores (indexed by level, as in "score_data.json"; none when the record has no scores).
struct AppFriend {
  std::string userID;
  std::string fbID;
  std::string name;
  std::optional<std::vector<std::int64_t>> scores;
  friend bool operator==(const AppFriend&, const AppFriend&) = default;
};

// A gift or request addressed to the player. `status` is "sent" (waiting to be collected),
// "request" (the player asked `from` for a gift), "received" (collected) or "retrieving" (being
// collected). `seed` (1–100) decides the kind; none on a request never answered.
struct ReceivedGift {
  std::string status;
  std::string from;
  std::string id;
  std::int64_t expirationTime = 0;  // seconds since the epoch
  std::optional<int> seed;
  friend bool operator==(const ReceivedGift&, const ReceivedGift&) = default;
};

// A gift or request from the player to `to`.
struct SentGift {
  std::string status;
  std::string to;
  std::string id;
  std::int64_t expirationTime = 0;
  friend bool operator==(const SentGift&, const SentGift&) = default;
};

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

  // The Facebook identity: the player's Facebook id and first name (empty while not logged in),
  // and the friends who also play, in the order the backend listed them.
  virtual std::string fbUserID() const = 0;
  virtual std::string name() const = 0;
  virtual const std::vector<AppFriend>& appFriends() const = 0;
  // Logs out of Facebook and forgets the identity; "facebook_data.json" then holds null.
  virtual void logout(Callback success, Callback failure) = 0;
  // Registers the device for pushes, or switches them off (the notifications switch).
  virtual void installDevice() = 0;
  virtual void uninstallDevice() = 0;
  // Posts on the player's wall ({name, link, description}) or photos ({url, place, message}),
  // logging in first when needed. An empty callback is skipped.
  virtual void postToWall(Callback success, Callback failure, const nlohmann::json& parameters) = 0;
  virtual void uploadPhoto(Callback success, Callback failure, const nlohmann::json& parameters) = 0;
  // Opens the social service's invitation dialog; nothing follows its outcome.
  virtual void inviteFriendsFromFacebook() = 0;
  // False only after the backend said this user has not done the share promotion.
  virtual bool publishedPromo() const = 0;
  virtual void checkPublishedPromo() = 0;
  // The referral records naming this user (their ids); looked up after each login.
  virtual void ReceiveReferrals() = 0;
  virtual const std::vector<std::string>& receivedReferrals() const = 0;

  // Gifts and requests, as the last load left them.
  virtual const std::vector<ReceivedGift>& receivedGifts() const = 0;
  virtual const std::vector<SentGift>& sentGifts() const = 0;
  // Set by every load of the gifts; the map clears it when the mailbox opens.
  virtual bool newMail() const = 0;
  virtual void clearNewMail() = 0;
  // Marks the gift collected on the backend; once that has succeeded the account grants it (kept
  // in its journal until the grant is saved) and then `done` runs, for the caller's sound. A gift
  // is granted once, whatever other devices do.
  virtual void collectGift(const std::string& giftId, Callback done) = 0;
  // Asks a friend (backend user id) for a gift, or gives one.
  virtual void sendRequestToFriend(const std::string& friendUserID) = 0;
  virtual void sendGiftToFriend(const std::string& friendUserID) = 0;
  // Tells a friend the player just beat their best score on `level`.
  virtual void tellFriendYouBeatThem(const std::string& friendUserID, int level) = 0;
};

// What the offline account and the backend's account share before a login: no identity, no
// friends, no gifts.
class AccountLists {
 protected:
  std::vector<AppFriend> appFriends_;
  std::vector<ReceivedGift> receivedGifts_;
  std::vector<SentGift> sentGifts_;
  std::vector<std::string> receivedReferrals_;
};

class OfflineAccount final : public Account, private AccountLists {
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
  std::string fbUserID() const override { return {}; }
  std::string name() const override { return {}; }
  const std::vector<AppFriend>& appFriends() const override { return appFriends_; }
  void logout(Callback success, Callback) override;
  void installDevice() override {}
  void uninstallDevice() override {}
  void postToWall(Callback, Callback failure, const nlohmann::json&) override;
  void uploadPhoto(Callback, Callback failure, const nlohmann::json&) override;
  void inviteFriendsFromFacebook() override;
  bool publishedPromo() const override { return true; }
  void checkPublishedPromo() override {}
  void ReceiveReferrals() override {}
  const std::vector<std::string>& receivedReferrals() const override { return receivedReferrals_; }
  const std::vector<ReceivedGift>& receivedGifts() const override { return receivedGifts_; }
  const std::vector<SentGift>& sentGifts() const override { return sentGifts_; }
  bool newMail() const override { return false; }
  void clearNewMail() override {}
  void collectGift(const std::string&, Callback) override {}
  void sendRequestToFriend(const std::string&) override {}
  void sendGiftToFriend(const std::string&) override {}
  void tellFriendYouBeatThem(const std::string&, int) override {}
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
  std::string fbUser, firstName;
  std::vector<AppFriend> friends;
  std::vector<ReceivedGift> received;
  std::vector<SentGift> sent;
  std::vector<std::string> referrals;
  bool mail = false, promoDone = true;
  std::vector<Login> logouts;
  int deviceInstalls = 0, deviceUninstalls = 0, invitations = 0, promoChecks = 0, referralLookups = 0;
  struct Post {
    std::string kind;  // "feed" or "photo"
    nlohmann::json parameters;
    Callback success, failure;
  };
  std::vector<Post> posts;
  std::vector<std::pair<std::string, Callback>> collections;
  std::vector<std::string> requestsAsked, giftsGiven;
  std::vector<std::pair<std::string, int>> beatenFriends;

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
  std::string fbUserID() const override { return fbUser; }
  std::string name() const override { return firstName; }
  const std::vector<AppFriend>& appFriends() const override { return friends; }
  void logout(Callback success, Callback failure) override {
    logouts.push_back({std::move(success), std::move(failure)});
  }
  void installDevice() override { ++deviceInstalls; }
  void uninstallDevice() override { ++deviceUninstalls; }
  void postToWall(Callback success, Callback failure, const nlohmann::json& parameters) override {
    posts.push_back({"feed", parameters, std::move(success), std::move(failure)});
  }
  void uploadPhoto(Callback success, Callback failure, const nlohmann::json& parameters) override {
    posts.push_back({"photo", parameters, std::move(success), std::move(failure)});
  }
  void inviteFriendsFromFacebook() override { ++invitations; }
  bool publishedPromo() const override { return promoDone; }
  void checkPublishedPromo() override { ++promoChecks; }
  void ReceiveReferrals() override { ++referralLookups; }
  const std::vector<std::string>& receivedReferrals() const override { return referrals; }
  const std::vector<ReceivedGift>& receivedGifts() const override { return received; }
  const std::vector<SentGift>& sentGifts() const override { return sent; }
  bool newMail() const override { return mail; }
  void clearNewMail() override { mail = false; }
  void collectGift(const std::string& giftId, Callback done) override {
    collections.emplace_back(giftId, std::move(done));
  }
  void sendRequestToFriend(const std::string& friendUserID) override {
    requestsAsked.push_back(friendUserID);
  }
  void sendGiftToFriend(const std::string& friendUserID) override { giftsGiven.push_back(friendUserID); }
  void tellFriendYouBeatThem(const std::string& friendUserID, int level) override {
    beatenFriends.emplace_back(friendUserID, level);
  }
};

}  // namespace hv
