#pragma once
// The second page of the settings: the ways of playing, each a switch saved at once. "Tap to
// Chain" holds from the next touch; "Reduced Motion", "Large Text" and "Left-Handed" from the next
// popup that opens and the next level that starts. Closing it brings the settings popup back in
// its place, as the about popup does.
#include <array>
#include <memory>
#include <string>

#include "shell/menu_popup_context.h"
#include "shell/setting_switches_popup.h"

namespace hv {

class PlayOptionsPopup : public SettingSwitchesPopup {
 public:
  struct Row {
    const char* label;
    const char* setting;
  };
  static constexpr std::array<Row, 4> kRows{{{"Tap to Chain", "tapToChain"},
                                             {"Reduced Motion", "reducedMotion"},
                                             {"Large Text", "largeText"},
                                             {"Left-Handed", "leftHanded"}}};
  static constexpr float kLabelGap = 16;  // between a label and its switch
  static constexpr float kSwitchX = 240;  // further right than the settings' switches: longer labels

  static std::shared_ptr<PlayOptionsPopup> create(const MenuPopupContext& context, Group& parent);
  PlayOptionsPopup(const MenuPopupContext& context);

 private:
  void buildBody();
  // Back to the settings popup, in this one's place.
  void back();
};

}  // namespace hv
