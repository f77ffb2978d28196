// The booster bar of a level: the player's four boosters and "Extra Moves", off until play begins;
// the level that introduces a booster lends one for free. The scene's calls into the bar.
#include <fmt/format.h>

#include <algorithm>

#include "game/booster_play.h"
#include "game/game_scene.h"
#include "game/level_popups.h"
#include "ingame/booster_manager.h"
#include "platform/log.h"
#include "player/player_module.h"

namespace hv {
namespace {

// The level that introduces each board booster, which lends one for that level.
constexpr std::pair<int, const char*> kIntroducedAt[] = {
    {12, "Bomb"}, {19, "Blaster"}, {24, "Basket"}, {28, "Wheelbarrow"}};

}  // namespace

void LevelPopups::BuyBoosterPopup(Group&, BuyBoosterParams params) {
  log::line("Opening BuyBoosterPopup ({}, Level {})", params.name, params.Level);
}

void GameScene::makeBoosterBar() {
  BoosterManager::Context bar{.ui = {runtime, context.playSound, [v = viewOptions] { return v; }},
                              .player = context.player,
                              .openBuyPopup = {}};
  if (LevelPopups* popups = context.popups)
    bar.openBuyPopup = [popups](Group& parent, BuyBoosterParams params) {
      popups->BuyBoosterPopup(parent, std::move(params));
    };
  boosterBar = BoosterManager::create(std::move(bar), layers.hud.get(), levelNumber());
  // The left-handed bar runs the other way, "Extra Moves" nearest the left thumb.
  auto records = levelBoosters(context.player);
  if (viewOptions.leftHanded) std::reverse(records.begin(), records.end());
  boosterBar->init(
      records, levelNumber(), [this](std::string_view name) { useBooster(name); }, display.centerY() + 414);
  boosterBar->disableAll();
  for (const auto& [at, name] : kIntroducedAt)
    if (levelNumber() == at) boosterBar->addTemporaryBooster(name);
}

void GameScene::useBooster(std::string_view name) {
  boosters->useBooster(name);
}

void GameScene::boosterBarEnableAll() {
  if (boosterBar) boosterBar->enableAll();
}
void GameScene::boosterBarDisableAll() {
  if (boosterBar) boosterBar->disableAll();
}
void GameScene::focusBooster(std::string_view name) {
  if (boosterBar) boosterBar->focusBooster(name);
}
void GameScene::unFocusBooster(std::string_view name) {
  if (boosterBar) boosterBar->unFocus(name);
}

bool GameScene::offerTutorialBooster(std::string_view name) {
  if (!boosterBar) {
    log::line("Tutorial: no booster bar to offer the {}", name);
    return false;
  }
  // The step's booster alone can be picked.
  boosterBar->disableAll();
  boosterBar->enableBoosterByName(name);
  return true;
}

}  // namespace hv
