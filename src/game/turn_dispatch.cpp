// What comes after a settle, and the calls into the parts of a level that are still to come
// (tutorial, powerups, HUD, booster bar).
// Those calls do nothing yet, or the least that keeps a level playable.
#include <algorithm>

#include "game/game_scene.h"
#include "game/gravity.h"
#include "game/idle_hint.h"

namespace hv {

void GameScene::dispatchAfterSettle() {
  // Specials go in front, top rows first.
  for (int r = board.windowTopRow; r >= board.windowBottomRow; --r)
    for (int c = 1; c <= kColumns; ++c)
      if (auto* p = pieceAt(r, c); p && p->hasSpecial()) p->toFront();

  if (state.introMode) {
    state.sceneState = SceneState::Playing;
    showTutorialStep();
    return;
  }
  switch (state.sceneState) {
    case SceneState::Detonate:
      if (!movesCounterVisible() || state.movesLeft == 0)
        completeLevel();
      else
        startFrenzy();
      break;
    case SceneState::Frenzy:
      frenzyWave();
      break;
    case SceneState::Waiting:
      startTurn();
      break;
    case SceneState::Won:
      celebrateWin();
      break;
    default:
      break;
  }
}

// The tutorial: until it is built, every level starts play at once.
void GameScene::showTutorialStep() {
  startPlay();
}
bool GameScene::tutorialAccepts(const std::vector<BoardPiece*>&) {
  return false;
}

// The booster bar.
void GameScene::boosterBarEnableAll() {}
void GameScene::boosterBarDisableAll() {}
void GameScene::focusBooster(std::string_view) {}
void GameScene::unFocusBooster(std::string_view) {}

}  // namespace hv
