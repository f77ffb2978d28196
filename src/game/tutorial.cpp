// The tutorial of the first levels. Until it is built, every level starts play at once and no chain
// is a tutorial step.
#include "game/game_scene.h"

namespace hv {

void GameScene::showTutorialStep() {
  startPlay();
}

bool GameScene::tutorialAccepts(const std::vector<BoardPiece*>&) {
  return false;
}

void GameScene::endTutorialBoosterStep() {}

}  // namespace hv
