// What comes after a settle: specials to the front, then the next step of the scene's state.
#include "game/game_scene.h"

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

}  // namespace hv
