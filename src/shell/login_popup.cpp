/*
 * Leads the player through three pages of text to a choice between logging in and declining.
 * next() turns the pages and shows the choice on the last; connect() starts the login together
 * with a timeout, and connectFailed() brings the choice back. Success and decline() both go
 * through completed_, which lets onComplete run at most once. The success callback holds its own
 * copies of that flag and of onComplete, so it can finish after the popup is destroyed.
 */
#include "shell/login_popup.h"

#include <nlohmann/json.hpp>

#include "online/account.h"
#include "platform/display/display.h"
#include "platform/log.h"
#include "platform/runtime.h"
#include "platform/services/activity_indicator.h"
#include "platform/services/alerts.h"

namespace hv {
namespace {
constexpr float kTextY = -20, kTextWidth = 600, kButtonsY = 200;
}

std::shared_ptr<LoginPopup> LoginPopup::create(const SocialContext& context, Group& parent,
                                               std::function<void()> onComplete) {
  auto popup = make<LoginPopup>(&parent, context, std::move(onComplete));
  popup->name = "LoginPopup";
  popup->build();
  popup->buildBody();
  popup->open();
  // Welcome has no way out but its buttons.
  popup->closeButton().isVisible = false;
  popup->closeButton().onRelease = {};
  return popup;
}

LoginPopup::LoginPopup(const SocialContext& context, std::function<void()> onComplete)
    : PopupWindow(context.ui, {}),
      context_(context),
      onComplete_(std::move(onComplete)),
      completed_(std::make_shared<bool>(false)) {}

LoginPopup::~LoginPopup() {
  // The indicator comes from the context, not from the popup, so a popup destroyed in the middle
  // of a login has to take it down itself.
  if (waiting_ && context_.indicator) context_.indicator->hide();
}

void LoginPopup::buildBody() {
  setTitle("WELCOME");
  Display& display = ui().runtime.display();
  message_ =
      display.text(&window(), {.text = kPages[0], .font = kMessageFont, .fontSize = 52, .width = kTextWidth});
  message_->name = "message";
  message_->y = kTextY;
  message_->color = kTextColour;
  next_ = addButton({.background = "green_button",
                     .label = ButtonLabel{.text = "Next", .size = 44},
                     .onRelease = [this](Button&) { next(); }},
                    0, kButtonsY);
  next_->name = "next";
  connect_ = addButton({.background = "facebook_wood",
                        .label = ButtonLabel{.text = "Connect", .size = 40},
                        .onRelease = [this](Button&) { connect(); }},
                       0, kButtonsY - 20);
  connect_->name = "connect";
  if (connect_->background) {
    auto gem = display.image(connect_.get(), "gem_facebook");
    gem->name = "gem";
    gem->x = -connect_->background->width() / 2 + 40;
  }
  noThanks_ = addButton({.label = ButtonLabel{.text = "No Thanks", .size = 32, .colour = kTextColour},
                         .onRelease = [this](Button&) { decline(); }},
                        0, kButtonsY + 80);
  noThanks_->name = "noThanks";
  noThanks_->alpha = 0.5f;
  showChoice(false);
}

void LoginPopup::showChoice(bool shown) {
  connect_->isVisible = noThanks_->isVisible = shown;
  connect_->setEnabled(shown && !isClosing());
  noThanks_->setEnabled(shown && !isClosing());
}

void LoginPopup::next() {
  if (isClosing() || page_ >= 3) return;
  ++page_;
  // Pages count from 1 and kPages from 0: the first press makes page_ 2 and shows kPages[1], the
  // second shows kPages[2] and swaps "Next" for the choice.
  message_->setText(kPages[page_ - 1]);
  message_->setFontSize(page_ == 2 ? 36 : 44);
  if (page_ == 3) {
    next_->isVisible = false;
    next_->setEnabled(false);
    showChoice(true);
  }
}

void LoginPopup::connect() {
  if (isClosing() || waiting_) return;
  // The waiting state is in place before the login is called, so an answer that comes at once
  // finds it ready.
  waiting_ = true;
  showChoice(false);
  if (context_.indicator) context_.indicator->show();
  timeout_ = ui().runtime.timers().after(kConnectTimeoutMs, guard([this] { connectFailed(); }));
  if (context_.logEvent) context_.logEvent("LoginPopup", {{"Button", "Connect"}});
  const auto completed = completed_;
  const auto onComplete = onComplete_;
  const auto succeeded = [this, completed, onComplete, self = weak_from_this()] {
    // A late yes still counts, even once the popup has gone.
    if (*completed) return;
    *completed = true;
    // The popup may be gone by now, so members are touched only while the weak pointer holds.
    // After a timeout waiting_ is already false and the indicator is left alone.
    if (!self.expired()) {
      timeout_.cancel();
      if (waiting_ && context_.indicator) context_.indicator->hide();
      waiting_ = false;
    }
    if (onComplete) onComplete();
  };
  context_.account.LoginToFacebook(succeeded, guard([this] {
                                     // With no attempt waiting, as after a timeout that was
                                     // already reported, a failure brings no second alert.
                                     if (waiting_) connectFailed();
                                   }));
}

void LoginPopup::connectFailed() {
  // Both the timer and the login's failure lead here; cancelling the timer keeps it from firing
  // after a failure that came first.
  timeout_.cancel();
  if (!waiting_ || *completed_) return;
  waiting_ = false;
  if (context_.indicator) context_.indicator->hide();
  showChoice(true);
  const Alert alert{.title = "We're Sorry",
                    .message = "We seem to be having an issue connecting you to Facebook.",
                    .buttons = {"Okay"}};
  if (context_.alerts) {
    context_.alerts->show(alert);
  } else {
    log::line("{}: {}", alert.title, alert.message);
  }
}

void LoginPopup::decline() {
  if (isClosing() || *completed_) return;
  if (context_.logEvent) context_.logEvent("Login Popup", {{"Button", "No Thanks"}});
  setAllButtonsEnabled(false);
  *completed_ = true;
  // completed_ is set before the shrinking starts, so a login that succeeds meanwhile can't run
  // onComplete as well. The copy lets the final callback do without the popup.
  const auto onComplete = onComplete_;
  shrinkOut(kDeclineMs, kDeclineMs, ease::linear, [onComplete] {
    if (onComplete) onComplete();
  });
}

}  // namespace hv
