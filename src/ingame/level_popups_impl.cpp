/*
 * Passes each popup request of the game scene on to the `create` of the popup class with the same
 * name, adding the stored context. The returned pointers are dropped, so this object keeps no
 * popup alive itself.
 */
#include "ingame/level_popups_impl.h"

#include "ingame/buy_booster_popup.h"
#include "ingame/level_failed_popup.h"
#include "ingame/lose_life_popup.h"
#include "ingame/out_of_moves_popup.h"
#include "ingame/pause_menu_popup.h"

namespace hv {

void LevelPopupsImpl::PauseMenuPopup(Group& root, PauseMenuParams params) {
  // The `hv::` is needed: inside this class the plain name finds the method, not the popup class.
  hv::PauseMenuPopup::create(context_, root, std::move(params));
}

void LevelPopupsImpl::LoseLifePopup(Group& root, LoseLifeParams params) {
  hv::LoseLifePopup::create(context_, root, std::move(params));
}

void LevelPopupsImpl::OutOfMovesPopup(Group& root, OutOfMovesParams params) {
  hv::OutOfMovesPopup::create(context_, root, std::move(params));
}

void LevelPopupsImpl::LevelFailedPopup(Group& root, LevelFailedParams params) {
  hv::LevelFailedPopup::create(context_, root, std::move(params));
}

void LevelPopupsImpl::BuyBoosterPopup(Group& parent, BuyBoosterParams params) {
  hv::BuyBoosterPopup::create(context_, parent, std::move(params));
}

void LevelPopupsImpl::LevelCompletePopup(Group& root, LevelCompleteParams params) {
  hv::LevelCompletePopup::create(context_, root, params, social_);
}

}  // namespace hv
