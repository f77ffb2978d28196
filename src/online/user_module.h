#pragma once
// The backend's account (`user`): the device's own backend user, the copies of gems and scores,
// the purchase record, and the Facebook half: the login through the social service (permissions,
// the player's data, the friends), the backend log-in with that identity (the device user linked
// to it, or given up when the identity has a user already), the merge of gems, tokens and scores
// with that record, push registration, posts, invitations and the logout.
//
//   UserModule user({.parse = parse, .files = files, .device = device,
//                    .currency = [&] { return player.currency(); }, .tokens = ...});
//   user.doTempParseLogin([] { /* on to the map, logged in or not */ });
//
// The device user's name is the device id; its password is a random secret made at the first
// start and kept in "device_secret" among the player's files (never the device id, which others
// may know). A device user made with the device id as password is still logged in, once, and
// moved to the secret. At each log-in the best scores merge (the higher of each level wins, on
// both sides) and what changed on the device while offline goes to the backend.
//
// The backend takes a balance (`currency`, `tokens`) that goes down from the game, but a rise
// only with a reason it can check (a credited purchase); a rise sent without one would be
// refused, so it stays on the device and is not sent.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "online/account.h"
#include "online/gift_service.h"
#include "online/parse_client.h"
#include "platform/device.h"
#include "platform/files.h"
#include "platform/services/alerts.h"
#include "platform/services/social_service.h"

namespace hv {

class UserModule final : public Account, private AccountLists {
 public:
  struct Context {
    ParseClient& parse;
    const Files& files;
    const DeviceInfo& device;
    std::function<int()> currency;  // the player's gems now
    std::function<int()> tokens;    // the player's tokens now
    GiftService::Hooks gifts;       // the clock, seeds and grants of the gifts
    // The social network; none: every Facebook login fails at once.
    SocialService* social = nullptr;
    std::string socialAppId{};  // the game's application id there
    Alerts* alerts = nullptr;   // the logout's failure alert
    std::function<void(std::string_view id)> playSound{};
    // The player's balances: the login's promotion adds gems; a record of another device replaces both.
    std::function<void(int)> addCurrency{};
    std::function<void(int)> setCurrency{};
    std::function<void(int)> setTokens{};
    std::function<bool()> notificationsOn{};  // the player's notifications switch
    // Android's push service: asks for the device's player id; none: no such service here.
    std::function<void(std::function<void(std::string)>)> pushPlayerId{};
  };
  static constexpr std::string_view facebookFileName = "facebook_data.json";
  static constexpr int kFacebookLoginGems = 40;
  static constexpr std::string_view secretFileName = "device_secret";
  // Purchases not yet recorded on the backend, sent again at the next log-in.
  static constexpr std::string_view pendingPurchasesFileName = "pending_purchases.json";

  explicit UserModule(Context context);
  ~UserModule() override;

  bool isLoggedIn() const override { return isLoggedIn_; }
  bool isLoggedInTemp() const override { return isLoggedInTemp_; }
  std::optional<std::string> userID() const override { return userID_; }
  std::string state() const override { return state_; }

  void LoginToFacebook(Callback success, Callback failure) override;
  void doTempParseLogin(Callback done) override;
  void updateUser(const nlohmann::json& fields) override;
  void registerForPush() override { listeningForPush_ = true; }
  // An event of the app's notifications; "remoteRegistration" carries the device's push token.
  void notificationEvent(const nlohmann::json& event);
  // The backend half of the Facebook login; reports through the step's continuation.
  void doParseLogin();
  void getGiftObjects(Callback done, Callback error) override;
  void saveTransaction(const std::string& productId, bool verified) override;

  // The Facebook half.
  std::string fbUserID() const override { return fbUserID_; }
  std::string name() const override { return name_; }
  const std::vector<AppFriend>& appFriends() const override { return appFriends_; }
  void logout(Callback success, Callback failure) override;
  void installDevice() override;
  void uninstallDevice() override;
  void postToWall(Callback success, Callback failure, const nlohmann::json& parameters) override;
  void uploadPhoto(Callback success, Callback failure, const nlohmann::json& parameters) override;
  void inviteFriendsFromFacebook() override;
  bool publishedPromo() const override { return publishedPromo_; }
  void checkPublishedPromo() override;
  void ReceiveReferrals() override;
  const std::vector<std::string>& receivedReferrals() const override { return receivedReferrals_; }

  // Gifts and requests, through the account's GiftService.
  const std::vector<ReceivedGift>& receivedGifts() const override { return gifts().receivedGifts(); }
  const std::vector<SentGift>& sentGifts() const override { return gifts().sentGifts(); }
  bool newMail() const override { return gifts().newMail(); }
  void clearNewMail() override { gifts().clearNewMail(); }
  void collectGift(const std::string& giftId, Callback done) override;
  void sendRequestToFriend(const std::string& friendUserID) override;
  void sendGiftToFriend(const std::string& friendUserID) override;
  void tellFriendYouBeatThem(const std::string& friendUserID, int level) override;

  // The balances the backend holds for this user, as far as its replies told; none before a login.
  std::optional<long long> serverCurrency() const { return serverCurrency_; }
  std::optional<long long> serverTokens() const { return serverTokens_; }
  const std::optional<std::string>& pushToken() const { return pushToken_; }
  const std::optional<std::string>& installId() const { return installId_; }
  const std::optional<std::string>& androidDeviceID() const { return androidDeviceID_; }
  const std::string& email() const { return email_; }
  const std::vector<std::string>& fbFriends() const { return fbFriends_; }

 private:
  void loggedIn(const nlohmann::json& record, Callback done);
  void onSocialEvent(const SocialEvent& event);
  SocialListener listener();
  void askPermissions(Callback success, Callback failure);
  void askMe(Callback success, Callback failure);
  void askFriends(Callback success, Callback failure);
  void PostLoginSteps(const BackendReply& reply);
  void afterPromotion(const nlohmann::json& record);
  void publish(const std::string& path, Callback success, Callback failure, const nlohmann::json& parameters);
  void resetIdentity();
  bool onAndroid() const { return context_.device.platformName == "Android"; }
  void createDeviceUser(const std::string& secret, Callback done);
  void recordPurchase(const std::string& productId, bool verified, bool pendingAlready);
  void keepPending(const std::string& productId, bool verified, bool add);
  std::optional<std::string> deviceSecret() const;
  // Drops a rise of `field` above what the backend holds; true when the field may go.
  bool mayCopy(nlohmann::json& fields, const char* field, const std::optional<long long>& known) const;

  Context context_;
  bool isLoggedIn_ = false;
  bool isLoggedInTemp_ = false;
  std::optional<std::string> userID_;
  std::string state_;
  std::optional<long long> serverCurrency_;
  std::optional<long long> serverTokens_;
  std::string fbUserID_, name_;
  bool publishedPromo_ = true;
  std::string email_;
  std::string fbSessionToken_;  // in memory only
  std::optional<std::int64_t> fbSessionExpiry_;
  std::vector<std::string> fbFriends_;  // their ids
  bool permissionsAskedAgain_ = false;
  Callback onComplete_, onError_;
  bool listeningForPush_ = false;
  std::optional<std::string> pushToken_, installId_, androidDeviceID_;
  std::shared_ptr<bool> alive_;

  // ---- Gifts ----
  std::unique_ptr<GiftService> makeGifts();
  GiftService& gifts() const { return *gifts_; }
  std::unique_ptr<GiftService> gifts_ = makeGifts();
};

}  // namespace hv
