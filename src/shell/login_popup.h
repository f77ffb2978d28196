#pragma once
// The welcome popup of a first start ("WELCOME", no close button): three pages of text with
// "Next", then "Connect" (the Facebook login, with a 30 s guard) and "No Thanks". `onComplete`
// runs once the player has connected or declined; a failed or silent login brings the alert
// "We're Sorry" and the two buttons back, and a login that answers after the guard still counts.
//
//   LoginPopup::create(social, parent, [] { /* leave the splash */ });
#include <functional>
#include <memory>
#include <string>

#include "platform/scoped.h"
#include "shell/social_context.h"
#include "ui/popup_window.h"

namespace hv {

class LoginPopup : public PopupWindow {
 public:
  static constexpr double kConnectTimeoutMs = 30000;
  static constexpr double kDeclineMs = 400;
  static constexpr const char* kPages[] = {
      "Welcome to\nHarvora!",
      "Do you want to save your scores across multiple devices, play with your friends, and receive 40 FREE "
      "Gems?",
      "Connect to Facebook now to get these fun features and more!"};

  static std::shared_ptr<LoginPopup> create(const SocialContext& context, Group& parent,
                                            std::function<void()> onComplete);
  LoginPopup(const SocialContext& context, std::function<void()> onComplete);
  ~LoginPopup() override;

  int page() const { return page_; }
  Text& message() { return *message_; }
  Button& nextButton() { return *next_; }
  Button& connectButton() { return *connect_; }
  Button& noThanksButton() { return *noThanks_; }

 private:
  void buildBody();
  void next();
  void connect();
  void connectFailed();
  void decline();
  void showChoice(bool shown);

  SocialContext context_;
  std::function<void()> onComplete_;
  std::shared_ptr<bool> completed_;  // shared with the login's callbacks, which may outlive the popup
  int page_ = 1;
  bool waiting_ = false;
  std::shared_ptr<Text> message_;
  std::shared_ptr<Button> next_, connect_, noThanks_;
  ScopedTimer timeout_;
};

}  // namespace hv
