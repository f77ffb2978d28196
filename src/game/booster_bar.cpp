// The booster bar of a level. Until it is built, enabling, disabling and focusing a booster do
// nothing, and a tutorial step finds no booster to offer.
#include "game/game_scene.h"
#include "platform/log.h"

namespace hv {

void GameScene::boosterBarEnableAll() {}
void GameScene::boosterBarDisableAll() {}
void GameScene::focusBooster(std::string_view) {}
void GameScene::unFocusBooster(std::string_view) {}

bool GameScene::offerTutorialBooster(std::string_view name) {
  log::line("Tutorial: no booster bar to offer the {}", name);
  return false;
}

}  // namespace hv
