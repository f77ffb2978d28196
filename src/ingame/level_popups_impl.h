#pragma once
// The popups the game scene opens, built on the popup pattern; the application hands it to the
// game through GameContext::popups.
#include "game/level_popups.h"
#include "ingame/level_complete_popup.h"
#include "ingame/popup_context.h"

namespace hv {

class LevelPopupsImpl : public LevelPopups {
 public:
  explicit LevelPopupsImpl(PopupContext context, LevelCompleteSocial social = {})
      : context_(std::move(context)), social_(std::move(social)) {}

  void PauseMenuPopup(Group& root, PauseMenuParams params) override;
  void LoseLifePopup(Group& root, LoseLifeParams params) override;
  void OutOfMovesPopup(Group& root, OutOfMovesParams params) override;
  void LevelFailedPopup(Group& root, LevelFailedParams params) override;
  void LevelCompletePopup(Group& root, LevelCompleteParams params) override;
  void BuyBoosterPopup(Group& parent, BuyBoosterParams params) override;
  // The friends' part of the level-complete popup, for the popups opened from now on.
  void setLevelCompleteSocial(LevelCompleteSocial social) { social_ = std::move(social); }

 private:
  PopupContext context_;
  LevelCompleteSocial social_;
};

}  // namespace hv
