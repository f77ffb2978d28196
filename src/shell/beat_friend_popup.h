#pragma once
// "YOU BEAT A FRIEND": after a new best score that overtook a friend, the level-complete popup
// shrinks away and this opens inside it (its dimming stays): the player's new score and picture on
// the left, the friend's best and picture on the right, and "Let Them Know!", which leaves (the
// popup's change of scene) and half a second later pushes the friend the notice. The close button
// leaves without a notice.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "online/account.h"
#include "shell/social_context.h"
#include "ui/popup_window.h"

namespace hv {

// The friend this game overtook on `level`: of those whose best there is above `previousBest` and
// below `score`, the one with the highest best (the first of equals). None without such a friend.
std::optional<AppFriend> overtakenFriend(const std::vector<AppFriend>& friends, int level,
                                         std::int64_t previousBest, std::int64_t score);

class BeatFriendPopup : public PopupWindow {
 public:
  static constexpr double kNoticeDelayMs = 500;
  static constexpr float kPictureRadius = 106;

  struct Params {
    AppFriend Friend;
    int Level = 0;
    std::int64_t Score = 0;
    std::function<void()> onComplete;
    // Sends the notice after the delay; it must outlive the popup (the scene changes at once).
    std::function<void(const AppFriend&, int level)> tellFriend;
  };
  static std::shared_ptr<BeatFriendPopup> create(const SocialContext& context, Group& parent, Params params);
  BeatFriendPopup(const SocialContext& context, Params params);

  Button& letThemKnow() { return *tell_; }

 private:
  void buildBody();
  void finish(bool tell);

  SocialContext context_;
  Params params_;
  std::shared_ptr<Button> tell_;
};

}  // namespace hv
