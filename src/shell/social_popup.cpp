/*
 * Builds the mailbox: first a row for each gift waiting to be collected, then a row for each
 * friend who can be sent one. A press goes to collect() or send(), which tells the account and
 * takes the row away at once without waiting for an answer. The two filters at the top are free
 * functions, and the gift request popup uses friendsToAsk() as well. The seed chosen for a gift
 * while the rows are built is kept in seeds_, so that collecting agrees with what the row
 * promised.
 */
#include "shell/social_popup.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "online/gift_service.h"
#include "platform/display/display.h"
#include "platform/particles/particle_description.h"
#include "platform/particles/particle_system.h"
#include "platform/runtime.h"

namespace hv {

// A friend is left out while a gift to them is still running; an entry with status "request" does
// not count as a gift. The end is strict: with expirationTime 1000 the friend is missing at now
// 999 and back at 1000. The order of `friends` is kept.
std::vector<AppFriend> friendsToGiveTo(const std::vector<AppFriend>& friends,
                                       const std::vector<SentGift>& sent, std::int64_t now) {
  std::vector<AppFriend> kept;
  for (const auto& f : friends) {
    const bool given = std::any_of(sent.begin(), sent.end(), [&](const SentGift& g) {
      return g.to == f.userID && g.status != "request" && g.expirationTime > now;
    });
    if (!given) kept.push_back(f);
  }
  return kept;
}

// Unlike friendsToGiveTo(), this does not look at the status: any unexpired entry from the friend,
// gift or request, keeps them off the list.
std::vector<AppFriend> friendsToAsk(const std::vector<AppFriend>& friends,
                                    const std::vector<ReceivedGift>& received, std::int64_t now) {
  std::vector<AppFriend> kept;
  for (const auto& f : friends) {
    const bool asked = std::any_of(received.begin(), received.end(), [&](const ReceivedGift& g) {
      return g.from == f.userID && g.expirationTime > now;
    });
    if (!asked) kept.push_back(f);
  }
  return kept;
}

std::shared_ptr<SocialPopup> SocialPopup::create(const SocialContext& context, Group& parent,
                                                 std::function<void()> onClose, Options options) {
  auto popup = make<SocialPopup>(&parent, context, std::move(onClose), std::move(options));
  popup->name = "SocialPopup";
  popup->build();
  popup->buildBody();
  popup->open();
  return popup;
}

SocialPopup::SocialPopup(const SocialContext& context, std::function<void()> onClose, Options options)
    : FriendListPopup(context, {.window = "long_window", .ribbon = "long_title"}),
      onClose_(std::move(onClose)),
      options_(std::move(options)) {}

void SocialPopup::buildBody() {
  setTitle("MAILBOX");
  buildList();
  Display& display = ui().runtime.display();
  const Account& account = social().account;
  const auto& friends = account.appFriends();
  for (const auto& gift : account.receivedGifts()) {
    if (gift.status != "sent") continue;
    const auto giver = std::find_if(friends.begin(), friends.end(),
                                    [&](const AppFriend& f) { return f.userID == gift.from; });
    if (giver == friends.end()) continue;  // not a friend: no row
    // The gift's own seed comes first, then a random one, then 50 when no random source is given.
    // The clamp keeps the random value within 1 to 100 whatever the source returns.
    const int seed = gift.seed         ? *gift.seed
                     : options_.random ? int(std::clamp<std::int64_t>(options_.random(1, 100), 1, 100))
                                       : 50;
    const auto kind = giftKindForSeed(seed);
    if (!kind) continue;
    // Recorded because a random seed is stored nowhere else; drawing again in collect() could give
    // another kind than the row names.
    seeds_.emplace_back(gift.id, seed);
    auto& row = addRow("collect_bar", *giver, "Sent you\na " + std::string(kind->name) + ".", "Collect!",
                       "gift", gift.id, [this](const std::string& id) { collect(id); });
    auto icon = display.image(row.group.get(), std::string(kind->icon));
    icon->name = "icon";
    icon->x = 85;
    const float side = std::max(icon->width(), icon->height());
    // The longer side becomes 90 and the proportions stay: an icon of 120 by 60 gets 0.75 and
    // shows as 90 by 45. An icon without size is left unscaled.
    if (side > 0) icon->xScale = icon->yScale = 90 / side;
    if (social().particles) {
      auto sparkle = ParticleDescription::load(display.resources(), kSparkle);
      sparkle.override("textureFileName", "graphics/sparkle.png");
      if (auto emitter = social().particles->emitter(row.group.get(), sparkle)) {
        emitter->name = "sparkle";
        emitter->x = icon->x;
        emitter->rotation = 180;
      }
    }
  }
  // The time is the one given at creation, so a gift that expires while the mailbox is open does
  // not bring its friend back until the next opening.
  for (const auto& f : friendsToGiveTo(friends, account.sentGifts(), options_.now)) {
    addRow("send_bar", f, "Would you like to send " + f.name + " a gift?", "Send!", "send", f.userID,
           [this](const std::string& id) { send(id); });
  }
  closeButton().onRelease = [this](Button& button) {
    // Disabled first, so that a second press cannot run onClose_ again. The callback runs before
    // the popup starts to close, not after.
    button.setEnabled(false);
    if (onClose_) onClose_();
    close();
  };
}

void SocialPopup::collect(const std::string& giftId) {
  if (isClosing()) return;
  const auto seed =
      std::find_if(seeds_.begin(), seeds_.end(), [&](const auto& s) { return s.first == giftId; });
  // An id with no recorded seed is still collected, with the plain "gift" sound.
  const auto kind = seed != seeds_.end() ? giftKindForSeed(seed->second) : std::nullopt;
  const std::string sound = kind ? std::string(kind->sound) : "gift";
  const auto playSound = ui().playSound;
  const auto logEvent = social().logEvent;
  // The account outlives the popup: the confirmation may come after the mailbox has closed.
  social().account.collectGift(giftId, [playSound, logEvent, sound] {
    if (playSound) playSound(sound, 1);
    if (logEvent) logEvent("Facebook", {{"name", "Received Gift"}});
  });
  removeRow("gift", giftId);
}

void SocialPopup::send(const std::string& friendUserID) {
  if (isClosing()) return;
  social().account.sendGiftToFriend(friendUserID);
  if (social().logEvent) social().logEvent("Facebook", {{"name", "Sent Gift"}});
  // The key and id repeat those given to addRow(), and taking the row away prevents a second gift
  // from the same press of the list.
  removeRow("send", friendUserID);
}

}  // namespace hv
