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
#include "shell/setting_switches_popup.h"
#include "ui/activity_indicator.h"

namespace hv {

class SettingsPopup : public SettingSwitchesPopup {
 public:
  struct Row {
    const char* label;
    const char* setting;
  };
  static constexpr std::array<Row, 4> kRows{
      {{"Sounds", "sounds"}, {"Music", "music"}, {"Notifications", "notifications"}, {"Hints", "hints"}}};
  // "About Us" and "Ways to Play" stand side by side below the Facebook place.
  static constexpr float kLowerButtonX = 178;

  static std::shared_ptr<SettingsPopup> create(const MenuPopupContext& context, Group& parent);
  SettingsPopup(const MenuPopupContext& context);

  Button* connectButton() { return connect_.get(); }
  Button* logoutButton() { return logout_.get(); }
  std::function<void()> didLogin;

 private:
  void buildBody();
  void switched(const std::string& setting, bool on) override;
  void connect();
  void logOut();
  // Hides `hidden` and starts the indicator while the account runs `step`, then shows the
  // Facebook place as it has become.
  void accountStep(Button& hidden,
                   const std::function<void(std::function<void()>, std::function<void()>)>& step);
  void showFacebookButton();

  std::shared_ptr<CVActivityIndicator> indicator_;
  std::shared_ptr<Button> connect_, logout_;
  std::shared_ptr<Group> picture_;  // the player's picture at the left of "Logout"
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);

 public:
  ~SettingsPopup() override { *alive_ = false; }
};

}  // namespace hv
