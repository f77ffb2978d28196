/*
 * Answers the whole Account interface from a fixed set of friends and gifts held in memory. The
 * constructor fills the lists, the getters hand out references to them, and afterwards only a
 * gift's status and the new-mail flag change. Requests with callbacks run one of them before they
 * return, so a caller must be ready for the answer inside its own call; the other requests do
 * nothing or write a log line. The class stays private to this code: callers take the switch out
 * of their arguments, then get the object as a plain Account.
 */
#include "app/social_demo.h"

#include <algorithm>

#include "platform/log.h"

namespace hv {
namespace {

// The recording account's lists, answered at once.
class SocialDemoAccount final : public Account {
 public:
  explicit SocialDemoAccount(std::int64_t now) {
    // Scores climb by 1300 and start over every five levels: a base of 9000 gives 9000, 10300,
    // 11600, 12900, 14200, then 9000 again.
    auto scores = [](std::size_t levels, std::int64_t base) {
      std::vector<std::int64_t> s;
      for (std::size_t i = 0; i < levels; ++i) s.push_back(base + std::int64_t(i % 5) * 1300);
      return s;
    };
    friends_ = {{.userID = "demo-bea", .fbID = "1001", .name = "Bea", .scores = scores(15, 9000)},
                {.userID = "demo-cal", .fbID = "1002", .name = "Cal", .scores = scores(4, 12000)},
                {.userID = "demo-dot", .fbID = "1003", .name = "Dot", .scores = scores(27, 7000)},
                {.userID = "demo-eli", .fbID = "1004", .name = "Eli", .scores = scores(2, 15000)}};
    // Expiry times are offsets from the `now` passed in, so the gifts start out unexpired whatever
    // that time is. The third sender matches no userID in friends_.
    received_ = {
        {.status = "sent", .from = "demo-bea", .id = "gift-1", .expirationTime = now + 40000, .seed = 64},
        {.status = "sent", .from = "demo-dot", .id = "gift-2", .expirationTime = now + 30000, .seed = 12},
        {.status = "sent", .from = "stranger", .id = "gift-3", .expirationTime = now + 30000, .seed = 33}};
    sent_ = {{.status = "sent", .to = "demo-cal", .id = "sent-1", .expirationTime = now + 20000},
             {.status = "request", .to = "demo-eli", .id = "sent-2", .expirationTime = now + 20000}};
  }
  bool isLoggedIn() const override { return true; }
  bool isLoggedInTemp() const override { return false; }
  std::optional<std::string> userID() const override { return "demo-me"; }
  std::string state() const override { return {}; }
  void LoginToFacebook(Callback success, Callback) override {
    if (success) success();
  }
  void doTempParseLogin(Callback done) override {
    if (done) done();
  }
  void updateUser(const nlohmann::json&) override {}
  void registerForPush() override {}
  // Each fetch raises the mail flag again, even after clearNewMail, and does so before `done`
  // runs, so the callback already sees newMail() true.
  void getGiftObjects(Callback done, Callback) override {
    mail_ = true;
    if (done) done();
  }
  void saveTransaction(const std::string&, bool) override {}
  std::string fbUserID() const override { return "1000"; }
  std::string name() const override { return "You"; }
  const std::vector<AppFriend>& appFriends() const override { return friends_; }
  // Refused through the failure callback; isLoggedIn stays true afterwards.
  void logout(Callback, Callback failure) override {
    if (failure) failure();
  }
  void installDevice() override {}
  void uninstallDevice() override {}
  void postToWall(Callback, Callback failure, const nlohmann::json&) override {
    if (failure) failure();
  }
  void uploadPhoto(Callback, Callback failure, const nlohmann::json&) override {
    if (failure) failure();
  }
  void inviteFriendsFromFacebook() override { log::line("Social demo: the invitation dialog would open"); }
  bool publishedPromo() const override { return true; }
  void checkPublishedPromo() override {}
  void ReceiveReferrals() override {}
  const std::vector<std::string>& receivedReferrals() const override { return referrals_; }
  const std::vector<ReceivedGift>& receivedGifts() const override { return received_; }
  const std::vector<SentGift>& sentGifts() const override { return sent_; }
  bool newMail() const override { return mail_; }
  void clearNewMail() override { mail_ = false; }
  // Marks the gift in place, so the list keeps its length and references from receivedGifts() stay
  // valid. An unknown id changes no gift, but `done` runs all the same.
  void collectGift(const std::string& giftId, Callback done) override {
    for (auto& g : received_)
      if (g.id == giftId) g.status = "received";
    log::line("Social demo: gift {} collected (nothing is granted)", giftId);
    if (done) done();
  }
  void sendRequestToFriend(const std::string& friendUserID) override {
    log::line("Social demo: asked {} for a gift", friendUserID);
  }
  void sendGiftToFriend(const std::string& friendUserID) override {
    log::line("Social demo: gave {} a gift", friendUserID);
  }
  void tellFriendYouBeatThem(const std::string& friendUserID, int level) override {
    log::line("Social demo: told {} of level {}", friendUserID, level);
  }

 private:
  std::vector<AppFriend> friends_;
  std::vector<ReceivedGift> received_;
  std::vector<SentGift> sent_;
  std::vector<std::string> referrals_;
  bool mail_ = true;
};

}  // namespace

// Removes the first match only; a repeated switch stays in the list. Later arguments move down one
// place, so indexes taken before the call no longer hold.
bool takeSocialDemoOption(std::vector<std::string_view>& arguments) {
  const auto it = std::find(arguments.begin(), arguments.end(), "--social-demo");
  if (it == arguments.end()) return false;
  arguments.erase(it);
  return true;
}

std::shared_ptr<Account> socialDemoAccount(std::int64_t now) {
  return std::make_shared<SocialDemoAccount>(now);
}

}  // namespace hv
