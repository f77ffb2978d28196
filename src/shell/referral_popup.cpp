/*
 * Puts up a window with four invite buttons and carries each press to the mail composer, the text
 * composer or the share service. The three senders share one path: stop if the popup is closing,
 * ask message() for the text, stop if there is none, then hand the text over. Whatever goes wrong
 * comes back to the player as an alert. The popup keeps no state of its own beyond its context.
 */
#include "shell/referral_popup.h"

#include "online/account.h"
#include "platform/log.h"
#include "platform/runtime.h"
#include "platform/services/alerts.h"
#include "platform/services/share_service.h"
#include "platform/services/url_services.h"

namespace hv {

std::shared_ptr<ReferralPopup> ReferralPopup::create(const OfferPopupContext& context, Group& parent,
                                                     std::function<void()> onClosed) {
  auto popup = make<ReferralPopup>(&parent, context);
  popup->name = "ReferralPopup";
  popup->build();
  popup->buildBody(std::move(onClosed));
  popup->open();
  // Clear, yet it still stands over everything behind and takes the touches.
  popup->overlay().fill = {0, 0, 0, 0};
  return popup;
}

ReferralPopup::ReferralPopup(const OfferPopupContext& context)
    : PopupWindow(context.ui, {.window = "long_window", .ribbon = "long_title"}), context_(context) {}

void ReferralPopup::buildBody(std::function<void()> onClosed) {
  setTitle("REFER A FRIEND");
  addText("Invite your friends!", 0, -300, 44, kMessageFont, kSubtitleColour);
  addText("Friends who join with your code", 0, -245, 30);
  addText("earn you tokens to spend on offers.", 0, -205, 30);
  struct Way {
    const char* name;
    const char* label;
    std::function<void()> action;
  };
  const Way ways[] = {{"email", "Email Friends!", [this] { sendByMail(); }},
                      {"text", "Text Friends!", [this] { sendByText(); }},
                      {"facebook", "Facebook Friends!", [this] { shareOn("facebook"); }},
                      {"twitter", "Twitter Friends!", [this] { shareOn("twitter"); }}};
  // The four buttons stand 150 apart, at y -90, 60, 210 and 360.
  float y = -90;
  for (const Way& way : ways) {
    // `ways` is gone when buildBody returns, so each handler keeps its own copy of the action.
    auto button = addButton({.background = "green_button",
                             .label = ButtonLabel{.text = way.label, .size = 30},
                             .onRelease = [action = way.action](Button&) { action(); }},
                            0, y);
    button->name = way.name;
    button->xScale = button->yScale = 1.15f;
    y += 150;
  }
  // The callback lives only in this handler, which passes it to close(); the popup has no field
  // for it.
  closeButton().onRelease = [this, onClosed = std::move(onClosed)](Button&) { close(onClosed); };
}

void ReferralPopup::alert(std::string title, std::string text) {
  context_.alerts.show({.title = std::move(title), .message = std::move(text), .buttons = {"OK"}});
}

// There is no text when the account has no user id or when referralMessage() makes nothing of it.
// The alert is raised here for both, so callers simply return and must not add a second one.
std::optional<std::string> ReferralPopup::message() {
  const auto id = context_.account.userID();
  auto text = id ? referralMessage(*id, context_.addresses) : std::nullopt;
  if (!text) {
    log::line("Referral: the account has no plain backend id to refer with");
    alert("Alert!", "Your referral code is not ready yet. Please try again when you are online.");
  }
  return text;
}

void ReferralPopup::sendByMail() {
  if (isClosing()) return;
  const auto text = message();
  if (!text) return;
  const bool opened = context_.urls.composeMail(
      {.subject = kMailSubject, .body = *text, .recipientsLater = true, .attachment = context_.iconImage});
  if (!opened) alert("Alert!", "Email is not setup on this device.");
}

void ReferralPopup::sendByText() {
  if (isClosing()) return;
  const auto text = message();
  if (!text) return;
  if (!context_.urls.composeText({.body = *text})) alert("Alert!", "SMS not supported/setup on this device.");
}

void ReferralPopup::shareOn(const std::string& service) {
  if (isClosing()) return;
  auto text = message();
  if (!text) return;
  // The links follow the message, those it does not already hold.
  for (const std::string& link : {context_.addresses.website, context_.addresses.appStorePage}) {
    // An empty link is skipped, and so is one already in the text. If the message holds the
    // website but not the store page, only the store page is added, on a line of its own.
    if (!link.empty() && text->find(link) == std::string::npos) *text += "\n" + link;
  }
  Alerts& alerts = context_.alerts;
  // The callback takes the alerts and not `this`, so a late result does not go through the popup.
  // The service name is copied because the string the caller passed may be a temporary. Results
  // other than these two show nothing.
  context_.share.share(*text, [&alerts, service](ShareResult result) {
    if (result == ShareResult::Failed) {
      alerts.show({.title = "Cannot send " + service + " message.",
                   .message = "Please setup your " + service + " account or check your network connection.",
                   .buttons = {"OK"}});
    } else if (result == ShareResult::CopiedToClipboard) {
      alerts.show({.title = "Copied!",
                   .message = "Your invitation is on the clipboard: paste it into a " + service + " post.",
                   .buttons = {"OK"}});
    }
  });
}

}  // namespace hv
