#pragma once
// The warning before a level whose life is at stake is left: "Exit" spends the life and leaves,
// the close button goes back to the level.
#include <functional>
#include <memory>

#include "game/level_popups.h"
#include "ingame/popup_context.h"
#include "ui/popup_window.h"

namespace hv {

class LoseLifePopup : public PopupWindow {
 public:
  static std::shared_ptr<LoseLifePopup> create(const PopupContext& context, Group& parent,
                                               LoseLifeParams params);
  LoseLifePopup(const PopupContext& context, LoseLifeParams params);

 private:
  void buildBody();
  void exitLevel();
  PopupContext context_;
  LoseLifeParams params_;
};

}  // namespace hv
