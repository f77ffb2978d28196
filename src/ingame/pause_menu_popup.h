#pragma once
// The pause popup of a level: resume, restart, leave for the map. When a life is at stake
// (`showWarning`), restarting and leaving go through the exit warning, which spends it.
#include <memory>

#include "game/level_popups.h"
#include "ingame/popup_context.h"
#include "ui/popup_window.h"

namespace hv {

class PauseMenuPopup : public PopupWindow {
 public:
  static constexpr double kResumeDelayMs = 300;
  static constexpr double kResumeGrowMs = 500;

  static std::shared_ptr<PauseMenuPopup> create(const PopupContext& context, Group& parent,
                                                PauseMenuParams params);
  PauseMenuPopup(const PopupContext& context, PauseMenuParams params);

  Button& resumeButton() { return *resume_; }

 private:
  void buildBody();
  void resume();
  void leave(bool showPlay);
  PopupContext context_;
  PauseMenuParams params_;
  std::shared_ptr<Button> resume_;
};

}  // namespace hv
