/*
 * Warns that leaving the level costs a life, and takes that life once the player confirms.
 * `create` builds and opens the window; its exit button runs `exitLevel`, which settles the
 * player's lives first and changes the scene afterwards. The close button is left alone, so it
 * costs nothing.
 */
#include "ingame/lose_life_popup.h"

#include "platform/runtime.h"
#include "player/player_module.h"

namespace hv {

std::shared_ptr<LoseLifePopup> LoseLifePopup::create(const PopupContext& context, Group& parent,
                                                     LoseLifeParams params) {
  auto popup = make<LoseLifePopup>(&parent, context, std::move(params));
  popup->name = "LoseLifePopup";
  popup->build();
  popup->buildBody();
  popup->open();
  return popup;
}

LoseLifePopup::LoseLifePopup(const PopupContext& context, LoseLifeParams params)
    : PopupWindow(context.ui, {}), context_(context), params_(std::move(params)) {}

void LoseLifePopup::buildBody() {
  setTitle("EXIT LEVEL");
  addText("If you exit the level now,\nyou will lose a life.", 0, -95, 42).name = "message";
  auto life = ui().runtime.display().image(&window(), "lives_graphic");
  life->name = "lives_graphic";
  life->y = 50;
  addText("-1", 0, 50, 64, kNumberFont, {1, 1, 1, 1}).name = "lifeLost";
  addButton({.background = "more_lives_btn",
             .label = ButtonLabel{.text = "Exit", .size = 50},
             .onRelease = [this](Button&) { exitLevel(); }},
            0, 230)
      ->name = "exit";
  // The close button keeps its standard shrink-out: the level goes on.
}

void LoseLifePopup::exitLevel() {
  // Without this check another press during closing would take a second life.
  if (isClosing()) return;
  // With no player there is no life to take, but the level is still left.
  if (PlayerModule* player = context_.player) {
    player->isUsingLife(false);
    player->removeLife();
    // The count is compared after the removal, so it already includes the life just lost.
    if (player->lives() < player->maxLives()) player->renewLivesNotification();
  }
  leaveScene(params_.CleanupFunction, [this] {
    // Quitting the application takes precedence over the map; `gotoLevelSelect` is tried only when
    // `quitOnExit` is not set.
    if (params_.quitOnExit)
      ui().runtime.requestQuit();
    else if (context_.gotoLevelSelect)
      context_.gotoLevelSelect({.Level = params_.Level, .showPlay = params_.showPlay});
  });
}

}  // namespace hv
