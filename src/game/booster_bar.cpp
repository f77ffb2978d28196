// The booster bar of a level. Until it is built, enabling, disabling and focusing a booster do
// nothing.
#include "game/game_scene.h"

namespace hv {

void GameScene::boosterBarEnableAll() {}
void GameScene::boosterBarDisableAll() {}
void GameScene::focusBooster(std::string_view) {}
void GameScene::unFocusBooster(std::string_view) {}

}  // namespace hv
