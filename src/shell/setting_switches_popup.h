#pragma once
// A popup of the settings' switches: each row a label, a switch saved at once, and a line under
// it. The settings popup and its second page (PlayOptionsPopup) are both made of these rows.
#include <memory>
#include <string>

#include "shell/menu_popup_context.h"
#include "ui/popup_window.h"

namespace hv {

class SettingSwitchesPopup : public PopupWindow {
 public:
  static constexpr float kFirstRowY = -265, kRowStep = 118;

  // The switch of a setting ("sounds", "largeText", ...), named "<setting>_switch" in the tree;
  // none for another name.
  Button* switchOf(const std::string& setting);
  bool switchShowsOn(const std::string& setting);

 protected:
  SettingSwitchesPopup(const MenuPopupContext& context, PopupStyle style);

  struct SwitchRow {
    Text& label;
    Button& button;
  };
  // A row at `y`, its switch at `switchX`, its line half a row below.
  SwitchRow addSwitchRow(const std::string& label, const std::string& setting, float switchX, float y);
  // After a switch has changed its setting and picture.
  virtual void switched(const std::string& /*setting*/, bool /*on*/) {}

  MenuPopupContext context_;

 private:
  void toggle(const std::string& setting, Button& button);
};

}  // namespace hv
