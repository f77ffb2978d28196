#pragma once
// The settings popup: the four switches (sounds, music, notifications, hints), each saved at
// once; the Facebook place; "About Us", which gives way to the about popup, and "Ways to Play",
// which gives way to the second page of the settings (PlayOptionsPopup).
//
// The Facebook place shows "Connect" while the player is not logged in to Facebook, and "Logout"
// while they are; each hides while the account works, with the activity indicator behind it.
// Without the account's login hooks "Connect" stays greyed and idle. `didLogin`, set by the opener,
// runs after a login or logout made here. While logged in the player's picture stands in a
// "profile_blue" ring at the left of "Logout".
#include <array>
#include <functional>
#include <memory>
#include <string>

#include "shell/menu_popup_context.h"
#include "ui/activity_indicator.h"
#include "ui/popup_window.h"

namespace hv {

class SettingsPopup : public PopupWindow {
 public:
  struct Row {
    const char* label;
    const char* setting;
  };
  static constexpr std::array<Row, 4> kRows{
      {{"Sounds", "sounds"}, {"Music", "music"}, {"Notifications", "notifications"}, {"Hints", "hints"}}};
  static constexpr float kFirstRowY = -265, kRowStep = 118;
  // "About Us" and "Ways to Play" stand side by side below the Facebook place.
  static constexpr float kLowerButtonX = 178;

  static std::shared_ptr<SettingsPopup> create(const MenuPopupContext& context, Group& parent);
  SettingsPopup(const MenuPopupContext& context);

  // The switch of a setting ("sounds", ...), named "<setting>_switch" in the tree; none for another name.
  Button* switchOf(const std::string& setting);
  bool switchShowsOn(const std::string& setting);
  Button* connectButton() { return connect_.get(); }
  Button* logoutButton() { return logout_.get(); }
  std::function<void()> didLogin;

 private:
  void buildBody();
  void toggle(const std::string& setting, Button& button);
  void connect();
  void logOut();
  void showFacebookButton();

  MenuPopupContext context_;
  std::shared_ptr<CVActivityIndicator> indicator_;
  std::shared_ptr<Button> connect_, logout_;
  std::shared_ptr<Group> picture_;  // the player's picture at the left of "Logout"
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);

 public:
  ~SettingsPopup() override { *alive_ = false; }
};

}  // namespace hv
