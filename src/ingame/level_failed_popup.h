#pragma once
// The popup of a lost level: a life is gone; it leads to the map, with the level's play popup
// ("restart") or without it ("menu_btn" and the close button).
#include <memory>

#include "game/level_popups.h"
#include "ingame/popup_context.h"
#include "ui/popup_window.h"

namespace hv {

class LevelFailedPopup : public PopupWindow {
 public:
  static std::shared_ptr<LevelFailedPopup> create(const PopupContext& context, Group& parent,
                                                  LevelFailedParams params);
  LevelFailedPopup(const PopupContext& context, LevelFailedParams params);

 private:
  void buildBody();
  void leave(bool showPlay);
  PopupContext context_;
  LevelFailedParams params_;
};

}  // namespace hv
