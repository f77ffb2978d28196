/*
 * Lists the friends who can be asked for a gift, one row each, and turns a press on a row into a
 * request through the account. The list is worked out once, from the time given at creation, so it
 * shrinks as rows are used but is not filled again while the popup is open.
 */
#include "shell/request_gift_popup.h"

#include <nlohmann/json.hpp>

#include "shell/social_popup.h"

namespace hv {

std::shared_ptr<RequestGiftPopup> RequestGiftPopup::create(const SocialContext& context, Group& parent,
                                                           std::int64_t now) {
  auto popup = make<RequestGiftPopup>(&parent, context, now);
  popup->name = "RequestGiftPopup";
  popup->build();
  popup->buildBody();
  popup->open();
  return popup;
}

RequestGiftPopup::RequestGiftPopup(const SocialContext& context, std::int64_t now)
    : FriendListPopup(context, {.window = "long_window", .ribbon = "long_title"}), now_(now) {}

void RequestGiftPopup::buildBody() {
  setTitle("REQUEST GIFTS");
  buildList();
  const Account& account = social().account;
  for (const auto& f : friendsToAsk(account.appFriends(), account.receivedGifts(), now_)) {
    addRow("send_bar", f, "Would you like to ask " + f.name + " for a gift?", "Ask!", "ask", f.userID,
           [this](const std::string& id) { ask(id); });
  }
  // Gone at once, without the shrinking: hidden now, taken out of the tree after this touch.
  closeButton().onRelease = [this](Button&) {
    // Closing is marked first, so ask() ignores a press that still arrives before the removal.
    beginClosing();
    isVisible = false;
    after(0, [this] { removeSelf(); });
  };
}

void RequestGiftPopup::ask(const std::string& friendUserID) {
  if (isClosing()) return;
  social().account.sendRequestToFriend(friendUserID);
  if (social().logEvent) social().logEvent("Facebook", {{"name", "Requested Gift"}});
  // "ask" and the user id are the same pair the row was added with; they must match for the row to
  // be found.
  removeRow("ask", friendUserID);
}

}  // namespace hv
