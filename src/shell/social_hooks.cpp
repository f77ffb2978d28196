/*
 * Wraps the social popups and the ranking strip in plain functions, so that their openers need not
 * know these classes. Each hook holds a copy of the SocialContext, but the account inside it is a
 * reference and must outlive the hook. The level-complete part is the involved one: it shows
 * either the ranking or an offer to connect, and it can put the beaten-friend popup between the
 * result and the way onward.
 */
#include "shell/social_hooks.h"

#include <algorithm>

#include "online/account.h"
#include "platform/display/display.h"
#include "platform/log.h"
#include "platform/runtime.h"
#include "platform/scoped.h"
#include "shell/beat_friend_popup.h"
#include "shell/facebook_ranking_panel.h"
#include "shell/login_popup.h"
#include "shell/request_gift_popup.h"
#include "shell/social_popup.h"

namespace hv {

std::vector<MapFriend> mapFriends(const Account& account) {
  std::vector<MapFriend> friends;
  for (const auto& f : account.appFriends())
    friends.push_back({.userID = f.userID, .fbID = f.fbID, .name = f.name, .scores = f.scores});
  return friends;
}

// An account without a user id gives an empty string, and the scores are left empty.
MapFriend mapSelf(const Account& account) {
  return {.userID = account.userID().value_or(""), .fbID = account.fbUserID(), .name = account.name()};
}

bool mailWaiting(const Account& account) {
  const auto& gifts = account.receivedGifts();
  return account.newMail() &&
         std::any_of(gifts.begin(), gifts.end(), [](const ReceivedGift& g) { return g.status == "sent"; });
}

std::function<void(Group& parent, std::function<void()> onClose)> openMailbox(const SocialContext& social,
                                                                              const DeviceClock& clock) {
  // The clock is held by reference and must outlive the hook. It is read at each opening, so gifts
  // are judged by the time of that opening and not by the time the hook was made.
  return [social, &clock](Group& parent, std::function<void()> onClose) {
    SocialPopup::create(social, parent, std::move(onClose), {.now = clock.now()});
  };
}

std::function<void(Group& parent)> openRequestGift(const SocialContext& social, const DeviceClock& clock) {
  return [social, &clock](Group& parent) { RequestGiftPopup::create(social, parent, clock.now()); };
}

std::function<std::shared_ptr<DisplayObject>(int level)> rankingPanel(const SocialContext& social) {
  return [social](int level) -> std::shared_ptr<DisplayObject> {
    return FacebookRankingPanel::create(social, level);
  };
}

std::function<void(Group& parent, std::function<void()> done)> openWelcome(const SocialContext& social) {
  return [social](Group& parent, std::function<void()> done) {
    LoginPopup::create(social, parent, std::move(done));
  };
}

LevelCompleteSocial levelCompleteSocial(const SocialContext& social) {
  LevelCompleteSocial parts;
  // Logged in: the ranking strip, the window hanging on it. Not: the offer to connect, which on
  // success shows the area again, now with the ranking.
  auto show = std::make_shared<std::function<void(LevelCompletePopup&)>>();
  // The function has to call itself after a login. A strong pointer inside its own closure would
  // be a cycle that is never freed, so it holds a weak one, and the showSocialArea closure below
  // is the owner.
  std::weak_ptr<std::function<void(LevelCompletePopup&)>> again = show;
  *show = [social, again](LevelCompletePopup& popup) {
    if (!social.account.isLoggedIn()) {
      // Login can finish after the popup has gone; the weak pointer lets the callback notice that
      // and do nothing.
      std::weak_ptr<DisplayObject> weak = popup.shared_from_this();
      popup.offerToConnect(
          [social](std::function<void()> success, std::function<void()> failure) {
            social.account.LoginToFacebook(std::move(success), std::move(failure));
          },
          [again, weak] {
            auto self = std::dynamic_pointer_cast<LevelCompletePopup>(weak.lock());
            auto showAgain = again.lock();
            if (self && showAgain) (*showAgain)(*self);
          });
      return;
    }
    auto strip = FacebookRankingPanel::create(social, popup.params().Level);
    strip->name = "rankingPanel";
    popup.insert(strip);
    strip->x = social.ui.runtime.display().centerX();
    popup.hangOnStrip(strip);
  };
  // This copy of `show` keeps the function alive. Without it `again` would be empty and the
  // ranking would not appear after a login.
  parts.showSocialArea = [show](LevelCompletePopup& popup) { (*show)(popup); };
  // The notice goes half a second after the scene has changed: its timer is kept here, with the
  // level popups, not by the popup.
  auto notice = std::make_shared<ScopedTimer>();
  // False means no friend was beaten and `leave` has not been used. True means the way out has
  // been handed on: `leave` becomes the onComplete of the beaten-friend popup.
  parts.beforeLeaving = [social, notice](LevelCompletePopup& popup, std::function<void()> leave) {
    const int level = popup.params().Level;
    // Both the earlier best and the new score are passed, because what counts is a friend
    // overtaken by this very result.
    const auto beaten =
        overtakenFriend(social.account.appFriends(), level, popup.previousBest(), popup.params().Score);
    if (!beaten) return false;
    log::line("you beat {}", beaten->name);
    auto& runtime = social.ui.runtime;
    // Held weakly so that the tween's callback does not keep the popup alive.
    std::weak_ptr<DisplayObject> weak = popup.shared_from_this();
    popup.letGo(300);
    BeatFriendPopup::Params params{.Friend = *beaten,
                                   .Level = level,
                                   .Score = popup.params().Score,
                                   .onComplete = leave,
                                   .tellFriend = [social, notice](const AppFriend& f, int lvl) {
                                     *notice = social.ui.runtime.timers().after(
                                         BeatFriendPopup::kNoticeDelayMs, [social, id = f.userID, lvl] {
                                           // The id was copied into the timer's closure, since the
                                           // friend is only a reference that need not last until
                                           // the notice goes out.
                                           social.account.tellFriendYouBeatThem(id, lvl);
                                         });
                                   }};
    // The window waits 300 ms and then shrinks for 300 ms, so the beaten-friend popup is created
    // about 600 ms after this call. It goes into the level popup's own group, which is why that
    // group must still exist by then.
    runtime.tweens().to(popup.window().shared_from_this(),
                        {.time = 300,
                         .delay = 300,
                         .ease = social.ui.viewOptions().bounceIn(ease::inElastic),
                         .xScale = 0.001f,
                         .yScale = 0.001f,
                         .alpha = 0.f,
                         .onComplete = [social, weak, params] {
                           if (auto alive = std::dynamic_pointer_cast<Group>(weak.lock()))
                             BeatFriendPopup::create(social, *alive, params);
                         }});
    return true;
  };
  return parts;
}

}  // namespace hv
