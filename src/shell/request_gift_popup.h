#pragma once
// "REQUEST GIFTS": a row for each friend the player may ask (no request or gift from that friend
// still running), in the account's order, with "Ask!"; asking sends the request, logs
// "Facebook"/"Requested Gift" and removes the row. The close button removes the popup at once.
//
//   RequestGiftPopup::create(social, parent, now);   // the caller's screen stays below it
#include <cstdint>
#include <memory>

#include "shell/friend_list_popup.h"

namespace hv {

class RequestGiftPopup : public FriendListPopup {
 public:
  static std::shared_ptr<RequestGiftPopup> create(const SocialContext& context, Group& parent,
                                                  std::int64_t now);
  RequestGiftPopup(const SocialContext& context, std::int64_t now);

 private:
  void buildBody();
  void ask(const std::string& friendUserID);
  std::int64_t now_;
};

}  // namespace hv
