#pragma once
// "REFER A FRIEND": four ways to send the player's referral code to friends (mail, text message,
// and the share sheet for two networks). The popup that opened it gives the dimming; this one's
// overlay stays clear but still takes every touch.
#include <functional>
#include <memory>
#include <string>

#include "shell/offer_popup_context.h"
#include "ui/popup_window.h"

namespace hv {

class ReferralPopup : public PopupWindow {
 public:
  static constexpr const char* kMailSubject = "Install Harvora!";

  // `onClosed` runs once the popup has closed and removed itself.
  static std::shared_ptr<ReferralPopup> create(const OfferPopupContext& context, Group& parent,
                                               std::function<void()> onClosed = {});
  explicit ReferralPopup(const OfferPopupContext& context);

  void sendByMail();
  void sendByText();
  // "facebook" or "twitter".
  void shareOn(const std::string& service);

 private:
  void buildBody(std::function<void()> onClosed);
  // The message, or none after telling the player why there is none.
  std::optional<std::string> message();
  void alert(std::string title, std::string text);
  OfferPopupContext context_;
};

}  // namespace hv
