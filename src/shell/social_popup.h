#pragma once
// The mailbox ("MAILBOX"): first a row for each gift waiting from a friend (status "sent", from
// one of the account's friends; a gift from anyone else has no row), in the order the account
// lists them, each with the gift's kind from its seed and a sparkle on its icon, and "Collect!";
// then a send row for each friend the player may give to, with "Send!". The rows are built once
// as the mailbox opens; the account's lists are not read again while it is open.
//
//   SocialPopup::create(social, parent, [] { /* the map allows its mail badge again */ });
//
// "Collect!" hands the gift to the account and removes the row; when the account has collected
// and granted it, the kind's sound plays and "Facebook"/"Received Gift" is logged. "Send!" gives
// the friend a gift and logs "Facebook"/"Sent Gift".
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "online/account.h"
#include "shell/friend_list_popup.h"

namespace hv {

class ParticleEmitter;

// The friends the mailbox offers to give to: those with no entry in `sent` to them that is not a
// request and still runs at `now` (a pending request never hides a friend).
std::vector<AppFriend> friendsToGiveTo(const std::vector<AppFriend>& friends,
                                       const std::vector<SentGift>& sent, std::int64_t now);
// The friends the gift request offers to ask: those with no entry in `received` from them that
// still runs at `now`.
std::vector<AppFriend> friendsToAsk(const std::vector<AppFriend>& friends,
                                    const std::vector<ReceivedGift>& received, std::int64_t now);

class SocialPopup : public FriendListPopup {
 public:
  static constexpr const char* kSparkle = "game_particle.json";

  // `now`: the device clock in seconds (what still runs); `random(m, n)` draws the kind of a gift
  // that came without a seed.
  struct Options {
    std::int64_t now = 0;
    std::function<std::int64_t(std::int64_t, std::int64_t)> random{};
  };
  static std::shared_ptr<SocialPopup> create(const SocialContext& context, Group& parent,
                                             std::function<void()> onClose, Options options);
  SocialPopup(const SocialContext& context, std::function<void()> onClose, Options options);

 private:
  void buildBody();
  void collect(const std::string& giftId);
  void send(const std::string& friendUserID);

  std::function<void()> onClose_;
  Options options_;
  std::vector<std::pair<std::string, int>> seeds_;  // gift id -> the seed its row shows
};

}  // namespace hv
